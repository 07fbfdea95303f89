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
#include <sstream>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GLocalizedString.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFLib.h"
#include "support/TestPaths.h"
#include "support/ToolTestSupport.h"

namespace fonttest {

inline const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::string kUrwType1 = "/usr/share/fonts/type1/urw-base35/";
inline const std::string kUrwOpenType = "/usr/share/fonts/opentype/urw-base35/";
inline const std::string kUrwPfb = "/usr/share/fonts/X11/Type1/";
inline const std::string kWqyMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
inline const std::string kIpaexGothic = "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf";

inline std::string NotoSubset() {
    return std::string(testpaths::SourceDir()) + "/tests/fonts/fixtures/NotoSansCJKjp-Subset.otf";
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

// The lines of integers a script printed, one vector a line.
inline std::vector<std::vector<int64_t>> NumberLines(const std::string& out) {
    std::vector<std::vector<int64_t>> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<int64_t> values;
        int64_t v = 0;
        while (fields >> v) values.push_back(v);
        lines.push_back(values);
    }
    return lines;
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

// Writes a CIDFontType 0 program with two font dicts and four CIDs (CID 2
// calls a subroutine of its font dict, CID 3 has no outline); "past" lets
// the last CIDMap entry point past the data.
inline const char* kCIDFontScript = R"(
import sys
def n(v):
    if -107 <= v <= 107: return bytes([v + 139])
    if 108 <= v <= 1131: return bytes([(v - 108) // 256 + 247, (v - 108) % 256])
    return bytes([(-v - 108) // 256 + 251, (-v - 108) % 256])
def enc(plain):
    r = 4330; out = bytearray()
    for p in b'\0\0\0\0' + plain:
        c = p ^ (r >> 8); out.append(c); r = ((c + r) * 52845 + 22719) & 0xFFFF
    return bytes(out)
glyphs = [n(0) + n(500) + b'\x0d\x0e',
          n(50) + n(600) + b'\x0d' + n(0) + n(0) + b'\x15' + n(100) + n(0) + b'\x05' + n(0) + n(100) + b'\x05\x09\x0e',
          n(50) + n(600) + b'\x0d' + n(0) + b'\x0a\x0e',
          b'']
fds = [0, 0, 1, 0]
subr = enc(n(0) + n(0) + b'\x15' + n(200) + n(0) + b'\x05' + n(0) + n(200) + b'\x05\x09\x0b')
cidmap_size = 5 * 5
subrmap_at = cidmap_size
subr_at = subrmap_at + 8
data_at = subr_at + len(subr)
body = b''; offsets = []
for g in glyphs:
    offsets.append(data_at + len(body)); body += enc(g) if g else b''
end = data_at + len(body)
if sys.argv[2] == 'past': end += 1000
cidmap = b''.join(bytes([fds[k]]) + offsets[k].to_bytes(4, 'big') for k in range(4)) + b'\0' + end.to_bytes(4, 'big')
data = cidmap + subr_at.to_bytes(4, 'big') + (subr_at + len(subr)).to_bytes(4, 'big') + subr + body
def fd(i, subrs):
    return ('%%ADOBeginFontDict\ndup %d\n14 dict begin\n/FontName /Test-CID-FD%d def\n/FontType 1 def\n'
            '/FontMatrix [0.001 0 0 0.001 0 0] def\n/PaintType 0 def\n'
            '/Private 18 dict dup begin\n/MinFeature {16 16} def\n/BlueValues [-15 0 700 715] def\n'
            '/StdHW [5%d] def\n/StdVW [8%d] def\n/ForceBold false def\n/lenIV 4 def\n'
            '/SubrMapOffset %d def\n/SDBytes 4 def\n/SubrCount %d def\nend def\ncurrentdict end\n%%ADOEndFontDict\nput\n'
            % (i, i, i, i, subrmap_at, subrs))
text = ('%!PS-Adobe-3.0 Resource-CIDFont\n%%DocumentNeededResources: ProcSet (CIDInit)\n'
        '%%IncludeResource: ProcSet (CIDInit)\n%%BeginResource: CIDFont (Test-CID)\n'
        '/CIDInit /ProcSet findresource begin\n20 dict begin\n/CIDFontName /Test-CID def\n'
        '/CIDFontVersion 1.5 def\n/CIDFontType 0 def\n'
        '/CIDSystemInfo 3 dict dup begin\n/Registry (Adobe) def\n/Ordering (Identity) def\n/Supplement 0 def\nend def\n'
        '/FontBBox [0 -10 1000 900] def\n/CIDMapOffset 0 def\n/FDBytes 1 def\n/GDBytes 4 def\n/CIDCount 4 def\n'
        '/FontInfo 3 dict dup begin\n/FullName (Test CID) def\n/Weight (Regular) def\nend def\n'
        '/FDArray 2 array\n' + fd(0, 0) + fd(1, 1) + 'def\n'
        'CIDFontName currentdict /CIDFont defineresource pop\nend\nend\n%%EndResource\n'
        '%%BeginData: ' + str(len(data) + 25) + ' Binary Bytes\n(Binary) ' + str(len(data)) + ' StartData ')
open(sys.argv[1], 'wb').write(text.encode() + data + b'\n%%EndData\n%%EndResource\n')
)";

// A CIDFontType 0 program made by kCIDFontScript (Python alone suffices).
inline bool MakeCIDFont(const std::string& folder, const std::string& path, bool past, std::string& out) {
    return RunFontTools(folder, kCIDFontScript, "'" + path + "' " + (past ? "past" : "good"), out);
}

}  // namespace fonttest
