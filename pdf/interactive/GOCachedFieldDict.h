#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "pdf/native/GAObjectCache.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

// A handle to one field dictionary of a document's form that stays usable
// across saves. A save reads the document again, so the handles of the old
// objects go stale: before it, the cache notes where the dictionary stands
// in the field tree (its place in AcroForm/Fields and then in each Kids on
// the way down) and finds it there again afterwards. A dictionary that is
// not in the tree at that moment is lost, and GetDict answers empty.
class GOCachedFieldDict : public GAObjectCache {
public:
    // A new empty dictionary of storage in doc, appended to AcroForm/Fields
    // (the form and its Fields are made when missing).
    GOCachedFieldDict(const GADoc& doc, GAObjectStorage storage);
    // A new empty dictionary of storage in doc, appended to the Kids of
    // parent (made as an indirect array when missing) with parent as its
    // Parent; Fields is not touched.
    GOCachedFieldDict(const GADoc& doc, GAObjectStorage storage, const GADict& parent);
    // Over an existing dictionary (may be empty); changes nothing.
    explicit GOCachedFieldDict(const GADict& dict);
    ~GOCachedFieldDict() override;

    // The dictionary; empty when it was lost.
    GADict GetDict() const;
    // Reads V again from the file when it is a dictionary (a signature value
    // patched into the saved file).
    void ReloadValue();
    // Both answer the same dictionary.
    bool IsSameField(const GOCachedFieldDict& other) const;

protected:
    void OnEnabledChanged() override;

private:
    // The dictionary found by following place down from Fields; empty when
    // the tree no longer holds that place.
    GADict Locate() const;

    mutable GADict dict;
    // Fields index first, then one Kids index per level; empty for none.
    GArray<int32_t> place;
};
