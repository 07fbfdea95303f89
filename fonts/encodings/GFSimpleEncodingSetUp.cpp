#include "fonts/encodings/GFSimpleEncodingSetUp.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/core/GHashMap.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GMacRomanEncoding.h"
#include "base/io/GUnicodeEncoding.h"
#include "base/io/GWinAnsiEncoding.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/encodings/GFToUnicodeCMap.h"
#include "fonts/objects/GFFont.h"

namespace {

constexpr const char* kBuiltIn = "BuiltInEncoding";
constexpr const char* kWinAnsi = "WinAnsiEncoding";
constexpr const char* kMacRoman = "MacRomanEncoding";
constexpr const char* kMacExpert = "MacExpertEncoding";
constexpr const char* kStandard = "StandardEncoding";
constexpr const char* kNoEncoding = "NoEncoding";

bool IsTrueType(const GFFont& font) {
    return GFStreamKind::Includes(GFStreamKind::FontTrueType(), font.GetType());
}

uint16_t UnitAt(const GBuffer& units, int i) {
    uint16_t u;
    __builtin_memcpy(&u, units.GetData() + 2 * i, 2);
    return u;
}

std::string Bytes(const GBuffer& b) { return std::string(b.GetData(), static_cast<size_t>(b.GetLength())); }

// The base a TrueType font's text is best shown with.
GBuffer ChooseTrueTypeBase(const GFFont& font, bool fontSpecific, const GString& text) {
    const int32_t symbolic = font.GetSymbolicState();
    if (fontSpecific && symbolic != 0) return kBuiltIn;
    GBuffer sample;
    SampleFontText(text, font, sample);
    GBuffer base = kWinAnsi;
    int32_t score = GWinAnsiEncoding::Get() ? CountEncodableCharacters(sample, *GWinAnsiEncoding::Get()) : 0;
    const int32_t mac =
        GMacRomanEncoding::Get() ? CountEncodableCharacters(sample, *GMacRomanEncoding::Get()) : 0;
    if (mac > score) {
        base = kMacRoman;
        score = mac;
    }
    GArray<int32_t> table;
    if (symbolic != 0 && font.GetBuiltInEncoding(table)) {
        std::set<int32_t> glyphs;
        for (int32_t gid : table)
            if (gid >= 0) glyphs.insert(gid);
        int32_t reached = 0;
        for (int i = 0; i < sample.GetLength() / 2; ++i) {
            int32_t gid = -1;
            if (font.GetGlyphIndexFromUnicode(UnitAt(sample, i), 1, gid) && glyphs.count(gid)) ++reached;
        }
        if (2 * score < reached) base = kBuiltIn;
    }
    return base;
}

// WinAnsi with Differences that give the font's glyph names codes.
void EncodeGlyphNames(const GFFont& font, const GString& text, GFEncodingSimple& encoding) {
    encoding.SetBaseEncodingName(kWinAnsi);
    std::vector<std::string> names;
    GBuffer name;
    for (int32_t gid = 0; gid < font.GetGlyphCount(); ++gid)
        if (font.GetGlyphName(gid, 2, name) && name.GetLength() > 0) names.push_back(Bytes(name));
    const std::pair<uint8_t, std::string> fixed[] = {{0, ".notdef"}, {32, "space"}};
    for (const auto& [code, fixedName] : fixed) {
        const auto found = std::find(names.begin(), names.end(), fixedName);
        if (found != names.end()) names.erase(found);
    }
    // Byte-wise, a name before the longer ones it begins.
    std::sort(names.begin(), names.end());
    constexpr size_t kFree = 254;
    if (names.size() > kFree) {
        std::set<std::string> needed;
        GBuffer units;
        const auto* unicode = dynamic_cast<const GUnicodeEncoding*>(GEncoding::GetUnicode());
        if (unicode) text.ConvertTo(units, GEncoding::GetUnicode());
        for (int i = 0; unicode && i < units.GetLength() / 2; ++i) {
            GArray<GBuffer> listed;
            unicode->GetGlyphNames(GCharCode(UnitAt(units, i)), listed);
            for (const GBuffer& n : listed) needed.insert(Bytes(n));
        }
        const GWinAnsiEncoding* winAnsi = GWinAnsiEncoding::Get();
        for (size_t i = names.size(); i-- > 0 && names.size() > kFree;) {
            GCharCode code;
            if (winAnsi)
                winAnsi->GetCharCode(GBuffer(names[i].data(), static_cast<int>(names[i].size())), code);
            if (code.GetLength() == 0 && !needed.count(names[i]))
                names.erase(names.begin() + static_cast<long>(i));
        }
    }
    if (names.empty()) return;
    bool used[256] = {};
    for (const auto& [code, fixedName] : fixed) {
        used[code] = true;
        GBuffer current;
        encoding.CodeToGlyphName(GCharCode(code), current);
        if (Bytes(current) != fixedName)
            encoding.SetDifference(code, GBuffer(fixedName.data(), static_cast<int>(fixedName.size())));
    }
    std::vector<std::string> pending;
    for (const std::string& glyph : names) {
        GCharCode code;
        encoding.GlyphNameToCode(GBuffer(glyph.data(), static_cast<int>(glyph.size())), code);
        if (code.GetLength() == 1) {
            used[code.GetSingleByte()] = true;
        } else {
            pending.push_back(glyph);
        }
    }
    int code = 255;
    for (size_t i = pending.size(); i-- > 0;) {
        while (code >= 0 && used[code]) --code;
        if (code < 0) break;
        used[code] = true;
        encoding.SetDifference(static_cast<uint8_t>(code),
                               GBuffer(pending[i].data(), static_cast<int>(pending[i].size())));
    }
}

// The ToUnicode map, when a code's text does not follow from its name.
void AddToUnicodeWhereNeeded(GFEncodingSimple& encoding) {
    const GEncoding* unicode = GEncoding::GetUnicode();
    if (!unicode) return;
    for (int code = 0; code < 256; ++code) {
        GBuffer name;
        encoding.CodeToGlyphName(GCharCode(static_cast<uint8_t>(code)), name);
        GCharCode value;
        if (name.GetLength() > 0) unicode->GetCharCode(name, value);
        if (value.GetLength() > 0) continue;
        const uint8_t byte = static_cast<uint8_t>(code);
        GBuffer units;
        if (encoding.ConvertTo(GBuffer(&byte, 1), unicode, units) == GEncoding::kConverted &&
            units.GetLength() > 0) {
            CreateToUnicodeCMap(encoding);
            return;
        }
    }
}

void SetUp(const GBuffer& fontName, bool isTrueType, bool symbolicOnly, bool symbolic, bool nonsymbolic,
           bool embedded, const GBuffer& baseName, const GHashMap<int32_t, GBuffer>& differences,
           const GFCMapUnicode& toUnicode, GFEncodingSimple& encoding) {
    encoding.Reset();
    differences.ForEach([&](const int32_t& code, const GBuffer& name) {
        if (code >= 0 && code <= 255) encoding.SetDifference(static_cast<uint8_t>(code), name);
    });
    if (!toUnicode.IsEmpty()) encoding.SetUnicodeMap(toUnicode);
    const bool hasDifferences = encoding.HasDifferences();
    if (!isTrueType) {
        GBuffer base = baseName;
        if (base.GetLength() == 0)
            base = symbolic ? kBuiltIn : kStandard;
        else if (base != kWinAnsi && base != kMacRoman && base != kMacExpert)
            base = kBuiltIn;
        encoding.SetBaseEncodingName(base);
        return;
    }
    GRef<GFEncodingSimple> glyphEncoding;
    if (nonsymbolic || baseName.GetLength() > 0 || hasDifferences) {
        if (symbolic) {
            glyphEncoding = GRef<GFEncodingSimple>(new GFEncodingSimple());
            GBuffer base = kWinAnsi, glyphBase = kWinAnsi;
            if (baseName == kMacRoman || baseName == kWinAnsi) {
                base = baseName;
            } else if (baseName.GetLength() == 0 || baseName == kMacExpert || hasDifferences) {
            } else {
                base = glyphBase = kBuiltIn;
            }
            if (symbolicOnly) glyphBase = kBuiltIn;
            encoding.SetBaseEncodingName(base);
            glyphEncoding->SetBaseEncodingName(glyphBase);
            if (glyphBase != base || hasDifferences)
                encoding.SetGlyphEncoding(glyphEncoding);
            else
                glyphEncoding = nullptr;
        } else {
            GBuffer base = baseName;
            if (base.GetLength() == 0)
                base = kStandard;
            else if (base == kMacExpert)
                base = kNoEncoding;
            else if (base != kMacRoman && base != kWinAnsi)
                base = kStandard;
            encoding.SetBaseEncodingName(base);
        }
    } else {
        encoding.SetBaseEncodingName(kBuiltIn);
    }
    const GBuffer& decisive =
        glyphEncoding ? glyphEncoding->GetBaseEncodingName() : encoding.GetBaseEncodingName();
    int32_t mode = 2;
    if (decisive != kBuiltIn) mode = !embedded ? 0 : fontName == GBuffer("Symbol") ? (symbolic ? 0 : 1) : 2;
    encoding.SetGlyphLookupMode(mode);
    if (glyphEncoding) glyphEncoding->SetGlyphLookupMode(mode);
}

}  // namespace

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

void SetUpSimpleEncodingForFont(const GFFont& font, bool fontSpecific, const GString& text,
                                GFEncodingSimple& encoding) {
    encoding.Reset();
    encoding.SetFont(font);
    if (IsTrueType(font))
        encoding.SetBaseEncodingName(ChooseTrueTypeBase(font, fontSpecific, text));
    else
        EncodeGlyphNames(font, text, encoding);
    AddToUnicodeWhereNeeded(encoding);
}

void SetUpSimpleEncoding(const GFFont& font, bool symbolic, bool nonsymbolic, bool embedded,
                         const GBuffer& baseName, const GHashMap<int32_t, GBuffer>& differences,
                         const GFCMapUnicode& toUnicode, GFEncodingSimple& encoding) {
    const GBuffer name = font.GetPostScriptName().ToBuffer(GEncoding::GetUTF8());
    SetUp(name, IsTrueType(font), font.GetSymbolicState() == 2, symbolic, nonsymbolic, embedded, baseName,
          differences, toUnicode, encoding);
    encoding.SetFont(font);
}

void SetUpSimpleEncodingByName(const GBuffer& fontName, bool isTrueType, bool symbolic, bool nonsymbolic,
                               bool embedded, const GBuffer& baseName,
                               const GHashMap<int32_t, GBuffer>& differences, const GFCMapUnicode& toUnicode,
                               GFEncodingSimple& encoding) {
    SetUp(fontName, isTrueType, false, symbolic, nonsymbolic, embedded, baseName, differences, toUnicode,
          encoding);
}
