#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GName.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

// The shape of a document's field tree, shared by the form manager and the
// cached field dictionaries. Every walk is bounded by GOFormTree::kMaxDepth
// levels and a visited set.
namespace GOFormTree {

constexpr int32_t kMaxDepth = 64;

extern const GName kAcroForm;
extern const GName kFields;
extern const GName kKids;
extern const GName kParent;
extern const GName kT;
extern const GName kFT;
extern const GName kV;

// The form dictionary; an invalid handle without one. A form that is no
// dictionary gives the wrong-type error.
GADict GetForm(const GADoc& doc);
// The form (indirect) and its Fields (indirect), made when missing.
GADict MakeForm(const GADoc& doc);
GAArray MakeFields(const GADoc& doc);
// Kids as a non-empty array; false for none, an empty one or another type.
bool GetKids(const GADict& dict, GAArray& kids);
// A kid of a field is a field of its own when it has T, FT, V or Kids;
// otherwise it is a widget annotation.
bool IsKidField(const GADict& kid);
// The position of dict in Fields, -1 when it is not listed (or there is no
// Fields array). Repeated asks about one unchanged array (Fields, a Kids)
// cost one walk of it in all.
int32_t IndexInFields(const GADoc& doc, const GADict& dict);
// The place of dict in the tree: its root's index in Fields, then its index
// in the Kids of each field on the way down (found through Parent). False,
// with place emptied, when dict is outside the tree; the wrong-type error
// for a Parent cycle or a chain deeper than kMaxDepth.
bool PlaceOf(const GADoc& doc, const GADict& dict, GArray<int32_t>& place);
// The dictionary at place; invalid when the tree holds none there.
GADict Follow(const GADoc& doc, const GArray<int32_t>& place);

}  // namespace GOFormTree
