#pragma once

#include "base/io/GEncoding.h"

// UTF-16 in host byte order without byte-order mark, the library's common
// text form: every other encoding converts to and from it, and it answers the
// glyph-name questions of the whole library. Named "UnicodeEncoding".
class GUnicodeEncoding : public GEncoding {
public:
    GUnicodeEncoding();
    ~GUnicodeEncoding() override;

    // True when the units are well-formed UTF-16 without a zero unit.
    bool IsValid(const GBuffer& text) const override;
    // The source's ConvertTo.
    int32_t ConvertFrom(const GBuffer& text, const GEncoding* source, GBuffer& out) const override;
    // Copies the units (status 1).
    int32_t ConvertTo(const GBuffer& text, const GEncoding* unicode, GBuffer& out) const override;
    // UTF-8; malformed UTF-16 gives 4 with empty output, a zero unit 2.
    int32_t ToUTF8(const GBuffer& text, const GEncoding* utf8, GBuffer& out) const override;
    // Reverse lookup of the byte tables; ASCII keeps units 7 to 127. A unit
    // without counterpart becomes the replacement character (status 2).
    int32_t ToMacRoman(const GBuffer& text, const GEncoding* macRoman, GBuffer& out) const override;
    int32_t ToASCII(const GBuffer& text, const GEncoding* ascii, GBuffer& out) const override;
    int32_t ToWinAnsi(const GBuffer& text, const GEncoding* winAnsi, GBuffer& out) const override;
    // The target's FromUnicode.
    int32_t ToPlatform(const GBuffer& text, const GCustomEncoding* platform, GBuffer& out) const override;
    int32_t ToPDFDoc(const GBuffer& text, const GEncoding* pdfDoc, GBuffer& out) const override;
    // One code per code point: two bytes, or four for a surrogate pair.
    bool SplitCharCodes(const GBuffer& text, GArray<GCharCode>& codes) const override;
    // The preferred glyph name of a big-endian UTF-16 code.
    bool GetGlyphName(const GCharCode& code, GBuffer& name) const override;
    // The Unicode value of a glyph name: the glyph list, "uniXXXX" and
    // "uXXXX[XX]" names, ligatures joined with '_' and names with a '.' suffix.
    void GetCharCode(const GBuffer& name, GCharCode& code) const override;
    const GBuffer& GetName() const override;
    // Composes the text to NFC.
    void PrepareKeptText(GBuffer& text) const override;
    // Twice the number of units before the first zero unit.
    int32_t TextLength(const void* text) const override;

    // All glyph names of a one- or two-unit code, the preferred one first.
    void GetGlyphNames(const GCharCode& code, GArray<GBuffer>& names) const;
    // The compatibility replacement of a code; false (out unchanged) when
    // it has none.
    bool Decompose(const GCharCode& code, GCharCode& out) const;

    // Composes host-order UTF-16 units in place to NFC through the default
    // platform encoding; an empty buffer stays unchanged.
    static void Normalize(GBuffer& text);
};
