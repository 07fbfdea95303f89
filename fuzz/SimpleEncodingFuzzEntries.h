#pragma once

// The body of the simple font encoding fuzz target, shared with the test that
// replays its seeds. Answers false when an invariant breaks.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "fonts/objects/GFLib.h"

namespace vandrelfuzz {

// DejaVuSans when it is installed, else no font.
inline const GFFont& SimpleEncodingFuzzFont() {
    static const GFFont font = [] {
        GFLib::Initialize();
        const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        return std::filesystem::exists(path) ? GFFont(GPathName(path)) : GFFont();
    }();
    return font;
}

// A Differences array as a PDF writes it: an integer sets the next code, a
// name takes the next code. Codes outside 0 to 255 name nothing.
inline void SimpleEncodingFuzzDifferences(const uint8_t* data, size_t size, GFEncodingSimple& encoding) {
    int64_t code = -1;
    size_t at = 0;
    auto space = [](uint8_t c) {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '[' || c == ']';
    };
    while (at < size) {
        while (at < size && space(data[at])) ++at;
        const size_t start = at;
        ++at;
        while (at < size && !space(data[at]) && data[at] != '/') ++at;
        if (start >= size) break;
        if (data[start] == '/') {
            if (code >= 0 && code <= 255)
                encoding.SetDifference(static_cast<uint8_t>(code),
                                       GBuffer(data + start + 1, static_cast<int>(at - start - 1)));
            if (code >= 0) ++code;
            continue;
        }
        int64_t value = 0;
        bool digits = true;
        for (size_t i = start; i < at && digits; ++i) {
            digits = data[i] >= '0' && data[i] <= '9';
            if (digits && value < 1000) value = value * 10 + (data[i] - '0');
        }
        code = digits ? value : -1;
    }
}

// The input: a base encoding name up to the first line end, a Differences
// array up to the first zero byte, then a string that is read through the
// encoding and, as UTF-16, written into it.
inline bool FuzzSimpleEncoding(const uint8_t* data, size_t size) {
    const GFFont& font = SimpleEncodingFuzzFont();
    const uint8_t* end = data + size;
    const uint8_t* line = size ? static_cast<const uint8_t*>(std::memchr(data, '\n', size)) : nullptr;
    const uint8_t* differences = line ? line + 1 : end;
    const uint8_t* zero =
        differences < end
            ? static_cast<const uint8_t*>(std::memchr(differences, 0, size_t(end - differences)))
            : nullptr;
    const uint8_t* text = zero ? zero + 1 : end;
    try {
        GRef<GFEncodingSimple> e(new GFEncodingSimple);
        e->SetBaseEncodingName(GBuffer(data, static_cast<int>((line ? line : end) - data)));
        SimpleEncodingFuzzDifferences(differences, size_t((zero ? zero : end) - differences), *e);
        if (!font.IsEmpty()) e->SetFont(font);
        const GBuffer bytes(text, static_cast<int>(end - text));

        GBuffer units;
        const int32_t read = e->ConvertTo(bytes, GEncoding::GetUnicode(), units);
        if (read != GEncoding::kConverted && read != GEncoding::kReplaced) return false;
        if (units.GetLength() < 2 * bytes.GetLength()) return false;

        for (int i = 0; i < bytes.GetLength() && i < 32; ++i) {
            const GCharCode code(static_cast<uint8_t>(bytes.GetData()[i]));
            int32_t gid = -1;
            if (e->CodeToGID(code, gid)) {
                GCharCode lowest;
                int32_t back = -1;
                if (!e->GIDToCode(gid, lowest) || !(lowest <= code) || !e->CodeToGID(lowest, back) ||
                    back != gid)
                    return false;
                GArray<GCharCode> codes;
                if (i < 4 && (!e->AppendCodesForGID(gid, codes) || codes[codes.GetCount() - 1] != lowest))
                    return false;
            }
            (void)e->GetCodeStatus(code);
            (void)e->IsWhiteSpace(code);
            (void)e->GetAdvance(code);
            GBuffer name;
            if (e->CodeToGlyphName(code, name)) {
                GCharCode named;
                e->GlyphNameToCode(name, named);
                GBuffer again;
                if (named.GetLength() > 0 && (!e->CodeToGlyphName(named, again) || again != name))
                    return false;
            }
        }

        // The bytes as UTF-16 text into the encoding, and into a second one
        // of the same font.
        GBuffer written;
        const int32_t wrote = e->ConvertFrom(bytes, GEncoding::GetUnicode(), written);
        if (wrote & ~(GEncoding::kConverted | GEncoding::kReplaced | GEncoding::kFailed)) return false;
        GRef<GFEncodingSimple> other(new GFEncodingSimple);
        other->SetBaseEncodingName(GBuffer("MacRomanEncoding"));
        if (!font.IsEmpty()) other->SetFont(font);
        // A byte without a name in the target goes by its Unicode text, which
        // may take several bytes.
        GBuffer converted;
        const int32_t moved = other->ConvertFrom(bytes, e.Get(), converted);
        if (moved == GEncoding::kConverted && converted.GetLength() < bytes.GetLength()) return false;
        GRef<GFEncoding> copy = e->Clone();
        GBuffer copied;
        if (copy->ConvertTo(bytes, GEncoding::GetUnicode(), copied) != read || copied != units) return false;
    } catch (const GMemoryException&) {
        return false;
    } catch (const GException&) {
        return true;
    }
    return true;
}

}  // namespace vandrelfuzz
