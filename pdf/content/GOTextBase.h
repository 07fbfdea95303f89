#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GMatrix.h"
#include "base/core/GPoint.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "pdf/content/GQuad.h"
#include "pdf/processing/GOObjectKindSet.h"

class GCharCode;
class GOCloneStrategy;
class GOContentObject;
class GOFontResource;
class GOGraphicState;
class GOTextState;
class GOVisitor;
class GString;

// The codes of one text-showing operation: its strings in order, the TJ
// adjustments around them (one more than strings: adjustment i stands
// before string i, the last after the last string) and the text matrix at
// which its first glyph is placed.
struct GOTextRun {
    std::vector<GBuffer> strings;
    std::vector<double> adjustments{0};
    GMatrix start;
};

// The part every text-bearing object shares (painted text and text clip):
// one run and the text state in force, and the geometry computed from them
// glyph by glyph through the font. The owner places the run (its matrix) and
// hears of changes. The quad and the glyph count are cached until a change
// that moves glyphs. A text and the parts it shares belong to one thread at
// a time.
class GOTextBase {
public:
    // ChangeFont's statuses.
    enum ChangeFontStatus : int32_t {
        kChanged = 0,
        kMissingMetrics = 1,
        kCodesNotUnicode = 2,
        kUnicodeNotEncodable = 3,
        kWidthChanged = 4,
        kNotChanged = 5,
    };

    // Empty; the default text state.
    GOTextBase();
    // One string of codes with the identity start matrix; a text state of
    // its own with font.
    GOTextBase(const GBuffer& codes, GOFontResource* font);
    // The run copied, the caches kept, the text state shared.
    GOTextBase(const GOTextBase& other);
    // The run copied, the text state cloned through strategy, no caches.
    GOTextBase(const GOTextBase& other, GOCloneStrategy* strategy);
    virtual ~GOTextBase();
    GOTextBase& operator=(const GOTextBase&) = delete;

    // The owner's matrix: the run's space into the owner's outer space.
    virtual GMatrix GetMatrix() const = 0;
    // The owner, pushed on the traversal context while glyphs are measured.
    virtual GOContentObject* GetTextOwner() const = 0;
    // Called after every change; owners report it to their content.
    virtual void OnTextChanged() {}

    // {text base}.
    static const GOObjectKindSet& GetTextKindSet();

    // Run editing.
    void AddString(const GBuffer& codes, const GMatrix& start);
    void AddToTrailingAdjustment(double x);
    // x joins the trailing adjustment, then the code's bytes follow as a
    // string of their own.
    void AppendCharCode(const GCharCode& code, double x);
    // The text in the font's text encoding: with x not 0 a string of its own
    // with x before it (in place of the trailing adjustment); with x 0 the
    // last string grows (a first string is made). False, and nothing
    // appended, without a text encoding or when the font cannot write the
    // whole text.
    bool AppendText(const GString& text, double x);
    // At offset > 0 inside string i the string is split with x between the
    // halves; at or past its end x joins the adjustment after it; at offset
    // <= 0 the one before it.
    void InsertAdjustment(int32_t i, int32_t offset, double x);
    // No effect past the last adjustment.
    void SetAdjustment(int32_t i, double x);
    // 0 past the last adjustment.
    double GetAdjustment(int32_t i) const;
    int32_t GetAdjustmentCount() const { return static_cast<int32_t>(run.adjustments.size()); }
    // Grows the run with empty strings (and zero adjustments) to reach i.
    GBuffer& GetString(int32_t i);
    // Empty past the last string.
    void GetStringCopy(int32_t i, GBuffer& out) const;
    // Null past the last string; valid while the run does not change.
    const GBuffer* FindString(int32_t i) const {
        return i >= 0 && i < GetStringCount() ? &run.strings[static_cast<size_t>(i)] : nullptr;
    }
    void SetString(int32_t i, const GBuffer& codes);
    void RemoveString(int32_t i);
    int32_t GetStringCount() const { return static_cast<int32_t>(run.strings.size()); }
    const GMatrix& GetStartMatrix() const { return run.start; }
    void SetStartMatrix(const GMatrix& start);
    // Every string, in order.
    void GetCodes(GBuffer& out) const;

    // Text state; every setter copies a shared text state first.
    GOTextState* GetTextState() const { return textState.Get(); }
    // Shares state (null is ignored).
    void SetTextState(GOTextState* state);
    GOFontResource* GetFont() const;
    void SetFont(GOFontResource* font);
    double GetCharSpacing() const;
    void SetCharSpacing(double value);
    double GetWordSpacing() const;
    void SetWordSpacing(double value);
    // Spacing in units of the font size; 0 at font size 0, where setting it
    // does nothing.
    double GetRelativeCharSpacing() const;
    void SetRelativeCharSpacing(double r);
    double GetRelativeWordSpacing() const;
    void SetRelativeWordSpacing(double r);
    // 1 / font size; 0 at font size 0.
    double GetInverseFontSize() const;
    double GetHorizontalScaling() const;
    void SetHorizontalScaling(double factor);
    double GetLeading() const;
    void SetLeading(double value);
    double GetFontSize() const;
    void SetFontSize(double value);
    double GetRise() const;
    void SetRise(double value);

    // Takes the state's text part (shared); the caches are reset.
    virtual void SetGraphicState(const GOGraphicState& state);
    // Puts the text part and the owner's matrix into state.
    virtual void GetGraphicState(GOGraphicState& state) const;

    // The box of the glyphs, measured in the run's own text space and mapped
    // by the start matrix and the owner's matrix: a quad of the owner's
    // outer space (space 0), or of the CTM's (1) or the page's (2) space.
    void GetQuad(GQuad& out, int32_t space) const;
    // The bounds of that quad.
    virtual void GetTextBounds(GRect& out, int32_t space) const;
    // Whether quad (in the outer space) meets a glyph's box; a glyph with an
    // outline counts where its outline's box meets the quad's bounds.
    bool HitTestText(const GQuad& quad, bool asClip) const;
    int32_t GetGlyphCount() const;
    // The baseline from the first glyph's origin to the last glyph's end in
    // the outer space; false without a glyph.
    bool GetBaseline(GPoint& start, GPoint& end) const;
    bool IsVertical() const;
    // Sizes along the text's vertical in the outer space.
    double GetFontSizeInOuterSpace() const;
    void SetFontSizeInOuterSpace(double size);
    // The height of the font's "M" along the text's vertical in the outer
    // space; 0 without font.
    double GetCapHeightInOuterSpace() const;

    // All codes read as Unicode through the font's text encoding; out holds
    // the codes themselves tagged with that encoding. False (out kept) when
    // a code has no Unicode value.
    bool GetUnicodeText(GString& out) const;
    // The text of glyph index (below GetGlyphCount); false and out emptied
    // when its code has no Unicode value.
    bool GetGlyphText(int32_t index, GString& out) const;
    // Whether the text of a Type 0 font under an Identity CMap reads only
    // through the font's ToUnicode map: without it, by the collection the
    // font claims, it would read differently. False for any case it cannot
    // judge.
    bool HasMeaninglessCIDs() const;

    // The codes written for another font. With a check of metrics, a font
    // without widths for the codes is refused (1); a width of the bounds
    // that moves by more than 5 is status 4, and with revert the old font
    // and codes come back (result false). A conversion that fails for a
    // reason not found is 5; codes without Unicode are 2, Unicode the new
    // font cannot write is 3. The result is whether the font changed.
    bool ChangeFont(GOFontResource* font, bool skipMetricsCheck, bool revertIfWidthChanged, int32_t& status);
    bool ChangeFont(GOFontResource* font, int32_t& status) { return ChangeFont(font, false, false, status); }
    // The message of a status; empty for 0 and unknown statuses.
    static void GetChangeFontMessage(int32_t status, GString& out);

    // The font through the visitor's strategy: when it enters fonts, has a
    // replacement for this one and the owner is selected, the replacement
    // becomes the font. True when the font was replaced.
    bool ProcessFont(GOVisitor* visitor);

protected:
    // The caches are stale: the quad (and, with glyphs, the glyph count).
    void Invalidate(bool glyphs) const;
    GOTextState& MakeTextStateUnshared();

private:
    void Changed(bool glyphs);

    mutable GQuad quad;
    mutable int32_t glyphCount = -1;
    GOTextRun run;
    GRef<GOTextState> textState;
};
