#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/io/GEncoding.h"
#include "support/ToolTestSupport.h"

namespace enctest {

// Host-order UTF-16 bytes of the units.
inline GBuffer U16(const std::u16string& units) { return GBuffer(units.data(), int(units.size() * 2)); }

inline std::u16string ToU16(const GBuffer& b) {
    std::u16string s(size_t(b.GetLength() / 2), u'\0');
    if (!s.empty()) std::memcpy(s.data(), b.GetData(), s.size() * 2);
    return s;
}

inline GBuffer Bytes(const std::string& bytes) { return GBuffer(bytes.data(), int(bytes.size())); }

inline std::string ToBytes(const GBuffer& b) { return std::string(b.GetData(), size_t(b.GetLength())); }

inline std::string CodeBytes(const GCharCode& c) {
    return std::string(reinterpret_cast<const char*>(c.GetData()), size_t(c.GetLength()));
}

// The glyph tables, the standard encodings and the platform encoding factory
// come from the test program's start.
class EncodingTest : public testing::Test {};

using tooltest::HavePython;
using tooltest::RunTool;

// For each byte 0-255, the value python3's codec gives it, or -1 when the
// codec has none.
inline bool PythonByteTable(const std::string& codec, std::vector<int>& table) {
    std::string out;
    std::string script =
        "import sys\n"
        "for b in range(256):\n"
        "    try: print(ord(bytes([b]).decode('" +
        codec +
        "')))\n"
        "    except UnicodeDecodeError: print(-1)\n";
    if (!RunTool("python3 -c \"" + script + "\" 2>/dev/null", out)) return false;
    table.clear();
    size_t pos = 0;
    while (pos < out.size()) {
        size_t end = out.find('\n', pos);
        if (end == std::string::npos) break;
        table.push_back(std::stoi(out.substr(pos, end - pos)));
        pos = end + 1;
    }
    return table.size() == 256;
}

}  // namespace enctest
