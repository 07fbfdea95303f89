#include "base/platform/PPathText.h"

#include <cstring>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"

namespace {

// UTF-8 and ASCII texts are already in the byte form.
bool IsByteForm(const GEncoding* encoding) {
    if (encoding == GEncoding::GetUTF8() || encoding == GEncoding::GetASCII()) return true;
    static const GBuffer ascii("ASCIIEncoding");
    static const GBuffer utf8("UTF-8Encoding");
    return encoding->IsNamed(utf8) || encoding->IsNamed(ascii);
}

// The lower-cased UTF-16 units of well-formed UTF-8; false for other bytes.
bool FoldUnits(const std::string& text, GBuffer& units) {
    if (!PPathText::ToUnits(text, units)) return false;
    PPathText::LowerUnits(units);
    return true;
}

}  // namespace

bool PPathText::ToUnits(const std::string& text, GBuffer& units) {
    units = GBuffer();
    if (text.empty()) return true;
    GEncoding* utf8 = GEncoding::GetUTF8();
    GEncoding* unicode = GEncoding::GetUnicode();
    if (!utf8 || !unicode) return false;
    GBuffer bytes(text.data(), static_cast<int>(text.size()));
    if (utf8->ConvertTo(bytes, unicode, units) & GEncoding::kFailed) {
        units = GBuffer();
        return false;
    }
    return true;
}

void PPathText::LowerUnits(GBuffer& units) {
    GEncoding* unicode = GEncoding::GetUnicode();
    if (!unicode || units.GetLength() == 0) return;
    // A UTF-16 string is mapped as it is: ToUnicode has nothing to convert,
    // so nothing is normalised on the way.
    GString folded(units, unicode, false);
    folded.ToLower();
    units = folded.GetBuffer();
}

std::string PPathText::LowerASCII(const std::string& text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string PPathText::ToBytes(const GString& text) {
    const GEncoding* encoding = text.GetEncodingRef();
    const GBuffer& bytes = text.GetBuffer();
    if (!encoding || bytes.GetLength() == 0) return std::string();
    // ASCII text is a byte string whose bytes a Linux path takes as UTF-8; a
    // byte above 127 is kept rather than replaced by '@'.
    if (IsByteForm(encoding)) return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
    GEncoding* utf8 = GEncoding::GetUTF8();
    if (!utf8) return std::string();
    GBuffer out;
    text.ConvertTo(out, utf8);
    return std::string(out.GetData(), static_cast<size_t>(out.GetLength()));
}

bool PPathText::StartsWithSlash(const GString& text) {
    const GEncoding* encoding = text.GetEncodingRef();
    const GBuffer& bytes = text.GetBuffer();
    if (!encoding || bytes.GetLength() == 0) return false;
    if (IsByteForm(encoding)) return bytes.GetData()[0] == '/';
    if (encoding == GEncoding::GetUnicode()) {
        uint16_t unit = 0;
        if (bytes.GetLength() >= 2) std::memcpy(&unit, bytes.GetData(), 2);
        return unit == '/';
    }
    const std::string converted = ToBytes(text);
    return !converted.empty() && converted[0] == '/';
}

GString PPathText::FromBytes(const std::string& bytes) { return FromBytes(bytes.data(), bytes.size()); }

GString PPathText::FromBytes(const char* bytes, size_t length) {
    if (length == 0) return GString();
    GEncoding* utf8 = GEncoding::GetUTF8();
    if (!utf8) return GString(GBuffer(bytes, static_cast<int>(length)));
    return GString(bytes, static_cast<int>(length), utf8, true);
}

PPathText::Parts PPathText::Split(const std::string& text, char sep) {
    Parts parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(sep, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::string PPathText::Join(const Parts& parts, char sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += sep;
        out += parts[i];
    }
    return out;
}

void PPathText::Replace(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

void PPathText::ReplaceChar(std::string& text, char from, char to) {
    for (char& c : text) {
        if (c == from) c = to;
    }
}

int32_t PPathText::UnitsIn(const std::string& text, size_t n) {
    if (n > text.size()) n = text.size();
    int32_t units = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        units += c >= 0xF0 ? 2 : 1;        // four-byte sequences are surrogate pairs
    }
    return units;
}

bool PPathText::EqualNoCase(const std::string& a, const std::string& b) {
    if (a == b) return true;
    GBuffer ua, ub;
    const bool wellFormedA = FoldUnits(a, ua);
    const bool wellFormedB = FoldUnits(b, ub);
    if (wellFormedA != wellFormedB) return false;
    if (wellFormedA) return ua == ub;
    return LowerASCII(a) == LowerASCII(b);
}

uint32_t PPathText::HashNoCase(const std::string& text) {
    GBuffer units;
    if (FoldUnits(text, units)) return units.Hash();
    std::string lower = LowerASCII(text);
    return GBuffer(lower.data(), static_cast<int>(lower.size())).Hash();
}
