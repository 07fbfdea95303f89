// The 35 URW CFF tables and the CID-keyed Noto subset read and written, 20
// times, beside fontTools dumping the same tables as ttx -t CFF does and
// compiling them again from that dump.
//
//   bench/ratios.py --base Ours cfffont.json
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "FontBenchSupport.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFReader.h"
#include "fonts/cff/GFCFFToCFF.h"
#include "fonts/encodings/GFMemoryInStream.h"
#include "fonts/encodings/GFReport.h"

namespace {

constexpr int kRounds = 20;

std::string NotoSubset() {
    return std::string(VANDREL_SOURCE_DIR) + "/tests/fonts/fixtures/NotoSansCJKjp-Subset.otf";
}

std::vector<std::string> Fonts() {
    std::vector<std::string> fonts = fontbench::Files(fontbench::kUrwOpenType, ".otf");
    fonts.push_back(NotoSubset());
    return fonts;
}

const std::vector<std::string>& Tables() {
    static const std::vector<std::string> tables = [] {
        std::vector<std::string> all;
        for (const std::string& path : Fonts()) {
            const std::string table = fontbench::SfntTable(fontbench::ReadBytes(path), "CFF ");
            if (!table.empty()) all.push_back(table);
        }
        return all;
    }();
    return tables;
}

bool Ours() {
    if (Tables().size() != 36) return false;
    for (int round = 0; round < kRounds; ++round) {
        for (const std::string& table : Tables()) {
            const auto* p = reinterpret_cast<const uint8_t*>(table.data());
            GFReport report;
            GFCFFReader reader(p, p + table.size(), true, -1);
            std::unique_ptr<GFCFFFontData> font = reader.ReadFont(&report);
            if (!font) return false;
            GFCFFToCFF writer(font.get());
            std::unique_ptr<GFMemoryInStream> out;
            if (!writer.Write(out, &report)) return false;
        }
    }
    return true;
}

const char* kFontTools = R"(
import io, sys
from fontTools.ttLib import TTFont
fonts = [TTFont(path) for path in sys.argv[1:]]
assert len(fonts) == 36
for round in range(20):
    for font in fonts:
        font = TTFont(font.reader.file.name)
        dump = io.StringIO()
        font.saveXML(dump, tables=['CFF '])
        again = TTFont()
        again.setGlyphOrder(font.getGlyphOrder())
        again.importXML(io.StringIO(dump.getvalue()))
        again['CFF '].compile(again)
)";

const int registered = fontbench::Register("CFFFont", Ours, kFontTools, Fonts());

}  // namespace
