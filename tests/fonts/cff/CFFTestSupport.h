#pragma once

// Hand-made CFF bytes for the CFF tests: INDEXes from items, DICT operands
// of fixed width, whole programs from their parts.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "../../../fuzz/CharStringFuzzEntries.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "fonts/encodings/GFReport.h"
#include "support/FontTestSupport.h"

namespace cfftest {

inline std::string B(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

inline std::string Be(uint32_t v, int n) {
    std::string s;
    for (int i = n - 1; i >= 0; --i) s += static_cast<char>(v >> (8 * i));
    return s;
}

// An INDEX of the items with offSize 1 (2 when the data needs it).
inline std::string Index(const std::vector<std::string>& items) {
    if (items.empty()) return std::string("\0\0", 2);
    size_t total = 1;
    for (const std::string& item : items) total += item.size();
    const int offSize = total < 256 ? 1 : total < 65536 ? 2 : 3;
    std::string s = Be(static_cast<uint32_t>(items.size()), 2) + static_cast<char>(offSize);
    size_t offset = 1;
    s += Be(1, offSize);
    for (const std::string& item : items) {
        offset += item.size();
        s += Be(static_cast<uint32_t>(offset), offSize);
    }
    for (const std::string& item : items) s += item;
    return s;
}

// A 5-byte DICT integer.
inline std::string I5(int32_t v) { return "\x1d" + Be(static_cast<uint32_t>(v), 4); }
// The one-byte DICT integer of -107 to 107.
inline std::string I1(int v) { return std::string(1, static_cast<char>(v + 139)); }

inline std::string Header(int major = 1, int minor = 0, int hdrSize = 4) {
    std::string s = B({major, minor, hdrSize, 4});
    while (static_cast<int>(s.size()) < hdrSize) s += '\0';
    return s;
}

// The texts of a report's errors, then its warnings.
inline std::vector<std::string> Errors(const GFReport& report) {
    std::vector<std::string> texts;
    for (const GLocalizedString& m : report.GetErrors()) texts.push_back(fonttest::Text(m));
    return texts;
}
inline std::vector<std::string> Warnings(const GFReport& report) {
    std::vector<std::string> texts;
    for (const GLocalizedString& m : report.GetWarnings()) texts.push_back(fonttest::Text(m));
    return texts;
}

// The bytes as hexadecimal pairs separated by blanks.
inline std::string Hex(const GBuffer& b) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (int32_t i = 0; i < b.GetLength(); ++i) {
        const uint8_t c = static_cast<uint8_t>(b.GetData()[i]);
        if (i) s += ' ';
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

// A Type 2 charstring number and operator (12 n as 3072 + n).
inline std::string T2Num(int v) {
    if (v >= -107 && v <= 107) return B({v + 139});
    if (v >= 108 && v <= 1131) return B({(v - 108) / 256 + 247, (v - 108) % 256});
    if (v <= -108 && v >= -1131) return B({(-v - 108) / 256 + 251, (-v - 108) % 256});
    return B({28, (v >> 8) & 255, v & 255});
}
inline std::string T2Op(int code) { return code >= 3072 ? B({12, code - 3072}) : B({code}); }
inline std::string T2(std::initializer_list<int> numbers, int op) {
    std::string s;
    for (int v : numbers) s += T2Num(v);
    return s + T2Op(op);
}

// Fonts that other readers open and draw though they bend the format's
// rules, each glyph of which a subset must keep.

// Twelve name-keyed glyphs, most of them with lines or curves that have no
// operands (glyph 9 through a subroutine); glyphs 10 and 11 are plain.
inline vandrelfuzz::CharStringFont ArgumentlessPathFont() {
    const std::string endchar = T2Op(14);
    vandrelfuzz::CharStringFont f;
    f.localSubrs = {T2Op(6) + T2Op(11)};
    f.charset = B({2, 0, 1, 0, 10});
    f.glyphs = {
        endchar,
        T2({500, 100, 100}, 21) + T2({200, 300, -200}, 6) + T2Op(6) + endchar,
        T2({50, 50}, 21) + T2({100}, 7) + T2Op(7) + T2({100}, 6) + endchar,
        T2({10, 10}, 21) + T2({50, 50, 50, 50}, 26) + T2Op(26) + endchar,
        T2({10, 10}, 21) + T2({50, 50, 50, 50}, 27) + T2Op(27) + T2({-60}, 7) + endchar,
        T2({0, 0}, 21) + T2({100, 0, 0, 100}, 5) + T2Op(5) + endchar,
        T2({0, 0}, 21) + T2({10, 20, 30, 40, 50, 60}, 8) + T2Op(8) + T2({-20}, 6) + endchar,
        T2({0, 0}, 21) + T2Op(30) + T2Op(31) + T2({100, 100}, 5) + endchar,
        T2({0, 0}, 21) + T2({100, 0, 0, 100}, 5) + T2Op(6) + T2Op(7) + T2Op(5) + T2Op(8) + T2Op(27) + endchar,
        T2({100, 100}, 21) + T2({50}, 6) + T2({-107}, 10) + T2({50}, 7) + endchar,
        T2({600, 0, 0}, 21) + T2({100, 0, -50, 100}, 5) + endchar,
        T2({20, 20}, 21) + T2({0, 40, 40, 40, 40, 0}, 8) + T2({-80}, 6) + endchar,
    };
    return f;
}

// A CID-keyed font of 20 glyphs over 19 font DICTs, 18 of them without
// operators; glyph g uses font DICT g % 19, and font DICT 0 has a Private
// DICT with one subroutine, which glyph 19 calls.
inline vandrelfuzz::CharStringFont EmptyFontDictFont() {
    vandrelfuzz::CharStringFont f;
    f.fontDictSubrs = {{T2Op(11)}};
    f.emptyFontDicts = 18;
    f.fdSelect = B({0});
    for (int g = 0; g < 20; ++g) {
        std::string glyph = T2({10 * g, 10 * g}, 21) + T2({100, 100, -100}, 6);
        if (g == 19) glyph += T2({-107}, 10);
        f.glyphs.push_back(glyph + T2Op(14));
        f.fdSelect += static_cast<char>(g % 19);
    }
    f.charset = B({2, 0, 1, 0, 18});
    return f;
}

// A CID-keyed font of .notdef alone whose charset is its format byte.
inline vandrelfuzz::CharStringFont NotdefOnlyFont() {
    vandrelfuzz::CharStringFont f;
    f.fontDictSubrs = {{}};
    f.fdSelect = B({0, 0});
    f.glyphs = {T2({0, 0}, 21) + T2({500, 700, -500}, 6) + T2Op(14)};
    f.charset = B({0});
    return f;
}

inline const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace cfftest
