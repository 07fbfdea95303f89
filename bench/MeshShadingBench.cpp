// Loading and bounding mesh shadings, a free-form mesh of 100,000
// triangles and a Coons patch mesh of 10,000 patches (uncompressed
// streams), each loaded afresh 100 times: ours through a new shading
// resource over the object and its GetBBox, beside MuPDF's C library
// in-process (pdf_load_shading, fz_bound_shade, with the shading taken out
// of its store each time) on the same objects of the same file. Report:
// bench/ratios.py --base Ours.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../fuzz/MeshShadingFuzzEntries.h"
#include "MupdfBenchSupport.h"
#include "PdfBenchSupport.h"
#include "base/core/GRect.h"
#include "pdf/color/GOShadingResource.h"
#include "pdf/objects/GADoc.h"

namespace {

constexpr int kLoads = 100;

struct Kind {
    const char* name;
    int object;
};

// Objects 3 and 4 of the file.
const Kind kKinds[] = {{"Triangles100k", 3}, {"Patches10k", 4}};

GOMeshLayout Layout(int32_t type) {
    GOMeshLayout layout;
    layout.shadingType = type;
    layout.bitsPerCoordinate = 16;
    layout.bitsPerComponent = 8;
    layout.bitsPerFlag = 8;
    layout.values = 3;
    layout.decode = {0, 1000, 0, 1000, 0, 1, 0, 1, 0, 1};
    return layout;
}

std::string Stream(const GOMeshLayout& layout, const std::string& data) {
    return "<< /ShadingType " + std::to_string(layout.shadingType) +
           " /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 /BitsPerFlag 8 "
           "/Decode [0 1000 0 1000 0 1 0 1 0 1] /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// The file of the two meshes, written once.
const std::string& File() {
    static const std::string path = [] {
        // A strip: three vertices of flag 0, then each vertex of flag 1
        // makes a triangle with the last two.
        const GOMeshLayout triangles = Layout(4);
        vandrelfuzz::MeshBits strip;
        for (int k = 0; k < 100002; ++k) {
            const double x = (k / 2) % 1000;
            const double y = (k % 2) + 2 * ((k / 2000) % 499);
            const std::vector<double> color = {(k % 7) / 6.0, (k % 11) / 10.0, (k % 13) / 12.0};
            vandrelfuzz::PutVertex(strip, triangles, k < 3 ? 0 : 1, x, y, color);
        }
        const GOMeshLayout patches = Layout(6);
        vandrelfuzz::MeshBits grid;
        for (int k = 0; k < 10000; ++k) {
            const double x = (k % 100) * 10;
            const double y = (k / 100) * 10;
            const std::vector<std::vector<double>> corners = {
                {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {(k % 5) / 4.0, 1, 0}};
            vandrelfuzz::PutPatch(grid, patches, 0, vandrelfuzz::RectanglePatch(x, y, x + 10, y + 10, false),
                                  corners);
        }
        const std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [] /Count 0 >>",
            Stream(triangles, strip.bytes),
            Stream(patches, grid.bytes),
        };
        return pdfbench::WriteObjects("meshes.pdf", objects);
    }();
    return path;
}

void Ours(benchmark::State& state, const Kind& kind) {
    mupdfbench::InEngine(state, File(), [&](GADoc& doc) {
        const GAObject object = doc.GetObject(kind.object);
        double sum = 0;
        for (auto _ : state) {
            for (int i = 0; i < kLoads; ++i) {
                // A resource of its own each time, not the factory's kept one.
                GRef<GOShadingResource> shading = GMakeRef<GOShadingResource>(object);
                const GRect box = shading->GetBBox();
                sum += box.x1 - box.x0;
            }
        }
        benchmark::DoNotOptimize(sum);
        if (sum != 1000.0 * kLoads * static_cast<double>(state.iterations()))
            state.SkipWithError("wrong bounds");
        state.SetItemsProcessed(state.iterations() * kLoads);
    });
}

// What MuPDF loaded, kept outside the functions that catch its errors,
// whose locals a longjmp may leave clobbered.
struct Loaded {
    pdf_obj* object = nullptr;
    fz_rect box = fz_empty_rect;
    bool failed = false;
};

// A reference to the shading, through which MuPDF reads the stream's data.
void Refer(mupdfbench::Document& d, const Kind& kind, Loaded& loaded) {
    fz_context* ctx = d.ctx;
    fz_try(ctx) { loaded.object = pdf_new_indirect(ctx, d.doc, kind.object, 0); }
    fz_catch(ctx) { loaded.failed = true; }
}

void LoadAndBound(mupdfbench::Document& d, Loaded& loaded) {
    fz_context* ctx = d.ctx;
    fz_try(ctx) {
        fz_shade* shade = pdf_load_shading(ctx, d.doc, loaded.object);
        loaded.box = fz_bound_shade(ctx, shade, fz_identity);
        fz_drop_shade(ctx, shade);
        // Out of the store, so that the next load reads it again.
        pdf_remove_item(ctx, fz_drop_shade_imp, loaded.object);
    }
    fz_catch(ctx) { loaded.failed = true; }
}

void MuPDF(benchmark::State& state, const Kind& kind) {
    mupdfbench::Document d(File());
    if (!d.doc) {
        state.SkipWithError("MuPDF could not open the file");
        return;
    }
    Loaded loaded;
    Refer(d, kind, loaded);
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kLoads; ++i) {
            LoadAndBound(d, loaded);
            sum += loaded.box.x1 - loaded.box.x0;
        }
    }
    benchmark::DoNotOptimize(sum);
    if (loaded.failed || sum != 1000.0 * kLoads * static_cast<double>(state.iterations()))
        state.SkipWithError("MuPDF could not load or bound the shading");
    state.SetItemsProcessed(state.iterations() * kLoads);
    pdf_drop_obj(d.ctx, loaded.object);
}

const int registered = mupdfbench::RegisterBeside("MeshShading", kKinds, Ours, MuPDF);

}  // namespace
