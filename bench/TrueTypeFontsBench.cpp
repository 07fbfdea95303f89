// Every TrueType font and collection member of the test packages (60 faces
// or so) opened, with its Unicode tables, names and vertical forms built,
// beside fc-query reading the same files in one run.
//
//   bench/ratios.py --base Ours truetype.json
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FontBenchSupport.h"
#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "fonts/objects/GFFontCollection.h"
#include "fonts/objects/GFFontTrueType.h"
#include "fonts/objects/GFLib.h"

namespace {

// The .ttf and .ttc files of the font packages, sorted.
const std::vector<std::string>& Files() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> all;
        std::error_code ignored;
        for (const char* root : {"/usr/share/fonts/truetype", "/usr/share/fonts/opentype/ipaexfont-gothic",
                                 "/usr/share/wine/fonts"}) {
            for (const auto& item : std::filesystem::recursive_directory_iterator(root, ignored)) {
                const std::string extension = item.path().extension().string();
                if (extension == ".ttf" || extension == ".ttc") all.push_back(item.path().string());
            }
        }
        std::sort(all.begin(), all.end());
        return all;
    }();
    return files;
}

// Builds what a document needs of a face: its tables both ways, names and
// vertical forms.
int64_t Walk(const GFFontTrueType& font) {
    int64_t found = 0;
    uint32_t unicode = 0;
    found += font.GetGlyphUnicodes(0, 0, unicode);
    int32_t glyph = -1;
    found += font.GetGlyphIndexFromUnicode(0x41, 2, glyph);
    GArray<GString> names;
    font.GetNames(names);
    GString text;
    found += font.GetManufacturer(text) + font.GetDesigner(text) + font.GetNotice(text);
    found += font.IsSerif() + font.IsScript() + font.IsSmallCap();
    found += font.HasVerticalGlyphs(1);
    return found + names.GetCount();
}

void Ours(benchmark::State& state) {
    GFLib::Initialize();
    int64_t faces = 0;
    for (auto _ : state) {
        faces = 0;
        for (const std::string& path : Files()) {
            const GPathName name(path.c_str());
            if (path.size() > 4 && path.compare(path.size() - 4, 4, ".ttc") == 0) {
                const GFFontCollection collection(name);
                for (int32_t i = 0; i < collection.GetFaceCount(); ++i, ++faces)
                    benchmark::DoNotOptimize(Walk(GFFontTrueType(collection.GetMember(i))));
            } else {
                benchmark::DoNotOptimize(Walk(GFFontTrueType(name)));
                ++faces;
            }
        }
    }
    state.counters["faces"] = static_cast<double>(faces);
    GFLib::Terminate();
}

void FcQuery(benchmark::State& state) {
    std::vector<std::string> command{"fc-query"};
    command.insert(command.end(), Files().begin(), Files().end());
    for (auto _ : state) {
        if (benchchild::RunTool(command).peakKb < 0) state.SkipWithError("fc-query failed");
    }
}

BENCHMARK(Ours)->Name("TrueTypeFaces/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FcQuery)->Name("TrueTypeFaces/fc-query")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
