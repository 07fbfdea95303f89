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

// The entries of a dictionary in the order its keys came in, from a list of
// its slots taken at the start; a slot emptied meanwhile is passed over.
class InsertionOrderIterator final : public GADictIteratorImp {
public:
    InsertionOrderIterator(const GADict& d, const GADictTable& t, const GADictNativeImp* n, bool s)
        : dict(d), table(t), native(n), stored(s) {
        table.GetSlotsInOrder(slots);
    }
    bool NextKey(GName& key) override {
        const int32_t slot = Step();
        if (slot < 0) return false;
        key = table.GetKeyAt(slot);
        return true;
    }
    bool NextValue(GAObject& value) override {
        const int32_t slot = Step();
        if (slot < 0) return false;
        value = ValueAt(slot);
        return true;
    }
    bool Next(GName& key, GAObject& value) override {
        const int32_t slot = Step();
        if (slot < 0) return false;
        key = table.GetKeyAt(slot);
        value = ValueAt(slot);
        return true;
    }

private:
    int32_t Step() {
        while (position < slots.GetCount()) {
            const int32_t slot = slots[position++];
            if (slot < table.GetCapacity() && table.IsOccupied(slot)) return slot;
        }
        return -1;
    }
    GAObject ValueAt(int32_t slot) const {
        if (native && !stored) return native->ResolveSlot(slot);
        return GAObject(table.GetValueAt(slot));
    }

    GADict dict;  // keeps the dictionary alive
    const GADictTable& table;
    const GADictNativeImp* native;
    bool stored;
    GArray<int32_t> slots;
    int32_t position = 0;
};

}  // namespace

std::unique_ptr<GADictIteratorImp> GAIterateDictInOrder(const GADict& dict, bool stored) {
    GADictImp* imp = dict.GetImp()->AsDict();
    if (const auto* native = dynamic_cast<const GADictNativeImp*>(imp))
        return std::make_unique<InsertionOrderIterator>(dict, native->GetEntries(), native, stored);
    if (const auto* inline_ = dynamic_cast<const GADictInlineImp*>(imp))
        return std::make_unique<InsertionOrderIterator>(dict, inline_->GetEntries(), nullptr, stored);
    return stored ? GAIterateStoredDict(dict) : GAIterateDict(dict);
}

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
