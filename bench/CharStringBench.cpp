// Charstrings of the 35 URW fonts, each job repeated 20 times:
//   CharStringDraw: every glyph of the CFF tables interpreted by a recording
//     subclass, beside fontTools drawing the same charstrings with
//     T2CharString.draw into a RecordingPen;
//   Type1ToType2: every Type 1 charstring (in CharstringType 1 CFF fonts the
//     fixture generator makes from the .t1 files, outside the timing)
//     converted to Type 2, beside fontTools drawing each T1CharString into a
//     T2CharStringPen.
//
//   bench/ratios.py --base Ours charstrings.json
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../fuzz/CharStringFuzzEntries.h"
#include "FontBenchSupport.h"
#include "fonts/cff/GFCFFCharStringToType2.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/cff/GFCFFReader.h"
#include "fonts/encodings/GFReport.h"

namespace {

constexpr int kRounds = 20;

std::unique_ptr<GFCFFFontData> Read(const std::string& cff) {
    const auto* p = reinterpret_cast<const uint8_t*>(cff.data());
    GFReport report;
    GFCFFReader reader(p, p + cff.size(), true, -1);
    return reader.ReadFont(&report);
}

const std::vector<std::string>& CFFTables() {
    static const std::vector<std::string> tables = [] {
        std::vector<std::string> all;
        for (const std::string& path : fontbench::Files(fontbench::kUrwOpenType, ".otf")) {
            const std::string table = fontbench::SfntTable(fontbench::ReadBytes(path), "CFF ");
            if (!table.empty()) all.push_back(table);
        }
        return all;
    }();
    return tables;
}

bool Draw() {
    if (CFFTables().size() != 35) return false;
    std::vector<std::unique_ptr<GFCFFFontData>> fonts;
    for (const std::string& table : CFFTables()) fonts.push_back(Read(table));
    std::vector<vandrelfuzz::CharStringRecorder::Segment> outline;
    for (int round = 0; round < kRounds; ++round) {
        for (const auto& font : fonts) {
            if (!font) return false;
            vandrelfuzz::CharStringRecorder recorder(font.get());
            const int32_t glyphs =
                static_cast<const GFCFFIndex*>(font->GetTopDictIndex().GetAt(0)->FindByOperator(17))
                    ->GetIndexCount();
            for (int32_t g = 0; g < glyphs; ++g) {
                if (!recorder.Record(g, outline)) return false;
            }
        }
    }
    return true;
}

const char* kDraw = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen
fonts = [TTFont(path) for path in sys.argv[1:]]
assert len(fonts) == 35
tops = [font['CFF '].cff.topDictIndex[0] for font in fonts]
for round in range(20):
    for top in tops:
        for name in top.charset:
            top.CharStrings[name].draw(RecordingPen())
)";

// The CharstringType 1 fonts, made once by the fixture generator's code.
const std::vector<std::string>& Type1Fonts() {
    static const std::vector<std::string> fonts = [] {
        std::vector<std::string> all;
        const std::string folder = benchscratch::Folder("charstrings");
        std::vector<std::string> args{folder};
        for (const std::string& path : fontbench::Files(fontbench::kUrwType1, ".t1"))
            args.push_back(std::filesystem::path(path).stem().string());
        const std::string script = "import runpy\nrunpy.run_path('" + std::string(VANDREL_SOURCE_DIR) +
                                   "/tests/fonts/fixtures/make_type1_cff.py', run_name='__main__')\n";
        if (!fontbench::RunFontTools(script, args)) return all;
        for (const std::string& path : fontbench::Files(folder, ".cff"))
            all.push_back(fontbench::ReadBytes(path));
        return all;
    }();
    return fonts;
}

bool Convert() {
    if (Type1Fonts().size() != 35) return false;
    for (int round = 0; round < kRounds; ++round) {
        for (const std::string& cff : Type1Fonts()) {
            std::unique_ptr<GFCFFFontData> font = Read(cff);
            if (!font) return false;
            GFCFFCharStringToType2 converter(font.get());
            if (!converter.ConvertAll(nullptr, false)) return false;
        }
    }
    return true;
}

const char* kConvert = R"(
import sys
from fontTools import t1Lib
from fontTools.pens.t2CharStringPen import T2CharStringPen
fonts = []
for path in sys.argv[1:]:
    font = t1Lib.T1Font(path); font.parse(); fonts.append(font)
assert len(fonts) == 35
for round in range(20):
    for font in fonts:
        glyphs = font.getGlyphSet()
        for name in font.font['CharStrings'].keys():
            pen = T2CharStringPen(0, glyphs)
            glyphs[name].draw(pen)
            pen.getCharString()
)";

// The Type 1 fonts are made before anything is timed.
const bool prepared = !Type1Fonts().empty();

const int registered =
    fontbench::Register("CharStringDraw", Draw, kDraw, fontbench::Files(fontbench::kUrwOpenType, ".otf")) +
    fontbench::Register("Type1ToType2", Convert, kConvert, fontbench::Files(fontbench::kUrwType1, ".t1"));

}  // namespace
