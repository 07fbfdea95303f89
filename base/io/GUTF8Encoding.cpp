#include "base/io/GUTF8Encoding.h"

#include <utf8cpp/utf8.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"

namespace {

void Clear(GBuffer& out) { out.Assign(nullptr, 0); }

}  // namespace

GUTF8Encoding::GUTF8Encoding() = default;
GUTF8Encoding::~GUTF8Encoding() = default;

bool GUTF8Encoding::IsValid(const GBuffer& text) const {
    const char* begin = text.GetData();
    const char* end = begin + text.GetLength();
    if (begin == end) return true;
    return utf8::find_invalid(begin, end) == end && std::memchr(begin, 0, size_t(end - begin)) == nullptr;
}

int32_t GUTF8Encoding::ConvertFrom(const GBuffer& text, const GEncoding* source, GBuffer& out) const {
    Clear(out);
    if (text.GetLength() == 0) return kConverted;
    const GEncoding* unicode = GetUnicode();
    if (!source || !unicode) return kFailed;
    GBuffer units;
    if (source->ConvertTo(text, unicode, units) & kFailed) return kFailed;
    return unicode->ToUTF8(units, this, out);
}

int32_t GUTF8Encoding::ConvertTo(const GBuffer& text, const GEncoding* unicode, GBuffer& out) const {
    Clear(out);
    const char* it = text.GetData();
    const char* end = it + text.GetLength();
    if (it == end) return kConverted;
    std::vector<uint16_t> units;
    units.reserve(size_t(text.GetLength()));
    try {
        while (it != end) {
            uint32_t cp = utf8::next(it, end);
            if (cp > 0xFFFF) {
                cp -= 0x10000;
                units.push_back(uint16_t(0xD800 + (cp >> 10)));
                units.push_back(uint16_t(0xDC00 + (cp & 0x3FF)));
            } else {
                units.push_back(uint16_t(cp));
            }
        }
    } catch (const utf8::exception&) {
        return kFailed;
    }
    out.Append(units.data(), int(units.size() * 2));
    for (uint16_t u : units)
        if (u == 0) return kReplaced;
    return kConverted;
}

int32_t GUTF8Encoding::ToUTF8(const GBuffer& text, const GEncoding* utf8, GBuffer& out) const {
    if (&out != &text) out.Assign(text.GetData(), text.GetLength());
    return kConverted;
}

bool GUTF8Encoding::SplitCharCodes(const GBuffer& text, GArray<GCharCode>& codes) const {
    codes.SetSize(0);
    if (text.GetLength() == 0) return true;
    const GEncoding* unicode = GetUnicode();
    if (!unicode) return false;
    std::vector<uint32_t> points;
    try {
        utf8::utf8to32(text.GetData(), text.GetData() + text.GetLength(), std::back_inserter(points));
    } catch (const utf8::exception&) {
        return false;
    }
    GCharCode character;
    GBuffer units;
    GBuffer bytes;
    for (uint32_t cp : points) {
        character.SetUnicode(cp);
        character.GetHostBytes(units);
        if (unicode->ToUTF8(units, this, bytes) != kConverted) {
            codes.SetSize(0);
            return false;
        }
        codes.Append(GCharCode(bytes));
    }
    return true;
}

bool GUTF8Encoding::GetGlyphName(const GCharCode& code, GBuffer& name) const {
    const GEncoding* unicode = GetUnicode();
    GBuffer units;
    if (unicode && ConvertTo(GBuffer(code.GetData(), code.GetLength()), unicode, units) == kConverted) {
        GCharCode value;
        value.FromSwappedBuffer(units);
        return unicode->GetGlyphName(value, name);
    }
    Clear(name);
    return false;
}

void GUTF8Encoding::GetCharCode(const GBuffer& name, GCharCode& code) const {
    const GEncoding* unicode = GetUnicode();
    GCharCode value;
    if (unicode) unicode->GetCharCode(name, value);
    code.Clear();
    // Only a single character: a ligature's several characters have no code.
    if (!value.IsValidUTF16()) return;
    GBuffer units;
    value.GetHostBytes(units);
    GBuffer bytes;
    if (unicode->ToUTF8(units, this, bytes) == kConverted) code.Assign(bytes);
}

const GBuffer& GUTF8Encoding::GetName() const {
    static const GBuffer name("UTF-8Encoding");
    return name;
}
