#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/core/GCharCodeRange.h"
#include "base/core/GPair.h"
#include "base/core/GRef.h"
#include "base/io/GEncoding.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFGlyph.h"

// The base of every font encoding: an encoding bound to a font program and,
// optionally, to the font's ToUnicode map. It maps character codes to glyph
// indexes, glyphs, glyph names and Unicode text and back; derived classes
// give the code structure and their own mappings, the base holds the rules
// that all kinds share (when the ToUnicode map wins over the own mapping, how
// text is re-encoded).
//
// Conversion between two font encodings bound to the same font keeps the
// glyphs; every other conversion goes through Unicode. Characters that cannot
// be represented never throw: they become the default code or "?" and the
// status is kReplaced; kFailed says only that the input does not split into
// codes.
//
// Unlike the table encodings, a font encoding fills caches and takes its
// ToUnicode decision during lookups, so it belongs to one thread at a time;
// only its count is atomic.
class GFEncoding : public GEncoding {
public:
    // What GetCodeStatus answers.
    static constexpr int32_t kCodeShowsGlyph = 0;
    static constexpr int32_t kCodeUndecided = 1;
    static constexpr int32_t kCodeShowsNoGlyph = 2;

    GFEncoding();
    // Shares the font and the ToUnicode map, copies the decision about it.
    GFEncoding(const GFEncoding& other);
    GFEncoding& operator=(const GFEncoding& other);
    ~GFEncoding() override;

    // Text in this encoding converts to UTF-16 with status kConverted.
    bool IsValid(const GBuffer& text) const override;
    // This encoding is the target; see the class comment.
    int32_t ConvertFrom(const GBuffer& text, const GEncoding* source, GBuffer& out) const override;
    // Each code's Unicode text (the ToUnicode map when used, else the own
    // mapping); a code without one becomes "?" (kReplaced). The encoding
    // argument is not consulted.
    int32_t ConvertTo(const GBuffer& text, const GEncoding* unicode, GBuffer& out) const override;
    // The own glyph name, else the one of the ToUnicode value (preferring a
    // name the font has).
    bool GetGlyphName(const GCharCode& code, GBuffer& name) const override;
    // The own code of the name, else the ToUnicode map's code of its value.
    void GetCharCode(const GBuffer& name, GCharCode& code) const override;
    // "GFEncoding", and the encoding's own name.
    bool IsNamed(const GBuffer& name) const override;

    // The same two lookups under the names of the font code.
    bool CodeToGlyphName(const GCharCode& code, GBuffer& name) const { return GetGlyphName(code, name); }
    void GlyphNameToCode(const GBuffer& name, GCharCode& code) const { GetCharCode(name, code); }

    // A new encoding of the same class and state, held once by the result.
    virtual GRef<GFEncoding> Clone() const = 0;
    // Unbinds the font (ClearFont) and drops the ToUnicode map, decided as
    // not used.
    virtual void Reset();
    // Binds the font; the assignment checks the kind (GFException 700022).
    virtual void SetFont(const GFFont& font);
    virtual void ClearFont();

    // SplitCharCodes gives exactly one code.
    virtual bool BytesToCode(const GBuffer& bytes, GCharCode& code) const;
    virtual void AppendCodeBytes(const GCharCode& code, GBuffer& bytes) const;
    // The glyph of the code's index, or .notdef for a code without one; true
    // when it loaded. False without font. A glyph index outside the font
    // throws GFException 700050.
    virtual bool GetGlyph(const GCharCode& code, GFGlyph& glyph) const;
    // The same glyph; GFException 700050 when there is none at all.
    virtual GFGlyph GetGlyph(const GCharCode& code) const;
    virtual bool CodeToGID(const GCharCode& code, int32_t& gid) const = 0;
    virtual bool GIDToCode(int32_t gid, GCharCode& code) const = 0;
    // Appends GIDToCode's code; false when there is none.
    virtual bool AppendCodesForGID(int32_t gid, GArray<GCharCode>& codes) const;
    // kCodeShowsGlyph, kCodeUndecided or kCodeShowsNoGlyph; the base cannot
    // tell.
    virtual int32_t GetCodeStatus(const GCharCode& code) const;
    virtual void GetCodeSpaceRanges(GArray<GCharCodeRange>& ranges) const = 0;
    // 0 horizontal, 1 vertical.
    virtual int32_t GetWritingMode() const;
    // The encoding's own Unicode value of a code, host-order UTF-16.
    virtual bool CodeToUnicodeOwn(const GCharCode& code, GBuffer& unicode) const = 0;
    // The code bytes of one UTF-16 unit by the own mapping.
    virtual bool UnicodeToCodeOwn(uint16_t unit, GBuffer& bytes) const = 0;
    virtual bool CodeToGlyphNameOwn(const GCharCode& code, GBuffer& name) const = 0;
    // An empty code when the name has none.
    virtual void GlyphNameToCodeOwn(const GBuffer& name, GCharCode& code) const = 0;
    // Conversion from an encoding of this same class (GetName equal).
    virtual int32_t ConvertFromSameKind(const GBuffer& text, const GFEncoding& source,
                                        GBuffer& out) const = 0;
    // The code written for a character the encoding cannot represent.
    virtual bool GetDefaultCode(GCharCode& code) const = 0;
    // The UTF-16 unit that stands for a code without Unicode value: '?'.
    virtual uint16_t GetReplacementUnit() const;
    // A hook on code bytes made from Unicode values or glyph names.
    virtual void AdjustCodeBytes(GBuffer& bytes) const;

    bool HasFont() const { return !font.IsEmpty(); }
    // GFException 700021 without font.
    const GFFont& GetFont() const;
    bool CopyFont(GFFont& out) const;

    bool HasUnicodeMap() const { return !unicodeMap.IsEmpty(); }
    bool GetUnicodeMap(GFCMapUnicode& out) const;
    // Sets the map (or none) and leaves its use undecided.
    void SetUnicodeMap(const GFCMapUnicode& map);
    void DropUnicodeMap();
    void ResetUnicodeMapDecision();
    // Decided on first use: the map is used when each of its code space
    // ranges is also one of the encoding's.
    bool UseUnicodeMap() const;

    // The ToUnicode text when used and mapped, else the own value; false
    // (and the replacement unit) when neither gives one.
    bool CodeToUnicode(const GCharCode& code, GBuffer& unicode) const;
    // The ToUnicode code when used, else the own one; false otherwise, with
    // the default code's bytes (or nothing) in bytes.
    bool UnicodeToBytes(uint16_t unit, GBuffer& bytes) const;
    bool UnicodeToCode(uint16_t unit, GCharCode& code) const;
    void CodesToBytes(const GArray<GCharCode>& codes, GBuffer& bytes) const;
    // bytes becomes the default code's; false (bytes untouched) without one.
    bool GetDefaultCodeBytes(GBuffer& bytes) const;
    // The code reads as exactly one white-space unit.
    bool IsWhiteSpace(const GCharCode& code) const;
    // (width, 0) or, in vertical writing, (0, vertical advance) of the
    // code's glyph in 1/1000 em; (0, 0) without glyph.
    GPair<double, double> GetAdvance(const GCharCode& code) const;

protected:
    // ConvertFrom past its first two rules: glyph by glyph from an encoding
    // of the same font, else through Unicode.
    int32_t ConvertGeneral(const GBuffer& text, const GEncoding& source, GBuffer& out) const;

private:
    enum class MapUse : uint8_t { kUndecided, kUsed, kNotUsed };

    int32_t ConvertGlyphByGlyph(const GBuffer& text, const GFEncoding& source, GBuffer& out) const;
    int32_t AppendUnicodeUnits(const GBuffer& units, GBuffer& out) const;

    GFFont font;
    GFCMapUnicode unicodeMap;
    mutable MapUse unicodeMapState = MapUse::kUndecided;
};
