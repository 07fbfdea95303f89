#pragma once

#include <cstdint>
#include <memory>

#include "fonts/encodings/GFReport.h"
#include "fonts/encodings/GFSubsetterBase.h"

class GFCFFCharset;
class GFCFFCharStringTracker;
class GFCFFDict;
class GFCFFEncoding;
class GFCFFFontData;
class GFCFFObject;

// Subsets a CFF program: a bare CFF font, the 'CFF ' table of an OpenType
// font, or a Type 1 font converted to CFF. The glyphs of the texts are
// followed through their charstrings (subroutines and accent components
// included); the subset keeps only what they reach, renumbering the glyphs,
// or keeping every glyph at its index once a composite encoding has been
// used on a font that is not CID-keyed. Problems go to the reports; a font
// that fails its check leaves the subsetter unusable.
//
// WriteSubset edits the parsed font in place: it is called once, last.
class GFSubsetterCFF : public GFSubsetterBase {
public:
    GFSubsetterCFF(const GFFont& font, GFReport& report);
    // A Type 1 font converted to CFF: the handle stays the Type 1 font.
    GFSubsetterCFF(const GFFont& font, std::unique_ptr<GFCFFFontData> data, GFReport& report);
    ~GFSubsetterCFF() override;

    bool AddGlyphs(const GBuffer& text, const GFSubsetEncoding& encoding, GFReport& report) override;
    bool ContainsGlyph(int32_t glyph) const override;
    // A memory stream of kind "FontCFF".
    std::unique_ptr<GInStream> WriteSubset(const GBuffer& name, GName& kind, GFReport& report) override;
    void AddFingerprint(GMD4& digest) const override;

    const GFCFFFontData* GetFontData() const { return fontData.get(); }
    bool IsCIDFont() const { return isCIDFont; }
    bool KeepsGlyphIndexes() const { return keepGlyphIndexes; }
    bool IsFromOpenType() const { return fromOpenType; }

    // Subroutine INDEXes of at least this many entries keep their bias.
    static constexpr int32_t kSmallBiasCount = 1240;
    static constexpr int32_t kLargeBiasCount = 33900;

private:
    enum IndexRole : int32_t { kCharStrings = 0, kLocalSubrs = 1, kGlobalSubrs = 2 };

    void LoadFromFace(GFReport& report);
    void Prepare(GFReport& report);
    bool CheckFont(GFReport& report);
    void EnsureNotdef();
    void AddFSTypeString();
    bool AddGlyph(int32_t glyph, GFReport& report);
    void GetUsedGlyphs(GArray<int32_t>& glyphs) const;
    const GFCFFObject* GetCharStrings() const;
    GFCFFDict* GetTopDict() const;

    void SetFontName(const GBuffer& name);
    void PruneStrings(GFReport& report);
    void RebuildEncoding(const GArray<int32_t>& used);
    bool RebuildCharset(const GArray<int32_t>& used, GFReport& report);
    bool RebuildFDSelect(const GArray<int32_t>& used, GFReport& report);
    // Gives each font DICT without a Private DICT an empty one (what it
    // had: the defaults), which readers of CID-keyed fonts expect.
    void CompletePrivateDicts();
    void SubsetDict(GFCFFDict& dict, GSet<const GFCFFObject*>& visited);
    // False when the INDEX is left empty.
    bool SubsetIndex(GFCFFObject& index, IndexRole role);

    std::unique_ptr<GFCFFFontData> fontData;
    bool isCIDFont;
    std::unique_ptr<GFCFFCharset> charset;
    std::unique_ptr<GFCFFEncoding> builtInEncoding;
    GFReport ownReport;
    std::unique_ptr<GFCFFCharStringTracker> tracker;
    bool keepGlyphIndexes;
    bool fromOpenType;
};
