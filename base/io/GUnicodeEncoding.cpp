#include "base/io/GUnicodeEncoding.h"

#include <utf8cpp/utf8.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/core/GGlyphNames.h"
#include "base/io/GEncodingTables.h"
#include "base/io/GHexDecode.h"
#include "base/platform/PUnicodeNormalizer.h"

namespace {

void Clear(GBuffer& out) { out.Assign(nullptr, 0); }

std::vector<uint16_t> UnitsOf(const GBuffer& text) {
    std::vector<uint16_t> units(size_t(text.GetLength() / 2));
    if (!units.empty()) std::memcpy(units.data(), text.GetData(), units.size() * 2);
    return units;
}

// The lowest byte code of each value below 0x100 in one of the byte tables;
// 0 means no code.
struct ReverseTable {
    uint8_t codes[256] = {};
    explicit ReverseTable(const uint16_t* forward) {
        for (int code = 0; code < 256; ++code) {
            uint16_t v = forward[code];
            if (v != 0 && v < 0x100 && codes[v] == 0) codes[v] = uint8_t(code);
        }
    }
};

const ReverseTable& MacRomanReverse() {
    static const ReverseTable table(GEncodingTables::kMacRomanUnicode);
    return table;
}
const ReverseTable& WinAnsiReverse() {
    static const ReverseTable table(GEncodingTables::kWinAnsiUnicode);
    return table;
}
const ReverseTable& PDFDocReverse() {
    static const ReverseTable table(GEncodingTables::kPDFDocUnicode);
    return table;
}

int32_t FromUnitsByTable(const GBuffer& text, const uint16_t* forward, const ReverseTable& reverse,
                         bool winAnsi, GBuffer& out) {
    Clear(out);
    std::vector<uint16_t> units = UnitsOf(text);
    if (units.empty()) return GEncoding::kConverted;
    out.Reserve(int(units.size()));
    uint8_t replacement = GEncoding::GetReplacementChar();
    int32_t status = GEncoding::kConverted;
    for (uint16_t u : units) {
        uint8_t code = 0;
        if (u < 0x100) {
            code = reverse.codes[u];
        } else if (winAnsi && u == 0x2022) {
            code = 0x95;
        } else {
            for (int i = 0; i < 256; ++i) {
                if (forward[i] == u) {
                    code = uint8_t(i);
                    break;
                }
            }
        }
        if (code == 0) {
            code = replacement;
            status = GEncoding::kReplaced;
        }
        out += char(code);
    }
    return status;
}

// "uniXXXX" (exactly four digits) or "uXXXX" to "uXXXXXX"; the value must be
// a Unicode scalar value.
bool ParseHexName(const char* name, int length, GCharCode& code) {
    int prefix;
    if (length == 7 && std::strncmp(name, "uni", 3) == 0)
        prefix = 3;
    else if (length >= 5 && length <= 7 && name[0] == 'u')
        prefix = 1;
    else
        return false;
    uint32_t value = 0;
    for (int i = prefix; i < length; ++i) {
        char c = name[i];
        if (!GIsHexDigit(c)) return false;
        value = value * 16 + uint32_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return code.SetUnicode(value);
}

bool LookupOrHex(const char* name, int length, GCharCode& code) {
    if (GFindGlyphCode(GBuffer(name, length), code)) return true;
    return ParseHexName(name, length, code);
}

// Ligature names: the name without its '_' first, else each component.
bool ParseLigature(const char* name, int length, GCharCode& code) {
    if (!std::memchr(name, '_', size_t(length))) return false;
    GBuffer joined;
    for (int i = 0; i < length; ++i)
        if (name[i] != '_') joined += name[i];
    if (GFindGlyphCode(joined, code)) return true;

    GBuffer value;
    GCharCode part;
    int start = 0;
    for (int i = 0; i <= length; ++i) {
        if (i < length && name[i] != '_') continue;
        if (i == start || !LookupOrHex(name + start, i - start, part)) return false;
        value.Append(part.GetData(), part.GetLength());
        start = i + 1;
    }
    if (value.GetLength() > GCharCode::kMaxLength) return false;
    code.Assign(value);
    return true;
}

}  // namespace

GUnicodeEncoding::GUnicodeEncoding() = default;
GUnicodeEncoding::~GUnicodeEncoding() = default;

bool GUnicodeEncoding::IsValid(const GBuffer& text) const {
    GBuffer bytes;
    return ToUTF8(text, GetUTF8(), bytes) == kConverted;
}

int32_t GUnicodeEncoding::ConvertFrom(const GBuffer& text, const GEncoding* source, GBuffer& out) const {
    if (!source) {
        Clear(out);
        return kFailed;
    }
    return source->ConvertTo(text, this, out);
}

int32_t GUnicodeEncoding::ConvertTo(const GBuffer& text, const GEncoding* unicode, GBuffer& out) const {
    if (&out != &text) out.Assign(text.GetData(), text.GetLength());
    return kConverted;
}

int32_t GUnicodeEncoding::ToUTF8(const GBuffer& text, const GEncoding* utf8, GBuffer& out) const {
    Clear(out);
    std::vector<uint16_t> units = UnitsOf(text);
    if (units.empty()) return kConverted;
    std::string bytes;
    try {
        utf8::utf16to8(units.begin(), units.end(), std::back_inserter(bytes));
    } catch (const utf8::exception&) {
        return kFailed;
    }
    out.Append(bytes.data(), int(bytes.size()));
    return bytes.find('\0') != std::string::npos ? kReplaced : kConverted;
}

int32_t GUnicodeEncoding::ToMacRoman(const GBuffer& text, const GEncoding* macRoman, GBuffer& out) const {
    return FromUnitsByTable(text, GEncodingTables::kMacRomanUnicode, MacRomanReverse(), false, out);
}

int32_t GUnicodeEncoding::ToASCII(const GBuffer& text, const GEncoding* ascii, GBuffer& out) const {
    Clear(out);
    std::vector<uint16_t> units = UnitsOf(text);
    out.Reserve(int(units.size()));
    int32_t status = kConverted;
    for (uint16_t u : units) {
        if (u >= 7 && u <= 0x7F) {
            out += char(u);
        } else {
            out += char(GetReplacementChar());
            status = kReplaced;
        }
    }
    return status;
}

int32_t GUnicodeEncoding::ToWinAnsi(const GBuffer& text, const GEncoding* winAnsi, GBuffer& out) const {
    return FromUnitsByTable(text, GEncodingTables::kWinAnsiUnicode, WinAnsiReverse(), true, out);
}

int32_t GUnicodeEncoding::ToPlatform(const GBuffer& text, const GCustomEncoding* platform,
                                     GBuffer& out) const {
    if (!platform) {
        Clear(out);
        return kFailed;
    }
    return platform->FromUnicode(text, out);
}

int32_t GUnicodeEncoding::ToPDFDoc(const GBuffer& text, const GEncoding* pdfDoc, GBuffer& out) const {
    return FromUnitsByTable(text, GEncodingTables::kPDFDocUnicode, PDFDocReverse(), false, out);
}

bool GUnicodeEncoding::SplitCharCodes(const GBuffer& text, GArray<GCharCode>& codes) const {
    GBuffer bytes;
    if (ToUTF8(text, GetUTF8(), bytes) != kConverted) return false;
    codes.SetSize(0);
    std::vector<uint32_t> points;
    try {
        utf8::utf8to32(bytes.GetData(), bytes.GetData() + bytes.GetLength(), std::back_inserter(points));
    } catch (const utf8::exception&) {
        return false;
    }
    GCharCode code;
    for (uint32_t cp : points) {
        code.SetUnicode(cp);
        codes.Append(code);
    }
    return true;
}

bool GUnicodeEncoding::GetGlyphName(const GCharCode& code, GBuffer& name) const {
    GArray<GBuffer> names;
    GetGlyphNames(code, names);
    if (names.IsEmpty()) {
        Clear(name);
        return false;
    }
    name = names[0];
    return true;
}

void GUnicodeEncoding::GetCharCode(const GBuffer& name, GCharCode& code) const {
    code.Clear();
    const char* text = name.GetData();
    int length = name.GetLength();
    if (length == 0) return;
    if (GFindGlyphCode(name, code)) return;
    if (ParseHexName(text, length, code)) return;
    if (ParseLigature(text, length, code)) return;
    // A suffix after the first character: the base name alone (no hex form).
    const void* dot = length > 1 ? std::memchr(text + 1, '.', size_t(length - 1)) : nullptr;
    if (dot) {
        int baseLength = int(static_cast<const char*>(dot) - text);
        if (GFindGlyphCode(GBuffer(text, baseLength), code)) return;
        if (ParseLigature(text, baseLength, code)) return;
    }
    code.Clear();
}

const GBuffer& GUnicodeEncoding::GetName() const {
    static const GBuffer name("UnicodeEncoding");
    return name;
}

void GUnicodeEncoding::PrepareKeptText(GBuffer& text) const { Normalize(text); }

int32_t GUnicodeEncoding::TextLength(const void* text) const {
    if (!text) return 0;
    const char* p = static_cast<const char*>(text);
    int32_t units = 0;
    for (;; ++units) {
        uint16_t u;
        std::memcpy(&u, p + 2 * size_t(units), 2);
        if (u == 0) break;
    }
    return units * 2;
}

void GUnicodeEncoding::GetGlyphNames(const GCharCode& code, GArray<GBuffer>& names) const {
    names.SetSize(0);
    if (code.GetLength() != 1 && code.GetLength() != 2) return;
    GCharCode key;
    key.SetUInt16(code.GetUInt16());
    GFindGlyphNames(key, names);
}

bool GUnicodeEncoding::Decompose(const GCharCode& code, GCharCode& out) const {
    return GFindCompatibility(code, out);
}

void GUnicodeEncoding::Normalize(GBuffer& text) {
    if (text.GetLength() == 0) return;
    GPlatformEncoding* platform = GPlatformEncoding::GetDefault();
    if (platform)
        platform->Normalize(text, false);
    else
        PUnicodeNormalizer::Normalize(text, PUnicodeNormalizer::kNFC);
}
