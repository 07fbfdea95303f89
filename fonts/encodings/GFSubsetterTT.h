#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "fonts/encodings/GFSubsetCMap.h"
#include "fonts/encodings/GFSubsetterBase.h"
#include "fonts/encodings/GFTTStream.h"

struct FT_FaceRec_;
class GFReport;

// Subsets a TrueType font: the glyphs of the texts and their composite
// components keep their outlines, every other glyph keeps its index with an
// empty outline, so 'hmtx', 'maxp' and the other per-glyph tables stay
// valid. The subset gets a new 'glyf', 'loca' and 'name', the font's
// instructions and metrics unchanged, and 'cmap' (rebuilt for the kept
// glyphs) and 'post' only when a text came in an encoding that needs them.
// The font's bytes are read, never changed. One thread at a time.
class GFSubsetterTT : public GFSubsetterBase, public GFTTSubsetInfo {
public:
    GFSubsetterTT(const GFFont& font, GFReport& report);
    ~GFSubsetterTT() override;

    bool AddGlyphs(const GBuffer& text, const GFSubsetEncoding& encoding, GFReport& report) override;
    bool ContainsGlyph(int32_t glyph) const override { return IsGlyphInSubset(glyph); }
    // A GFTTStream of kind "FontTrueType", also from a subsetter that could
    // not start (its glyph tables then empty).
    std::unique_ptr<GInStream> WriteSubset(const GBuffer& name, GName& kind, GFReport& report) override;
    void AddFingerprint(GMD4& digest) const override;

    virtual bool IsGlyphInSubset(int32_t glyph) const;
    bool IsGlyphIncluded(int32_t glyph) const override { return IsGlyphInSubset(glyph); }

    // Adds the glyph and its components: false when it or a component is
    // broken (the problems also go to report).
    bool AddGlyph(int32_t glyph, GFReport& report);

    bool IncludesCmapAndPost() const { return includeCmapAndPost; }
    // Entries of the font's 'loca'.
    int32_t GetLocationCount() const { return locations.GetCount(); }

private:
    struct TableRecord {
        uint32_t tag;
        uint32_t offset;
        uint32_t length;
    };

    bool ReadDirectory(GFReport& report);
    bool CheckTables(GFReport& report);
    bool LoadLocations(GFReport& report);
    void LoadGlyfTable(GFReport& report);
    const TableRecord* FindTable(uint32_t tag) const;
    // Exactly length bytes at offset of the font data; false when they
    // cannot be read.
    bool ReadBytes(uint32_t offset, uint32_t length, GBuffer& out) const;
    // The glyph's entry made and filled, with its components' entries.
    void FillEntry(int32_t glyph);
    // The glyph's place in 'glyf'; false (the problem in report) when it
    // lies outside.
    bool Locate(int32_t glyph, uint32_t& offset, uint32_t& length, GFReport& report) const;
    void GetSubsetGlyphs(GArray<int32_t>& glyphs) const;
    void BuildGlyfAndLoca(GFTTTableMap& tables) const;
    void BuildNameTable(const GBuffer& name, GFTTTableMap& tables) const;
    // Every table of the subset; the caller holds the font's lock.
    void BuildTables(const GBuffer& name, GFTTTableMap& tables) const;

    FT_FaceRec_* face;
    bool usable;
    int64_t dataSize;
    GArray<TableRecord> directory;
    // The 'loca' offsets in bytes; its format (0 short, 1 long).
    GArray<uint32_t> locations;
    int32_t locaFormat;
    int32_t glyphCount;
    // 'glyf', owned or lying in the font's memory (which the font handle
    // keeps).
    GBuffer glyfOwned;
    const char* glyf;
    uint32_t glyfLength;
    // One report per glyph requested; none for a glyph never requested.
    std::vector<std::shared_ptr<GFReport>> entries;
    bool includeCmapAndPost;
};
