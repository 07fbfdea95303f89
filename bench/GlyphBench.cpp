// Every glyph of DejaVu Sans and the 35 URW Type 1 fonts loaded with its
// outline and bounds through the font handle, beside a plain FreeType loop
// of FT_Load_Glyph, FT_Outline_Decompose and FT_Outline_Get_BBox over the
// same glyphs at the same size and load flags.
//
//   bench/ratios.py --base Ours glyphs.json
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <string>
#include <vector>

#include "FontBenchSupport.h"
#include "base/io/GPathName.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFLib.h"

namespace {

const std::vector<std::string>& Fonts() {
    static const std::vector<std::string> fonts = [] {
        std::vector<std::string> all{fontbench::kDejaVuSans};
        for (const std::string& path : fontbench::Files(fontbench::kUrwType1, ".t1")) all.push_back(path);
        return all;
    }();
    return fonts;
}

void Ours(benchmark::State& state) {
    GFLib::Initialize();
    if (Fonts().size() != 36) state.SkipWithError("fonts missing");
    int64_t glyphs = 0;
    for (auto _ : state) {
        for (const std::string& path : Fonts()) {
            GFFont font{GPathName(path.c_str())};
            for (int32_t g = 0; g < font.GetGlyphCount(); ++g) {
                const GFGlyph glyph = font.GetGlyph(g);
                benchmark::DoNotOptimize(glyph.GetBounds());
                ++glyphs;
            }
        }
    }
    state.counters["glyphs"] = static_cast<double>(glyphs);
    GFLib::Terminate();
}

int Move(const FT_Vector* to, void* user) {
    *static_cast<long*>(user) += to->x;
    return 0;
}
int Conic(const FT_Vector*, const FT_Vector* to, void* user) { return Move(to, user); }
int Cubic(const FT_Vector*, const FT_Vector*, const FT_Vector* to, void* user) { return Move(to, user); }

void FreeType(benchmark::State& state) {
    FT_Library library;
    FT_Init_FreeType(&library);
    const FT_Outline_Funcs funcs{Move, Move, Conic, Cubic, 0, 0};
    int64_t glyphs = 0;
    for (auto _ : state) {
        for (const std::string& path : Fonts()) {
            FT_Face face;
            if (FT_New_Face(library, path.c_str(), 0, &face)) {
                state.SkipWithError("FT_New_Face failed");
                break;
            }
            const FT_UInt pixels = face->units_per_EM < 1000 ? face->units_per_EM : 1000;
            const bool scaled =
                (face->face_flags & FT_FACE_FLAG_HINTER) && FT_Set_Pixel_Sizes(face, pixels, pixels) == 0;
            for (FT_Long g = 0; g < face->num_glyphs; ++g) {
                const FT_Int32 flags =
                    scaled ? FT_LOAD_PEDANTIC | FT_LOAD_NO_BITMAP : FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP;
                if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), flags)) continue;
                long sum = 0;
                FT_Outline_Decompose(&face->glyph->outline, &funcs, &sum);
                FT_BBox box;
                FT_Outline_Get_BBox(&face->glyph->outline, &box);
                benchmark::DoNotOptimize(box);
                benchmark::DoNotOptimize(sum);
                ++glyphs;
            }
            FT_Done_Face(face);
        }
    }
    state.counters["glyphs"] = static_cast<double>(glyphs);
    FT_Done_FreeType(library);
}

BENCHMARK(Ours)->Name("Glyphs/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FreeType)->Name("Glyphs/FreeType")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
