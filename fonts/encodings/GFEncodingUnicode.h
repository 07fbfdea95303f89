#pragma once

#include <cstdint>

#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFEncoding.h"

// A font encoding whose codes are UTF-16 units: the text is UTF-16 (host
// order), each code a two-byte big-endian unit showing the font's glyph for
// that value. For a CID-keyed font a CMap from UTF-16 codes to the CIDs of
// its collection may be attached, and the CID is then the glyph index. In
// vertical writing TrueType fonts show their vertical forms.
class GFEncodingUnicode : public GFEncoding {
public:
    explicit GFEncodingUnicode(int32_t writingMode = 0);
    GFEncodingUnicode(const GFEncodingUnicode& other);
    GFEncodingUnicode& operator=(const GFEncodingUnicode& other);
    ~GFEncodingUnicode() override;

    static const GBuffer& GetClassName();

    // As the UTF-16 encoding.
    int32_t ConvertFrom(const GBuffer& text, const GEncoding* source, GBuffer& out) const override;
    // The text is its own Unicode: a copy, status 1.
    int32_t ConvertTo(const GBuffer& text, const GEncoding* unicode, GBuffer& out) const override;
    // One code per unit of the text brought to NFC; always true.
    bool SplitCharCodes(const GBuffer& text, GArray<GCharCode>& codes) const override;
    const GBuffer& GetName() const override;
    bool IsNamed(const GBuffer& name) const override;
    void PrepareKeptText(GBuffer& text) const override;
    int32_t TextLength(const void* text) const override;

    GRef<GFEncoding> Clone() const override;
    // The units in host order.
    void AppendCodeBytes(const GCharCode& code, GBuffer& bytes) const override;
    bool CodeToGID(const GCharCode& code, int32_t& gid) const override;
    // Only a glyph whose code maps back to it.
    bool GIDToCode(int32_t gid, GCharCode& code) const override;
    int32_t GetCodeStatus(const GCharCode& code) const override;
    // <0000> <FFFF>.
    void GetCodeSpaceRanges(GArray<GCharCodeRange>& ranges) const override;
    int32_t GetWritingMode() const override { return writingMode; }
    bool CodeToUnicodeOwn(const GCharCode& code, GBuffer& unicode) const override;
    bool UnicodeToCodeOwn(uint16_t unit, GBuffer& bytes) const override;
    bool CodeToGlyphNameOwn(const GCharCode& code, GBuffer& name) const override;
    void GlyphNameToCodeOwn(const GBuffer& name, GCharCode& code) const override;
    int32_t ConvertFromSameKind(const GBuffer& text, const GFEncoding& source, GBuffer& out) const override;
    // "?", whether or not the font shows it.
    bool GetDefaultCode(GCharCode& code) const override;

    void SetWritingMode(int32_t mode) { writingMode = mode; }
    void SetCIDMap(const GFCMapCID& map) { cidMap = map; }
    void ClearCIDMap() { cidMap = GFCMapCID(); }
    bool GetCIDMap(GFCMapCID& out) const;
    bool HasCIDMap() const { return !cidMap.IsEmpty(); }

private:
    int32_t VerticalForm(int32_t gid) const;

    GFCMapCID cidMap;
    int32_t writingMode;
};
