#include "fonts/encodings/GFSimpleEncodingSetUp.h"

#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "fonts/objects/GFFont.h"

void SampleFontText(const GString& text, const GFFont& font, GBuffer& sample) {
    sample.Assign(nullptr, 0);
    if (GEncoding* unicode = GEncoding::GetUnicode()) text.ConvertTo(sample, unicode);
    const int32_t length = sample.GetLength();
    if (length >= 100) return;
    const int32_t count = font.GetGlyphCount();
    const int32_t wanted = 50 - length / 2;
    const int32_t step = wanted < count ? count / wanted : 1;
    GBuffer units;
    for (int32_t glyph = 0; glyph < count; glyph += step) {
        uint32_t value = 0;
        GCharCode code;
        if (!font.GetGlyphUnicodes(glyph, 2, value) || !code.SetUnicode(value)) continue;
        code.GetHostBytes(units);
        sample += units;
    }
}

int32_t CountEncodableCharacters(const GBuffer& sample, const GEncoding& encoding) {
    const GEncoding* unicode = GEncoding::GetUnicode();
    if (!unicode) return 0;
    int32_t count = 0;
    GBuffer unit;
    GBuffer out;
    for (int i = 0; i + 1 < sample.GetLength(); i += 2) {
        unit.Assign(sample.GetData() + i, 2);
        if (encoding.ConvertFrom(unit, unicode, out) == GEncoding::kConverted) ++count;
    }
    return count;
}
