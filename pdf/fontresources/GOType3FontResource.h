#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GRef.h"
#include "pdf/content/GOContainer.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/fontresources/GOSimpleFontResource.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAStream.h"

class GOResourceManager;
class GOType3GlyphContent;

// A Type 3 font: a simple font whose glyphs are content streams of its own,
// the procedures of CharProcs. Each procedure is parsed once, on first
// need, into a glyph content the font owns and contains; a name without a
// procedure is remembered as such. Glyph names resolve resources through the
// procedure's own Resources, then the font's, then those of the page being
// walked. Metrics come from FontMatrix, FontBBox and the glyphs' d0 and d1.
//
// A walk (Accept) visits every glyph once and writes the edited ones back
// into a deep copy of the font dictionary, which replaces this font through
// the walk's processing strategy: the walked font's own dictionary never
// changes.
//
// A font and its glyphs belong to one thread at a time, like their
// document.
class GOType3FontResource : public GOSimpleFontResource, public GOContainer {
public:
    explicit GOType3FontResource(const GADict& dict);
    ~GOType3FontResource() override;

    // The simple font's kinds and the Type 3 font's, for both parts.
    const GOObjectKindSet& GetKindSet() const override;
    // The copy's dictionary through strategy; of the glyphs only the edited
    // ones are copied (the others are parsed again from the copy).
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The font, each glyph once at its lowest code, the write-back of the
    // edited glyphs (recorded as the font's replacement), the font's end.
    void Accept(GOVisitor* visitor) override;
    // The initial state becomes the default one and every glyph goes, to be
    // parsed again.
    void ClearCachedState() override;

    int32_t GetFontType() const override { return kType3; }
    // FontMatrix; the object layer's wrong-type error without one.
    void GetFontMatrix(GMatrix& matrix) const override;
    // FontBBox over four zeros; the object layer's wrong-type error without
    // one.
    bool GetFontBBox(GRect& box) const override;
    bool IsEmbedded() const override { return true; }
    bool IsEmbeddedOpenType() const override { return false; }
    // The font's name; always embedded, never cached.
    int32_t GetFontSource(GString& name) const override;
    bool IsFullyEncoded() const override { return true; }
    // A code shows a glyph when CharProcs holds a procedure for the glyph
    // name the encoding gives it: the font has no program to ask.
    int32_t GetCodeState(const GCharCode& code) const override;
    using GOSimpleFontResource::GetCodeState;
    bool HasMissingCodes(const GBuffer& text) const override;
    // Empty: a Type 3 font is never an installed one.
    void GetStrippedFontName(GString& name) const override;
    // The glyph's d1 box; for a box narrower and lower than 1.5 FontBBox,
    // and for a FontBBox as small the bounds of what the glyph draws. A glyph
    // whose drawing shows itself is not entered again while it is measured.
    bool GetGlyphBoundsForGlyphName(const GBuffer& glyphName, GRect& box) const override;
    void GetGlyphBounds(uint8_t code, GRect& box) const override;
    // Re-encodes the font with the widths of its glyphs (unnamed codes take
    // the ".notdef" glyph's); 1114016, nothing changed, when no code gets a
    // width other than 0; 1122100, nothing changed, in a document that may
    // not be modified.
    void SetEncoding(GFEncodingSimple* encoding, bool force) override;
    using GOSimpleFontResource::SetEncoding;
    double GetMissingWidth() const override { return 0; }

    // The container part: no single content, the font's manager, the
    // initial state the glyphs are parsed from; Process is Accept.
    GOContent* GetContent() override { return nullptr; }
    GOResourceManager* GetResourceManager() override;
    void GetInitialGraphicState(GOGraphicState& state) const override;
    void Process(GOVisitor* visitor) override { Accept(visitor); }

    // The parsed procedure of a glyph name, or null without one. A failed
    // parse passes its exception on and leaves the glyph incomplete, never
    // to be written back. The object layer's wrong-type error when CharProcs
    // is no dictionary.
    GOType3GlyphContent* GetGlyphContentForGlyphName(const GBuffer& glyphName);
    // The same for the code's glyph name; null when the encoding names none.
    GOType3GlyphContent* GetGlyphContent(uint8_t code);
    // The code's glyph parsed from state instead of the font's initial
    // state (an edited glyph is kept as it is).
    GOType3GlyphContent* ParseGlyphContent(uint8_t code, const GOGraphicState& state);
    // The manager a glyph's procedure is parsed with: its own Resources over
    // the font's, else the font's; null for a name without procedure.
    GOResourceManager* GetGlyphResourceManager(const GBuffer& glyphName);
    // The state of the text that selected the font: the stroke colour made
    // the fill colour, no matrix, clip or soft mask. Glyphs parsed before
    // keep theirs.
    void SetInitialGraphicState(const GOGraphicState& state);

    // The glyph's advance from d0 or d1; false, width untouched, without a
    // procedure.
    bool GetGlyphWidthForGlyphName(const GBuffer& glyphName, double& width);
    bool GetGlyphWidth(uint8_t code, double& width);
    // The bounds of what the glyph draws; box untouched without a procedure.
    void GetContentBoundsForGlyphName(const GBuffer& glyphName, GRect& box);
    void GetContentBounds(uint8_t code, GRect& box);
    // Whether a code of codes (one byte each) has a glyph advance further
    // than tolerance from its Widths entry.
    bool HasWidthMismatch(const GBuffer& codes, double tolerance);
    bool HasAnyWidthMismatch(double tolerance);
    // FirstChar, LastChar and Widths from the glyphs under the font's
    // encoding; 1114016, nothing changed, when no code gets a width other
    // than 0; 1122100, nothing changed, in a document that may not be
    // modified.
    void RebuildWidths();
    // A new direct FontBBox.
    void SetFontBBox(const GRect& box);
    // The edited, completely parsed glyphs regenerated (under Flate when
    // compress is set) into a deep copy of the font dictionary, whose font
    // is returned (kept by the object factory); null when no glyph was
    // edited. The glyphs written leave this font. 1122100 when the document
    // may not be modified.
    GRef<GOType3FontResource> WriteBackGlyphs(bool compress);
    // Stores the Resources the font's manager gained since it was last
    // stored.
    void FlushResources();

    // The widths of the glyphs under encoding, codes first to last, the
    // codes in between whose width is defaultWidth taking it; first and last
    // are -1 when every code has the default width.
    void BuildWidths(GFEncodingSimple& encoding, int32_t& first, int32_t& last, double defaultWidth,
                     std::vector<double>& widths);

protected:
    GOType3FontResource(const GOType3FontResource& source, GOCloneStrategy* strategy);

    // The CharProcs entry of a glyph name (the null object when absent).
    virtual GAObject FindGlyphProcedure(const GBuffer& glyphName);
    // Fills glyph from procedure through a content interpreter.
    virtual void InterpretGlyph(const GAStream& procedure, GOResourceManager* manager,
                                GOType3GlyphContent& glyph);

private:
    // The glyph's manager for a procedure.
    GOResourceManager* ManagerForProcedure(const GBuffer& glyphName, const GAStream& procedure);
    // The glyph name of a code under encoding; false without one.
    static bool GlyphNameOf(const GFEncodingSimple& encoding, uint8_t code, GBuffer& name);
    bool GlyphNameOf(uint8_t code, GBuffer& name) const;
    // Raises 1122100 unless the document being walked, else the font's,
    // may be modified.
    void CheckWritePermission() const;
    GAArray MakeWidthsArray(const std::vector<double>& widths) const;

    GHashMap<GBuffer, std::unique_ptr<GOType3GlyphContent>> glyphs;
    std::unique_ptr<GOResourceManager> resources;
    GOGraphicState initialState;
    // The glyphs whose drawing is being measured.
    mutable GSet<GBuffer> measuring;
};
