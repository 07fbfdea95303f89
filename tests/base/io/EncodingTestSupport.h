#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/core/GGlyphNames.h"
#include "base/io/GEncoding.h"
#include "base/platform/PMacPlatformEncoding.h"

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

// Makes the glyph tables, the standard encodings and the platform encoding
// factory when the test program's start has not, and undoes only that.
class EncodingEnvironment {
public:
    static void SetUp() {
        if (!GGlyphTables::glyphNameToCode) {
            GBuildGlyphTables();
            builtGlyphs = true;
        }
        if (!PMacPlatformEncodingFactory::Get()) {
            PMacPlatformEncodingFactory::Set(new PMacPlatformEncodingFactory());
            madeFactory = true;
        }
        if (!GEncoding::GetUnicode()) {
            GEncoding::InstallStandardEncodings();
            installed = true;
        }
    }
    static void TearDown() {
        if (installed) GEncoding::ReleaseStandardEncodings();
        if (madeFactory) PMacPlatformEncodingFactory::Set(nullptr);
        if (builtGlyphs) GFreeGlyphTables();
        installed = madeFactory = builtGlyphs = false;
    }

private:
    static inline bool builtGlyphs = false;
    static inline bool madeFactory = false;
    static inline bool installed = false;
};

class EncodingTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EncodingEnvironment::SetUp(); }
    static void TearDownTestSuite() { EncodingEnvironment::TearDown(); }
};

// Output of a shell command, or false when it could not run or failed.
inline bool RunTool(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    return pclose(pipe) == 0;
}

inline bool HavePython() {
    std::string out;
    return RunTool("python3 -c 'print(1)' 2>/dev/null", out) && out == "1\n";
}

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
