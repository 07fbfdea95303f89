/*
 * Keeps a field dictionary reachable while the document's objects are replaced. When the cache is
 * disabled, OnEnabledChanged turns the handle into a place in the field tree and lets go of it;
 * the next GetDict looks that place up and, once the cache is enabled again, keeps what it finds.
 */
#include "pdf/interactive/GOCachedFieldDict.h"

#include "base/core/GException.h"
#include "pdf/interactive/GOFormTree.h"

namespace {

GADoc DocOf(const GADict& dict) { return dict.IsValid() ? dict.GetDoc() : GADoc(); }

}  // namespace

GOCachedFieldDict::GOCachedFieldDict(const GADoc& doc, GAObjectStorage storage)
    : GAObjectCache(doc), dict(doc, storage) {
    GOFormTree::MakeFields(doc).Append(dict);
    GADoc(doc).InvalidatePermissions();
}

GOCachedFieldDict::GOCachedFieldDict(const GADoc& doc, GAObjectStorage storage, const GADict& parent)
    : GAObjectCache(doc), dict(doc, storage) {
    // A copied handle reaches the same dictionary, which lets the const parent be changed. A Kids
    // that is not an array is replaced by an empty one.
    GADict above(parent);
    if (above.Get(GOFormTree::kKids).GetType() != kGAArrayType)
        above.Put(GOFormTree::kKids, GAArray(doc, kGAIndirect));
    above.GetArray(GOFormTree::kKids).Append(dict);
    dict.Put(GOFormTree::kParent, parent);
    GADoc(doc).InvalidatePermissions();
}

GOCachedFieldDict::GOCachedFieldDict(const GADict& dict) : GAObjectCache(DocOf(dict)), dict(dict) {}

GOCachedFieldDict::~GOCachedFieldDict() = default;

GADict GOCachedFieldDict::GetDict() const {
    if (dict.IsValid() || place.GetCount() == 0) return dict;
    GADict found = Locate();
    // While the document is saved its objects are on their way out.
    if (IsEnabled()) dict = found;
    return found;
}

GADict GOCachedFieldDict::Locate() const { return GOFormTree::Follow(GetDoc(), place); }

void GOCachedFieldDict::ReloadValue() {
    const GADict field = GetDict();
    if (!field.IsValid()) return;
    GAObject value = field.Get(GOFormTree::kV);
    if (value.GetType() == kGADictType && value.IsIndirect()) value.Refresh();
}

bool GOCachedFieldDict::IsSameField(const GOCachedFieldDict& other) const {
    const GADict mine = GetDict();
    return mine.IsValid() && mine.IsSame(other.GetDict());
}

void GOCachedFieldDict::OnEnabledChanged() {
    // A handle not looked up since the last save is empty here and keeps the place noted before.
    if (IsEnabled() || !dict.IsValid()) return;
    try {
        GOFormTree::PlaceOf(GetDoc(), dict, place);
    } catch (const GException&) {
        // Without a place, GetDict answers empty from now on.
        place.SetSize(0);
    }
    dict = GADict();
}
