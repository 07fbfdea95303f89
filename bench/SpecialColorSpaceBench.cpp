// A million tints resolved through a Separation space (with a type 2 and a
// type 4 tint transform) and a four-colorant DeviceN space (type 4) into
// DeviceCMYK, beside MuPDF's C library in-process converting the same tints
// from the same loaded spaces (pdf_load_colorspace, fz_convert_color to
// DeviceCMYK). Report: bench/ratios.py --base Ours.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "MupdfBenchSupport.h"
#include "PdfBenchSupport.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOSpecialColorSpace.h"
#include "pdf/objects/GADoc.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

constexpr int64_t kTints = 1000000;

struct Kind {
    const char* name;
    int object;
    int inputs;
};

// Objects 3 to 5 of the file.
const Kind kKinds[] = {
    {"SeparationType2", 3, 1},
    {"SeparationType4", 4, 1},
    {"DeviceNType4", 5, 4},
};

std::string Stream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// The file of the spaces, written once.
const std::string& File() {
    static const std::string path = [] {
        const std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [] /Count 0 >>",
            "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
            "/C1 [0.2 0.9 0.1 0.3] /N 1.7 >>]",
            "[/Separation /Spot /DeviceCMYK 6 0 R]",
            "[/DeviceN [/A /B /C /D] /DeviceCMYK 7 0 R]",
            Stream("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1]",
                   "{ dup 0.2 mul exch dup 0.9 mul exch dup dup mul 0.1 mul exch 0.3 mul }"),
            Stream("/FunctionType 4 /Domain [0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1]",
                   "{ dup mul 4 1 roll 1 exch sub 4 1 roll 0.8 mul 4 1 roll 0.5 mul 4 1 roll }"),
        };
        return pdfbench::WriteObjects("specialspaces.pdf", objects);
    }();
    return path;
}

// Component k of tint i, spread over [0, 1].
inline double Tint(int64_t i, int k) { return static_cast<double>((i * (104729 + 7919 * k)) % 1000) / 999.0; }

void Ours(benchmark::State& state, const Kind& kind) {
    mupdfbench::InEngine(state, File(), [&](GADoc& doc) {
        GRef<GOColorSpaceResource> made =
            GOObjectFactory::GetInstance()->GetColorSpace(doc.GetObject(kind.object));
        auto* space = dynamic_cast<GOSpecialColorSpace*>(made.Get());
        if (space == nullptr) {
            state.SkipWithError("no special space");
        } else {
            std::unique_ptr<GOColorValue> value = space->CreateDefaultValue();
            double components[4];
            double sum = 0;
            int32_t family = 0;
            for (auto _ : state) {
                for (int64_t i = 0; i < kTints; ++i) {
                    for (int k = 0; k < kind.inputs; ++k) components[k] = Tint(i, k);
                    value->SetComponents(components, kind.inputs);
                    std::unique_ptr<GOColor> resolved = space->CreateResolvedColor(*value);
                    family = resolved->GetFamily();
                    if (family != GOColorSpaceResource::kDeviceCMYK) break;
                    double c, m, y, k;
                    static_cast<const GOCMYKValue*>(resolved->GetColorValue())->GetCMYK(c, m, y, k);
                    sum += c;
                }
            }
            benchmark::DoNotOptimize(sum);
            if (family != GOColorSpaceResource::kDeviceCMYK)
                state.SkipWithError("not resolved to DeviceCMYK");
            state.SetItemsProcessed(state.iterations() * kTints);
        }
    });
}

// What MuPDF loaded, kept outside the function that catches its errors,
// whose locals a longjmp may leave clobbered.
struct Loaded {
    pdf_obj* object = nullptr;
    fz_colorspace* space = nullptr;
};

void Load(mupdfbench::Document& d, const Kind& kind, Loaded& loaded) {
    fz_context* ctx = d.ctx;
    fz_try(ctx) {
        loaded.object = pdf_new_indirect(ctx, d.doc, kind.object, 0);
        loaded.space = pdf_load_colorspace(ctx, loaded.object);
    }
    fz_catch(ctx) { loaded.space = nullptr; }
}

void MuPDF(benchmark::State& state, const Kind& kind) {
    mupdfbench::Document d(File());
    if (!d.doc) {
        state.SkipWithError("MuPDF could not open the file");
        return;
    }
    fz_context* ctx = d.ctx;
    Loaded loaded;
    Load(d, kind, loaded);
    if (!loaded.space) {
        pdf_drop_obj(ctx, loaded.object);
        state.SkipWithError("MuPDF could not load the space");
        return;
    }
    fz_colorspace* cmyk = fz_device_cmyk(ctx);
    float in[4];
    float out[4];
    double sum = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < kTints; ++i) {
            for (int k = 0; k < kind.inputs; ++k) in[k] = static_cast<float>(Tint(i, k));
            fz_convert_color(ctx, loaded.space, in, cmyk, out, nullptr, fz_default_color_params);
            sum += out[0];
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kTints);
    fz_drop_colorspace(ctx, loaded.space);
    pdf_drop_obj(ctx, loaded.object);
}

const int registered = mupdfbench::RegisterBeside("SpecialColorSpace", kKinds, Ours, MuPDF);

}  // namespace
