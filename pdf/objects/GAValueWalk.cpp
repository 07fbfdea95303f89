#include "pdf/objects/GAValueWalk.h"

#include "pdf/objects/GADictInlineImp.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GANativeContainers.h"
#include "pdf/objects/GAObjectFactory.h"

namespace {

// The entries of a file-backed dictionary in the order its iterator visits
// them, values as stored.
class StoredDictIterator final : public GADictIteratorImp {
public:
    explicit StoredDictIterator(const GADictNativeImp& d) : dict(d) {}
    bool NextKey(GName& key) override {
        const int32_t slot = GANextDictSlot(dict.GetEntries(), index);
        if (slot < 0) return false;
        key = dict.GetEntries().GetKeyAt(slot);
        return true;
    }
    bool NextValue(GAObject& value) override {
        const int32_t slot = GANextDictSlot(dict.GetEntries(), index);
        if (slot < 0) return false;
        value = GAObject(dict.GetEntries().GetValueAt(slot));
        return true;
    }
    bool Next(GName& key, GAObject& value) override {
        const int32_t slot = GANextDictSlot(dict.GetEntries(), index);
        if (slot < 0) return false;
        key = dict.GetEntries().GetKeyAt(slot);
        value = GAObject(dict.GetEntries().GetValueAt(slot));
        return true;
    }

private:
    const GADictNativeImp& dict;
    int32_t index = -1;
};

}  // namespace

std::unique_ptr<GADictIteratorImp> GAIterateDict(const GADict& dict) {
    GADoc doc = dict.GetDoc();
    if (doc.IsValid()) return doc.GetObjectFactory().NewDictIterator(dict.GetImp()->AsDict());
    return std::make_unique<GADictIteratorInlineImp>(*static_cast<GADictInlineImp*>(dict.GetImp()->AsDict()));
}

std::unique_ptr<GADictIteratorImp> GAIterateStoredDict(const GADict& dict) {
    if (const auto* native = dynamic_cast<const GADictNativeImp*>(dict.GetImp()->AsDict()))
        return std::make_unique<StoredDictIterator>(*native);
    return GAIterateDict(dict);
}

GAObject GAStoredArrayItem(const GAArray& array, int32_t index) {
    const auto* native = dynamic_cast<const GAArrayNativeImp*>(array.GetImp()->AsArray());
    if (!native || index < 0 || index >= native->GetCount()) return array.Get(index);
    return GAObject(native->GetRaw(index));
}
