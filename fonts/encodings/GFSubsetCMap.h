#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"

struct FT_FaceRec_;

// Which glyphs a TrueType subset keeps, as the subset 'cmap' asks for them.
// This base keeps every glyph.
class GFTTSubsetInfo {
public:
    virtual ~GFTTSubsetInfo();
    virtual bool IsGlyphIncluded(int32_t glyph) const;
};

// One code of a character map and its glyph.
struct GFCMapEntry {
    uint32_t code;
    int32_t glyph;
};

// One subtable of a 'cmap' table, with its encoding record's IDs.
struct GFCMapSubtable {
    uint16_t platformID;
    uint16_t encodingID;
    GBuffer bytes;
};

// Writes one subtable of the platform and encoding for codes sorted
// ascending, each once. Unicode (0) and Windows (3) maps are written in
// format 4, which font validators and viewers read for them, with an empty
// list too; their full-repertoire encodings ((0,4), (0,6), (3,10)) in format
// 12. Other platforms: format 0 (one-byte codes and glyphs), 2 (one-byte
// codes with larger glyphs, or one- and two-byte codes whose bytes never
// serve both as a code and as a high byte) or 4. Format 12 also whenever the
// language or a code does not fit 16 bits, or a format 2 or 4 table would
// be too long for its 16-bit length. Answers the format; -1 when nothing is
// written: an empty list, but on a map that format 4 serves.
int32_t GFWriteCMapSubtable(uint16_t platformID, uint16_t encodingID, const GArray<GFCMapEntry>& entries,
                            uint32_t language, GBuffer& out);
// The 'cmap' table of the subtables in order; empty without any.
void GFAssembleCMapTable(const GArray<GFCMapSubtable>& subtables, GBuffer& out);

// A 'cmap' table for the face: each of its character maps (in the font's
// order) written anew with the codes whose glyphs the info includes. A map
// left without codes is dropped, but for the Unicode and Windows maps
// written in format 4, which stay as empty tables; out stays empty when
// every map is dropped. The caller holds the font's lock: the face's
// selected map is changed while the maps are walked and then put back.
void BuildSubsetCMapTable(FT_FaceRec_* face, const GFTTSubsetInfo& info, GBuffer& out);
void BuildSubsetCMapTable(FT_FaceRec_* face, GBuffer& out);
