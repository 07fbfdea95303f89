#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"

class GFCMap;
class GFCMapCID;
class GFCMapUnicode;
class GFParsedStream;
class GFParsedStreamManager;

// The predefined CMaps of character collections, found by name through a
// parsed-stream manager.

// The prefixes of the encoding CMaps tried for a font, in order: Identity,
// then the UTF-16 CMaps of Japan1, GB1, Japan2, Korea1 and CNS1. A name is a
// prefix with "-H" or "-V". Filled once, on first use, safe on any thread.
const GArray<GBuffer>& GetDefaultCMapPrefixes();

// The predefined CMaps the library holds itself, found without a file:
// Identity-H and Identity-V (which uses Identity-H), as Adobe publishes
// them. False, out untouched, for any other name.
bool OpenBuiltInCMap(const GBuffer& name, GFParsedStream& out);
// The writing mode of a CMap the library holds, without reading it; false,
// wmode untouched, for any other name.
bool GetBuiltInCMapWMode(const GBuffer& name, int32_t& wmode);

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

class GFEncodingComposite;
class GFEncodingUnicode;
class GFFont;
class GString;

// The encoding CMap of a font for a text: for a CID-keyed CFF or Type 1
// font the best CMap of its collection (ChooseCMapForCIDSystemInfo), for
// other CFF fonts Identity; for TrueType fonts Identity when fontSpecific,
// else the prefix's CMap that covers most of a sample of the text and the
// font. An empty prefix list is the default one. GFException 700040 when
// nothing is chosen.
void ChooseCMapForFont(GFParsedStreamManager& manager, const GFFont& font, bool fontSpecific,
                       const GString& text, int32_t writingMode, const GArray<GBuffer>& prefixes,
                       GFCMapCID& out);
void ChooseCMapForFont(GFParsedStreamManager& manager, const GFFont& font, bool fontSpecific,
                       const GString& text, int32_t writingMode, GFCMapCID& out);
// The first prefix's CMap of the collection that has codes for all the
// text; failing that the first of the collection's; out is left as it was
// when the manager has none.
void ChooseCMapForCIDSystemInfo(GFParsedStreamManager& manager, const GString& text, const GBuffer& registry,
                                const GBuffer& ordering, int32_t writingMode, const GArray<GBuffer>& prefixes,
                                GFCMapCID& out);

// Resets the encoding around the CMap and the font (which may be empty):
// the collection of the CMap, or of a CID-keyed font, its ordering CMaps, a
// CID-to-GID map for a fontSpecific TrueType font, and a ToUnicode map under
// Adobe-Identity.
void SetUpCompositeEncoding(GFParsedStreamManager& manager, const GFFont& font, bool fontSpecific,
                            const GFCMapCID& cmap, GFEncodingComposite& encoding);
void SetUpCompositeEncodingForFont(GFParsedStreamManager& manager, const GFFont& font, bool fontSpecific,
                                   const GString& text, int32_t writingMode, GFEncodingComposite& encoding);
void SetUpCompositeEncodingForFont(GFParsedStreamManager& manager, const GFFont& font, bool fontSpecific,
                                   const GString& text, int32_t writingMode, const GArray<GBuffer>& prefixes,
                                   GFEncodingComposite& encoding);
// GFException 700040 when the manager has no CID CMap of the name.
void SetUpCompositeEncodingForCMapName(GFParsedStreamManager& manager, const GFFont& font, bool fontSpecific,
                                       const GBuffer& name, GFEncodingComposite& encoding);
void SetCIDSystemInfoWithOrderingCMaps(GFParsedStreamManager& manager, const GBuffer& registry,
                                       const GBuffer& ordering, int64_t supplement, int32_t writingMode,
                                       GFEncodingComposite& encoding);
// Resets a Unicode encoding onto the font and writing mode; a CID-keyed
// font of a known collection gets its Unicode-to-CID CMap.
void SetUpUnicodeEncodingForFont(GFParsedStreamManager& manager, const GFFont& font, int32_t writingMode,
                                 GFEncodingUnicode& encoding);
