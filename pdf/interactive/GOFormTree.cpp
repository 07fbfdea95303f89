#include "pdf/interactive/GOFormTree.h"

#include <unordered_map>
#include <unordered_set>

#include "pdf/objects/GAChangeCount.h"
#include "pdf/objects/GAException.h"

namespace GOFormTree {

const GName kAcroForm("AcroForm");
const GName kFields("Fields");
const GName kKids("Kids");
const GName kParent("Parent");
const GName kT("T");
const GName kFT("FT");
const GName kV("V");

namespace {

// Below this many elements an array is searched as it stands.
constexpr int32_t kIndexedFrom = 16;

// The positions of the elements of the arrays looked in, for as long as no
// PDF object changes. The keys are only compared: an element nobody holds
// may be dropped and read again at another address, but a dictionary a
// caller holds keeps its own.
struct Positions {
    uint64_t stamp = 0;
    std::unordered_map<const void*, std::unordered_map<const void*, int32_t>> arrays;
};

thread_local Positions positions;

// The first index of value in array, -1 when it is not there.
int32_t IndexInArray(const GAArray& array, const GAObject& value) {
    const int32_t count = array.GetCount();
    if (count < kIndexedFrom) {
        for (int32_t i = 0; i < count; ++i)
            if (array.Get(i).IsSame(value)) return i;
        return -1;
    }
    Positions& known = positions;
    const uint64_t stamp = GAChangeCount::Get();
    if (known.stamp != stamp) {
        known.arrays.clear();
        known.stamp = stamp;
    }
    auto [entry, made] = known.arrays.try_emplace(array.GetImp());
    std::unordered_map<const void*, int32_t>& index = entry->second;
    if (made) {
        for (int32_t i = count - 1; i >= 0; --i) index[array.Get(i).GetImp()] = i;
    }
    const auto found = index.find(value.GetImp());
    return found == index.end() ? -1 : found->second;
}

}  // namespace

GADict GetForm(const GADoc& doc) {
    const GAObject form = doc.GetRoot().Get(kAcroForm);
    if (form.GetType() == kGANullType) return GADict();
    return GADict(form);
}

GADict MakeForm(const GADoc& doc) {
    GADict root = doc.GetRoot();
    if (root.Get(kAcroForm).GetType() == kGANullType) root.Put(kAcroForm, GADict(doc, kGAIndirect));
    return root.GetDict(kAcroForm);
}

GAArray MakeFields(const GADoc& doc) {
    GADict form = MakeForm(doc);
    if (form.Get(kFields).GetType() == kGANullType) form.Put(kFields, GAArray(doc, kGAIndirect));
    return form.GetArray(kFields);
}

bool GetKids(const GADict& dict, GAArray& kids) {
    const GAObject value = dict.Get(kKids);
    if (value.GetType() != kGAArrayType) return false;
    kids = GAArray(value);
    return kids.GetCount() > 0;
}

bool IsKidField(const GADict& kid) {
    GAArray kids;
    return kid.Has(kT) || kid.Has(kFT) || kid.Has(kV) || GetKids(kid, kids);
}

int32_t IndexInFields(const GADoc& doc, const GADict& dict) {
    if (!dict.IsValid()) return -1;
    const GADict form = GetForm(doc);
    if (!form.IsValid()) return -1;
    const GAObject value = form.Get(kFields);
    if (value.GetType() != kGAArrayType) return -1;
    return IndexInArray(GAArray(value), dict);
}

bool PlaceOf(const GADoc& doc, const GADict& dict, GArray<int32_t>& place) {
    place.SetSize(0);
    if (!dict.IsValid()) return false;
    GArray<int32_t> upward;
    std::unordered_set<const void*> seen;
    GADict current = dict;
    for (;;) {
        if (!seen.insert(current.GetImp()).second || upward.GetCount() > kMaxDepth)
            throw GAExWrongObjectType();
        const int32_t root = IndexInFields(doc, current);
        if (root >= 0) {
            upward.Append(root);
            break;
        }
        // Only fields stand below a root.
        if (!IsKidField(current)) return false;
        const GAObject parent = current.Get(kParent);
        if (parent.GetType() != kGADictType) return false;
        GAArray kids;
        if (!GetKids(GADict(parent), kids)) return false;
        const int32_t at = IndexInArray(kids, current);
        if (at < 0) return false;
        upward.Append(at);
        current = GADict(parent);
    }
    for (int32_t i = upward.GetCount() - 1; i >= 0; --i) place.Append(upward[i]);
    return true;
}

GADict Follow(const GADoc& doc, const GArray<int32_t>& place) {
    if (place.GetCount() == 0 || place.GetCount() > kMaxDepth + 1) return GADict();
    const GADict form = GetForm(doc);
    if (!form.IsValid()) return GADict();
    const GAObject fields = form.Get(kFields);
    if (fields.GetType() != kGAArrayType) return GADict();
    GAObject current = GAArray(fields).Get(place[0]);
    for (int32_t level = 1; level < place.GetCount(); ++level) {
        if (current.GetType() != kGADictType) return GADict();
        GAArray kids;
        if (!GetKids(GADict(current), kids)) return GADict();
        current = kids.Get(place[level]);
    }
    if (current.GetType() != kGADictType) return GADict();
    return GADict(current);
}

}  // namespace GOFormTree
