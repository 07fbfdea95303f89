// One million colour lookups on function-based, axial and radial shadings,
// at the pixel centres of a 1,000 x 1,000 grid over each (GetColorAt of the
// object factory's shading resource, loaded in the run), beside MuPDF's C
// library in-process loading the same shading of the same file and painting
// it into a 1,000 x 1,000 RGB pixmap (pdf_load_shading, fz_paint_shade).
// Report: bench/ratios.py --base Ours.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "MupdfBenchSupport.h"
#include "PdfBenchSupport.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOShadingResource.h"
#include "pdf/objects/GADoc.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

constexpr int kSide = 1000;

struct Kind {
    const char* name;
    int object;
};

// Objects 3 to 5 of the file.
const Kind kKinds[] = {{"FunctionBased", 3}, {"Axial", 4}, {"Radial", 5}};

// A 16 x 16 RGB table over the unit square.
std::string Table() {
    std::string bytes;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            bytes.push_back(static_cast<char>(x * 17));
            bytes.push_back(static_cast<char>(y * 17));
            bytes.push_back(static_cast<char>((x * y * 7) & 0xFF));
        }
    return "<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [16 16] /BitsPerSample 8 "
           "/Length " +
           std::to_string(bytes.size()) + " >>\nstream\n" + bytes + "\nendstream";
}

// The file of the shadings, written once.
const std::string& File() {
    static const std::string path = [] {
        const std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [] /Count 0 >>",
            "<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [1000 0 0 1000 0 0] "
            "/Function 6 0 R >>",
            "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [100 50 900 950] /Extend [true true] /Function "
            "<< /FunctionType 2 /Domain [0 1] /C0 [0 0.2 0.4] /C1 [1 0.6 0.1] /N 1.7 >> >>",
            "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [400 450 40 520 500 700] /Extend [true true] "
            "/Function << /FunctionType 3 /Domain [0 1] /Bounds [0.4] /Encode [0 1 0 1] /Functions ["
            "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 0.5 1] /N 1 >> "
            "<< /FunctionType 2 /Domain [0 1] /C0 [0 0.5 1] /C1 [0.3 0 0.2] /N 1 >>] >> >>",
            Table(),
        };
        return pdfbench::WriteObjects("shadings.pdf", objects);
    }();
    return path;
}

void Ours(benchmark::State& state, const Kind& kind) {
    mupdfbench::InEngine(state, File(), [&](GADoc& doc) {
        GOColorNValue colour;
        double sum = 0;
        int64_t painted = 0;
        for (auto _ : state) {
            GRef<GOShadingResource> shading =
                GOObjectFactory::GetInstance()->GetShading(doc.GetObject(kind.object));
            for (int row = 0; row < kSide; ++row) {
                for (int column = 0; column < kSide; ++column) {
                    if (!shading->GetColorAt({column + 0.5, row + 0.5}, colour, false)) continue;
                    sum += colour.GetArray()[0];
                    ++painted;
                }
            }
        }
        benchmark::DoNotOptimize(sum);
        if (painted != int64_t{kSide} * kSide || colour.GetComponentCount() != 3)
            state.SkipWithError("not every point painted in three components");
        state.SetItemsProcessed(state.iterations() * kSide * kSide);
    });
}

// What MuPDF loaded, kept outside the function that catches its errors,
// whose locals a longjmp may leave clobbered.
struct Painted {
    pdf_obj* object = nullptr;
    fz_shade* shade = nullptr;
    fz_pixmap* pixmap = nullptr;
    bool failed = false;
};

void Paint(mupdfbench::Document& d, const Kind& kind, Painted& painted) {
    fz_context* ctx = d.ctx;
    fz_try(ctx) {
        painted.object = pdf_load_object(ctx, d.doc, kind.object);
        painted.shade = pdf_load_shading(ctx, d.doc, painted.object);
        painted.pixmap = fz_new_pixmap(ctx, fz_device_rgb(ctx), kSide, kSide, nullptr, 0);
        fz_clear_pixmap_with_value(ctx, painted.pixmap, 0xFF);
        fz_paint_shade(ctx, painted.shade, nullptr, fz_identity, painted.pixmap, fz_default_color_params,
                       fz_irect{0, 0, kSide, kSide}, nullptr, nullptr);
    }
    fz_catch(ctx) { painted.failed = true; }
}

void MuPDF(benchmark::State& state, const Kind& kind) {
    mupdfbench::Document d(File());
    if (!d.doc) {
        state.SkipWithError("MuPDF could not open the file");
        return;
    }
    fz_context* ctx = d.ctx;
    int64_t sum = 0;
    bool failed = false;
    for (auto _ : state) {
        Painted painted;
        Paint(d, kind, painted);
        failed = failed || painted.failed;
        if (painted.pixmap) {
            sum += fz_pixmap_samples(ctx, painted.pixmap)[3 * (kSide * kSide / 2 + kSide / 2)];
            fz_drop_pixmap(ctx, painted.pixmap);
        }
        if (painted.shade) fz_drop_shade(ctx, painted.shade);
        pdf_drop_obj(ctx, painted.object);
    }
    benchmark::DoNotOptimize(sum);
    if (failed) state.SkipWithError("MuPDF could not paint the shading");
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

const int registered = mupdfbench::RegisterBeside("Shading", kKinds, Ours, MuPDF);

}  // namespace
