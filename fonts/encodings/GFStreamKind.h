#pragma once

#include "base/core/GName.h"

// The type names of parsed streams, each a kind of its parent:
//   Unknown
//   Font (Unknown): FontCFF (Font): FontOTFCFF (FontCFF); FontTrueType,
//   FontType1 (Font)
//   FontMMType1, FontCollection (Unknown)
//   CMap (Unknown): CMapCID, CMapUnicode (CMap)
// Names compare by identity. Safe on any thread once made; every name is made
// on first use.
namespace GFStreamKind {
const GName& Unknown();
const GName& Font();
const GName& FontCFF();
const GName& FontOTFCFF();
const GName& FontTrueType();
const GName& FontType1();
const GName& FontMMType1();
const GName& FontCollection();
const GName& CMap();
const GName& CMapCID();
const GName& CMapUnicode();

// The parent of a type name of the table; the null name for "Unknown" and for
// names outside the table.
GName GetParent(const GName& kind);
// Whether kind is sub or one of its ancestors: a kind includes its sub-kinds.
bool Includes(const GName& kind, const GName& sub);
}  // namespace GFStreamKind
