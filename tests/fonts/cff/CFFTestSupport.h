#pragma once

// Hand-made CFF bytes for the CFF tests: INDEXes from items, DICT operands
// of fixed width, whole programs from their parts.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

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

inline const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace cfftest
