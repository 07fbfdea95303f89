#pragma once

// Font files, the fontTools oracle and the font engine's start for the font
// tests. The fonts come from Debian packages (scripts/install-deps.sh), the
// small CID-keyed font from tests/fonts/fixtures.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GLocalizedString.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFLib.h"
#include "support/ToolTestSupport.h"

namespace fonttest {

inline const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::string kUrwType1 = "/usr/share/fonts/type1/urw-base35/";
inline const std::string kUrwOpenType = "/usr/share/fonts/opentype/urw-base35/";
inline const std::string kUrwPfb = "/usr/share/fonts/X11/Type1/";
inline const std::string kWqyMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
inline const std::string kIpaexGothic = "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf";

inline std::string NotoSubset() {
    return std::string(VANDREL_SOURCE_DIR) + "/tests/fonts/fixtures/NotoSansCJKjp-Subset.otf";
}

// The 35 families of fonts-urw-base35, by file base name.
inline std::vector<std::string> UrwNames() {
    std::vector<std::string> names;
    if (!std::filesystem::is_directory(kUrwType1)) return names;
    for (const auto& item : std::filesystem::directory_iterator(kUrwType1)) {
        if (item.path().extension() == ".t1") names.push_back(item.path().stem());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A Debian font file the test needs: false (and a failure under CI) when it
// is not installed.
inline bool HaveFont(const std::string& path) {
    if (std::filesystem::exists(path)) return true;
    if (tooltest::OraclesRequired()) ADD_FAILURE() << path << " is missing (run scripts/install-deps.sh)";
    return false;
}

// A Python that imports fontTools (Debian's, which the tools' own "python3"
// on PATH may not be); empty when there is none.
inline const std::string& FontToolsPython() {
    static const std::string python = [] {
        for (const char* candidate : {"python3", "/usr/bin/python3"}) {
            std::string out;
            if (tooltest::RunTool(std::string(candidate) + " -c 'import fontTools' 2>/dev/null", out))
                return std::string(candidate);
        }
        return std::string();
    }();
    return python;
}

// Runs a Python script (written to a file of the folder) with fontTools;
// false when it fails. Without fontTools: false, and a failure under CI.
inline bool RunFontTools(const std::string& folder, const std::string& script, const std::string& args,
                         std::string& out) {
    if (FontToolsPython().empty()) {
        if (tooltest::OraclesRequired())
            ADD_FAILURE() << "fontTools is missing (run scripts/install-deps.sh)";
        return false;
    }
    const std::string file = folder + "/oracle.py";
    WriteBytes(file, script);
    return tooltest::RunTool(FontToolsPython() + " '" + file + "' " + args + " 2>&1", out);
}

// The reported code of the GFException the call throws; 0 when it throws
// none.
inline int32_t CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const GFException& e) {
        return e.GetReportedCode();
    }
    return 0;
}

// A message's English text as UTF-8.
inline std::string Text(const GLocalizedString& message) {
    const GBuffer bytes = message.GetText().ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), bytes.GetLength());
}

// The font engine started for a scope.
class GFLibScope {
public:
    GFLibScope() { GFLib::Initialize(); }
    ~GFLibScope() { GFLib::Terminate(); }
    GFLibScope(const GFLibScope&) = delete;
    GFLibScope& operator=(const GFLibScope&) = delete;
};

// Starts the font engine once for a whole test program.
class GFLibEnvironment : public testing::Environment {
public:
    void SetUp() override { GFLib::Initialize(); }
    void TearDown() override { GFLib::Terminate(); }
};

}  // namespace fonttest

#define FONTTEST_REQUIRE_FONT(path)                                          \
    do {                                                                     \
        if (!::fonttest::HaveFont(path)) GTEST_SKIP() << path << " missing"; \
    } while (0)

namespace fonttest {

// The bytes of one table of an sfnt file (read from its table directory);
// empty when the file has none.
inline std::string SfntTable(const std::string& file, const char tag[4]) {
    auto be = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | static_cast<uint8_t>(at + i < file.size() ? file[at + i] : 0);
        return v;
    };
    const uint32_t tables = be(4, 2);
    for (uint32_t i = 0; i < tables; ++i) {
        const size_t record = 12 + 16 * i;
        if (file.compare(record, 4, tag, 4) != 0) continue;
        const uint32_t offset = be(record + 8, 4), length = be(record + 12, 4);
        if (offset + static_cast<uint64_t>(length) > file.size()) return std::string();
        return file.substr(offset, length);
    }
    return std::string();
}

// The 'CFF ' tables of the 35 URW OpenType fonts, by font base name.
inline std::vector<std::pair<std::string, std::string>> UrwCFFTables() {
    std::vector<std::pair<std::string, std::string>> tables;
    for (const std::string& name : UrwNames()) {
        const std::string cff = SfntTable(ReadBytes(kUrwOpenType + name + ".otf"), "CFF ");
        if (!cff.empty()) tables.emplace_back(name, cff);
    }
    return tables;
}

}  // namespace fonttest
