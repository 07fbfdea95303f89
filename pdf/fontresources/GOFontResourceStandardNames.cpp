#include <mutex>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GHexDecode.h"
#include "fonts/encodings/GFParsedStream.h"
#include "pdf/fontresources/GOFontResource.h"

namespace {

// Each standard name, then its stand-ins.
constexpr int kMaxAlternatives = 8;
struct StandardFont {
    const char* name;
    const char* alternatives[kMaxAlternatives];
};

constexpr StandardFont kStandardFonts[] = {
    {"Times-Roman",
     {"TimesNewRoman", "TimesNewRomanPS", "TimesNewRomanPSMT", "NimbusRomanNo9L-Regular", "OrvantaSerif"}},
    {"Times-Bold",
     {"TimesNewRoman-Bold", "TimesNewRoman,Bold", "TimesNewRomanPS-Bold", "TimesNewRomanPS-BoldMT",
      "NimbusRomanNo9L-Medium", "OrvantaSerif-Bold"}},
    {"Times-Italic",
     {"TimesNewRoman,Italic", "TimesNewRoman-Italic", "TimesNewRomanPS-Italic", "TimesNewRomanPS-ItalicMT",
      "NimbusRomanNo9L-RegularItalic", "OrvantaSerif-Italic"}},
    {"Times-BoldItalic",
     {"TimesNewRoman-BoldItalic", "TimesNewRoman,BoldItalic", "TimesNewRomanPS-BoldItalic",
      "TimesNewRomanPS-BoldItalicMT", "NimbusRomanNo9L-MediumItalic", "OrvantaSerif-BoldItalic"}},
    {"Helvetica", {"Arial", "ArialMT", "NimbusSansL-Regular", "OrvantaSans"}},
    {"Helvetica-Bold",
     {"Helvetica,Bold", "Arial-Bold", "Arial,Bold", "Arial-BoldMT", "NimbusSansL-Bold", "OrvantaSans-Bold"}},
    {"Helvetica-Oblique",
     {"Helvetica-Italic", "Helvetica,Italic", "Arial-Italic", "Arial,Italic", "Arial-ItalicMT",
      "NimbusSansL-RegularItalic", "OrvantaSans-Oblique"}},
    {"Helvetica-BoldOblique",
     {"Helvetica-BoldItalic", "Helvetica,BoldItalic", "Arial-BoldItalic", "Arial,BoldItalic",
      "Arial-BoldItalicMT", "NimbusSansL-BoldItalic", "OrvantaSans-BoldOblique"}},
    {"Courier", {"CourierNew", "CourierNewPSMT", "NimbusMonoL-Regular", "OrvantaSansMono"}},
    {"Courier-Bold",
     {"Courier,Bold", "CourierNew-Bold", "CourierNew,Bold", "CourierNewPS-BoldMT", "NimbusMonoL-Bold",
      "OrvantaSansMono-Bold"}},
    {"Courier-Oblique",
     {"Courier,Italic", "CourierNew-Italic", "CourierNew,Italic", "CourierNewPS-ItalicMT",
      "NimbusMonoL-RegularOblique", "OrvantaSansMono-Oblique"}},
    {"Courier-BoldOblique",
     {"Courier,BoldItalic", "CourierNew-BoldItalic", "CourierNew,BoldItalic", "CourierNewPS-BoldItalicMT",
      "NimbusMonoL-BoldOblique", "OrvantaSansMono-BoldOblique"}},
    {"ZapfDingbats", {"ZapfDingbatsItcL", "OrvantaZapf"}},
    {"Symbol", {"StandardSymbolsL", "OrvantaSym"}},
};

// Normalised standard name to its row; built once, read by any thread.
struct StandardNames {
    GHashMap<GBuffer, const StandardFont*> rows;
};

const StandardNames& GetStandardNames() {
    static std::once_flag once;
    static StandardNames* names = nullptr;
    std::call_once(once, [] {
        static StandardNames built;
        for (const StandardFont& font : kStandardFonts) {
            GBuffer key(font.name);
            GFParsedStream::NormalizeFontName(key);
            built.rows.Set(key, &font);
        }
        names = &built;
    });
    return *names;
}

// The row of a name given as bytes; null unless they are all ASCII and name a
// standard font.
const StandardFont* FindRow(GBuffer bytes) {
    for (int i = 0; i < bytes.GetLength(); ++i) {
        if (static_cast<unsigned char>(bytes.GetData()[i]) >= 0x80) return nullptr;
    }
    GFParsedStream::NormalizeFontName(bytes);
    const StandardFont* const* row = GetStandardNames().rows.Find(bytes);
    return row ? *row : nullptr;
}

int DigitValue(char c) { return GHexPairValue('0', c); }

}  // namespace

bool GOFontResource::IsStandardFontName(const GString& name) {
    GString normal(name);
    GFParsedStream::NormalizeFontName(normal);
    GBuffer bytes;
    normal.ConvertTo(bytes, GEncoding::GetASCII());
    return GetStandardNames().rows.Find(bytes) != nullptr;
}

int32_t GOFontResource::GetStandardFontIndex(const GString& name) {
    GBuffer bytes;
    if (name.ConvertTo(bytes, GEncoding::GetASCII()) != 1) return -1;
    const StandardFont* row = FindRow(bytes);
    return row ? static_cast<int32_t>(row - kStandardFonts) : -1;
}

void GOFontResource::GetAlternativeFontNames(const GString& name, GArray<GString>& alternatives) {
    alternatives.SetSize(0);
    GBuffer bytes;
    if (name.ConvertTo(bytes, GEncoding::GetASCII()) != 1) return;
    const StandardFont* row = FindRow(bytes);
    if (!row) return;
    for (const char* alternative : row->alternatives) {
        if (!alternative) break;
        alternatives.Append(GString(alternative));
    }
}

void GOFontResource::GetAlternativeFontNames(const std::string& name,
                                             std::vector<std::string>& alternatives) {
    alternatives.clear();
    // UTF-8 converts completely to ASCII exactly when every byte is ASCII.
    if (name.size() > static_cast<size_t>(INT32_MAX)) return;
    const StandardFont* row = FindRow(GBuffer(name.data(), static_cast<int>(name.size())));
    if (!row) return;
    for (const char* alternative : row->alternatives) {
        if (!alternative) break;
        alternatives.emplace_back(alternative);
    }
}

void GOFontResource::XorHexHalves(const GBuffer& hex, GBuffer& out) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const int half = hex.GetLength() / 2;
    const char* digits = hex.GetData();
    GBuffer result;
    for (int i = 0; i < half; ++i) {
        if (!GIsHexDigit(digits[i]) || !GIsHexDigit(digits[half + i])) {
            out = GBuffer();
            return;
        }
        char c = kDigits[DigitValue(digits[i]) ^ DigitValue(digits[half + i])];
        result.Append(&c, 1);
    }
    out = std::move(result);
}

GBuffer GOFontResource::LetterFromHexPair(const GBuffer& hex) {
    if (hex.GetLength() < 2) return {};
    const char* digits = hex.GetData();
    if (!GIsHexDigit(digits[0]) || !GIsHexDigit(digits[1])) return {};
    char letter = static_cast<char>('A' + (GHexPairValue(digits[0], digits[1]) + 13) % 26);
    return GBuffer(&letter, 1);
}
