// The 35 URW Type 1 fonts converted to bare CFF with Type 2 charstrings and
// written, beside fontforge opening each file and generating a bare CFF
// (fontforge -lang=ff -c 'Open($1); Generate($2)', one process per font).
// fontforge (package fontforge-nox) is optional: without it only our side
// runs and the report says so.
//
//   bench/ratios.py --base Ours type1cff.json
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchScratch.h"
#include "FontBenchSupport.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFToCFF.h"
#include "fonts/cff/GFType1ToCFF.h"
#include "fonts/encodings/GFMemoryInStream.h"
#include "fonts/encodings/GFReport.h"

namespace {

const std::vector<std::string>& Fonts() {
    static const std::vector<std::string> fonts = fontbench::Files(fontbench::kUrwType1, ".t1");
    return fonts;
}

bool Ours() {
    if (Fonts().size() != 35) return false;
    FT_Library library;
    if (FT_Init_FreeType(&library)) return false;
    bool ok = true;
    for (const std::string& path : Fonts()) {
        FT_Face face;
        if (FT_New_Face(library, path.c_str(), 0, &face)) return false;
        {
            GFReport report;
            GFType1ToCFF converter(face);
            std::unique_ptr<GFCFFFontData> font = converter.Convert(&report, true, false);
            std::unique_ptr<GFMemoryInStream> out;
            ok = ok && font && GFCFFToCFF(font.get()).Write(out, &report);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ok;
}

bool HaveFontForge() {
    static const bool have = benchchild::RunTool({"fontforge", "-version"}).peakKb >= 0;
    return have;
}

bool FontForge() {
    const std::string folder = benchscratch::Folder("type1cff");
    for (const std::string& path : Fonts()) {
        const std::string out = folder + "/font.cff";
        if (benchchild::RunTool({"fontforge", "-lang=ff", "-c", "Open($1); Generate($2)", path, out}).peakKb <
            0)
            return false;
    }
    return true;
}

const int registered = [] {
    benchmark::RegisterBenchmark("Type1ToCFF/Ours",
                                 [](benchmark::State& state) {
                                     for (auto _ : state) {
                                         if (!Ours()) state.SkipWithError("our side failed");
                                     }
                                 })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(
        "Type1ToCFF/fontforge",
        [](benchmark::State& state) {
            for (auto _ : state) {
                if (!HaveFontForge()) {
                    state.SkipWithError("fontforge is not installed (fontforge-nox)");
                } else if (!FontForge()) {
                    state.SkipWithError("fontforge failed");
                }
            }
        })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    return 2;
}();

}  // namespace
