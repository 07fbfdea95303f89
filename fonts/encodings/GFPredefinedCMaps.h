#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"

class GFCMap;
class GFCMapCID;
class GFCMapUnicode;
class GFParsedStreamManager;

// The predefined CMaps of character collections, found by name through a
// parsed-stream manager.

// The prefixes of the encoding CMaps tried for a font, in order: Identity,
// then the UTF-16 CMaps of Japan1, GB1, Japan2, Korea1 and CNS1. A name is a
// prefix with "-H" or "-V". Filled once, on first use, safe on any thread.
const GArray<GBuffer>& GetDefaultCMapPrefixes();

// The name of the Unicode-to-CID CMap of an Adobe collection in a writing
// mode; false for other collections.
bool GetUnicodeToCIDCMapName(const GBuffer& registry, const GBuffer& ordering, int32_t writingMode,
                             GBuffer& name);

// The "-UCS2" CID-to-Unicode CMap and the UTF-16 Unicode-to-CID CMap of a
// collection, each left as it was when the manager has none.
void FindOrderingCMaps(GFParsedStreamManager& manager, const GBuffer& registry, const GBuffer& ordering,
                       int32_t writingMode, GFCMapUnicode& cidToUnicode, GFCMapCID& unicodeToCID);
// The same for the collection and writing mode of a CMap; a Unicode-based
// CMap is its own Unicode-to-CID CMap.
void FindOrderingCMapsForCMap(GFParsedStreamManager& manager, const GFCMapCID& cmap,
                              GFCMapUnicode& cidToUnicode, GFCMapCID& unicodeToCID);
