#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GName.h"
#include "base/core/GString.h"
#include "fonts/encodings/GFReport.h"
#include "fonts/objects/GFFont.h"

class GInStream;
class GFSubsetEncoding;
class GFSubsetterBase;

// The subset of one font of a document: fed the encoded texts that use the
// font, it hands out the subset program, its name with a subset tag (six
// capital letters and "+", made from the MD4 digest of the subset's glyph
// indexes, so that the same subset gets the same tag) and the program's
// kind. CFF, OpenType CFF and Type 1 fonts (converted to CFF) go through
// the CFF subsetter, TrueType fonts through the TrueType one. Problems are
// kept in the facade's report; a facade whose construction failed never
// gives a program.
//
// The used-tag set is shared by the subsets of one document, which are used
// from one thread.
class GFFontSubset {
public:
    GFFontSubset(const GFFont& font, GSet<GString>* usedTags);
    // An empty base name takes the font's PostScript name (GFException
    // 700010 for an empty font handle); subset tags are stripped from it.
    GFFontSubset(const GFFont& font, const GBuffer& baseName, int32_t option, GSet<GString>* usedTags);
    ~GFFontSubset();
    GFFontSubset(const GFFontSubset&) = delete;
    GFFontSubset& operator=(const GFFontSubset&) = delete;

    // True when the text's glyphs were added without error.
    bool AddGlyphs(const GBuffer& text, const GFSubsetEncoding& encoding);
    // The same, report cleared first and then given the facade's problems
    // and the text's.
    bool AddGlyphs(const GBuffer& text, const GFSubsetEncoding& encoding, GFReport& report);
    bool ContainsGlyph(int32_t glyph) const;
    const GFFont& GetFont() const { return font; }

    // Finishes the subset once; then a new stream over the program (null
    // without one), the subset font name and the program's kind.
    std::unique_ptr<GInStream> GetSubsetStream(GBuffer& name, GName& kind);
    std::unique_ptr<GInStream> GetSubsetStream(GBuffer& name, GName& kind, GFReport& report);
    // Finishes the subset once; report becomes a copy of the facade's.
    void FinishWithReport(GFReport& report);

    const GFReport& GetReport() const { return report; }
    const GBuffer& GetBaseFontName() const { return baseName; }
    bool IsFinished() const { return finished; }

    // Removes leading subset tags ("ABCDEF+") while the name is at least 7
    // bytes long.
    static void StripSubsetTag(GBuffer& name);
    // The tag's six letters from a 16-byte digest.
    static GBuffer TagFromDigest(const uint8_t digest[16]);
    // Counts the letters up like an odometer whose lowest digit is the
    // first letter.
    static void AdvanceTag(GBuffer& letters);

private:
    void ChooseSubsetter(int32_t option);
    void Finish();
    GBuffer MakeSubsetTag();

    GFFont font;
    GBuffer baseName;
    std::unique_ptr<GFSubsetterBase> subsetter;
    GFReport report;
    std::unique_ptr<GInStream> program;
    GBuffer subsetName;
    GName kind;
    bool finished;
    GSet<GString>* usedTags;
};
