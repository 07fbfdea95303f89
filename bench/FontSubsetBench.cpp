// Font subsets: DejaVuSans, DroidSansFallbackFull and the 35 URW OpenType
// fonts, each subset to the glyphs of a 2,000-character text (the first
// 2,000 characters of its Unicode map), beside hb-subset (one process per
// font) and fontTools' subsetter (pyftsubset's library, one process for all
// fonts) on the same glyph sets. TrueType subsets keep the glyph indexes on
// every side (--retain-gids). Our side opens each font and reads the whole
// subset program from memory.
//
//   bench/ratios.py --base Ours fontsubset.json
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchScratch.h"
#include "FontBenchSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/io/GInStream.h"
#include "base/io/GStreamUtils.h"
#include "fonts/encodings/GFFontSubset.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFLib.h"
#include "support/SubsetEncodingStub.h"

namespace {

struct Job {
    std::string path;
    bool trueType;
    std::vector<int32_t> glyphs;
    std::string gidList;
};

const std::vector<Job>& Jobs() {
    static const std::vector<Job> jobs = [] {
        std::vector<std::string> paths{fontbench::kDejaVuSans,
                                       "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"};
        for (const std::string& p : fontbench::Files(fontbench::kUrwOpenType, ".otf")) paths.push_back(p);
        std::vector<Job> out;
        FT_Library library;
        if (FT_Init_FreeType(&library)) return out;
        for (const std::string& path : paths) {
            FT_Face face;
            if (FT_New_Face(library, path.c_str(), 0, &face)) continue;
            Job job{path, path.size() > 4 && path.substr(path.size() - 4) == ".ttf", {}, "0"};
            if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
                FT_UInt glyph = 0;
                int characters = 0;
                for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0 && characters < 2000;
                     code = FT_Get_Next_Char(face, code, &glyph), ++characters) {
                    job.glyphs.push_back(static_cast<int32_t>(glyph));
                    job.gidList.push_back(',');
                    job.gidList.append(std::to_string(glyph));
                }
            }
            FT_Done_Face(face);
            out.push_back(std::move(job));
        }
        FT_Done_FreeType(library);
        return out;
    }();
    return jobs;
}

bool Ours() {
    static const bool started = GFLib::Initialize();
    if (!started || Jobs().size() != 37) return false;
    for (const Job& job : Jobs()) {
        const GFFont font{GPathName(job.path.c_str())};
        GFFontSubset subset(font, nullptr);
        const subsettest::EncodingStub encoding(&font, GFSubsetEncoding::kSimple, 2);
        if (!subset.AddGlyphs(subsettest::TwoByteText(job.glyphs), encoding)) return false;
        GBuffer name;
        GName kind;
        std::unique_ptr<GInStream> program = subset.GetSubsetStream(name, kind);
        if (!program) return false;
        GBuffer bytes;
        GStreamUtils::ReadAll(*program, bytes);
        if (bytes.GetLength() == 0) return false;
    }
    return true;
}

bool HaveHarfBuzz() {
    static const bool have = benchchild::RunTool({"hb-subset", "--version"}).peakKb >= 0;
    return have;
}

bool HarfBuzz() {
    const std::string out = benchscratch::Folder("fontsubset") + "/hb.out";
    for (const Job& job : Jobs()) {
        std::string gids("--gids=");
        gids.append(job.gidList);
        std::string output("--output-file=");
        output.append(out);
        std::vector<std::string> args{"hb-subset", gids, output, job.path};
        if (job.trueType) args.insert(args.begin() + 1, "--retain-gids");
        if (benchchild::RunTool(args).peakKb < 0) return false;
    }
    return true;
}

const char* kFontTools = R"(
import sys
from fontTools import subset
from fontTools.ttLib import TTFont
jobs = open(sys.argv[1]).read().split('\n')
for line in jobs:
    if not line: continue
    path, retain, gids = line.split('\t')
    options = subset.Options()
    options.retain_gids = retain == '1'
    options.notdef_outline = True
    font = TTFont(path)
    s = subset.Subsetter(options)
    s.populate(gids=[int(g) for g in gids.split(',')])
    s.subset(font)
    font.save(sys.argv[2])
)";

std::string JobList() {
    const std::string file = benchscratch::Folder("fontsubset") + "/jobs.txt";
    std::ofstream out(file);
    for (const Job& job : Jobs())
        out << job.path << '\t' << (job.trueType ? 1 : 0) << '\t' << job.gidList << '\n';
    return file;
}

const int registered = [] {
    benchmark::RegisterBenchmark("FontSubset/Ours",
                                 [](benchmark::State& state) {
                                     for (auto _ : state) {
                                         if (!Ours()) state.SkipWithError("our side failed");
                                     }
                                 })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(
        "FontSubset/hb-subset",
        [](benchmark::State& state) {
            for (auto _ : state) {
                if (!HaveHarfBuzz()) {
                    state.SkipWithError("hb-subset is not installed (libharfbuzz-bin)");
                } else if (!HarfBuzz()) {
                    state.SkipWithError("hb-subset failed");
                }
            }
        })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("FontSubset/pyftsubset",
                                 [](benchmark::State& state) {
                                     const std::string jobs = JobList();
                                     const std::string out = benchscratch::Folder("fontsubset") + "/py.out";
                                     for (auto _ : state) {
                                         if (!fontbench::RunFontTools(kFontTools, {jobs, out}))
                                             state.SkipWithError("fontTools failed");
                                     }
                                 })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    return 3;
}();

}  // namespace
