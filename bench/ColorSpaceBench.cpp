// Every colour space of the page resources of a generated 10,000-page file
// (a shared device name, a shared ICCBased space, a shared Indexed space
// and a Separation space of each page's own) made through the object
// factory, beside MuPDF's C library in-process (pdf_load_colorspace) on the
// same objects of the same file. Report: bench/ratios.py --base Ours.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "MupdfBenchSupport.h"
#include "PdfBenchSupport.h"
#include "base/core/GBuffer.h"
#include "base/io/GPathName.h"
#include "pdf/engine/GOLib.h"
#include "pdf/native/GADocNativeFactory.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

constexpr int kPages = 10000;
// Objects 1 to 6 are shared; each page's ColorSpace dictionary follows.
constexpr int kFirstDict = 7;
const char* const kNames[] = {"CS0", "CS1", "CS2", "CS3"};

const std::string& File() {
    static const std::string path = [] {
        const std::string profile(128, '\0');
        std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [] /Count 0 >>",
            "[/ICCBased 4 0 R]",
            "<< /N 3 /Alternate /DeviceRGB /Length " + std::to_string(profile.size()) + " >>\nstream\n" +
                profile + "\nendstream",
            "[/Indexed /DeviceRGB 1 <00FF00FF0000>]",
            "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 1 0] /N 1 >>",
        };
        for (int page = 0; page < kPages; ++page) {
            objects.push_back("<< /CS0 /DeviceRGB /CS1 3 0 R /CS2 5 0 R /CS3 [/Separation /Spot" +
                              std::to_string(page) + " /DeviceCMYK 6 0 R] >>");
        }
        return pdfbench::WriteObjects("colorspaces.pdf", objects);
    }();
    return path;
}

void Ours(benchmark::State& state) {
    if (!GOLib::Initialize()) {
        state.SkipWithError("no engine");
        return;
    }
    {
        int64_t made = 0;
        for (auto _ : state) {
            GADoc doc(GPathName(File().c_str()), GBuffer(), false);
            GOObjectFactory* factory = GOObjectFactory::GetInstance();
            for (int page = 0; page < kPages; ++page) {
                const GADict dict(doc.GetObject(kFirstDict + page));
                for (const char* name : kNames) {
                    GRef<GOColorSpaceResource> space = factory->GetColorSpace(dict.Get(GName(name)));
                    made += space->GetFamily() != 0;
                }
            }
            factory->ReleaseDocument(doc);
            doc.Close();
        }
        if (made != int64_t(state.iterations()) * kPages * 4) state.SkipWithError("a space was not made");
        state.SetItemsProcessed(made);
    }
    GADocNativeFactory::GetInstance()->Sweep();
    GOLib::Terminate();
}

// Kept outside the function that catches MuPDF's errors, whose locals a
// longjmp may leave clobbered.
struct Made {
    int64_t count = 0;
    bool failed = false;
};

void LoadAll(mupdfbench::Document& d, Made& made) {
    fz_context* ctx = d.ctx;
    fz_try(ctx) {
        for (int page = 0; page < kPages; ++page) {
            pdf_obj* dict = pdf_load_object(ctx, d.doc, kFirstDict + page);
            for (const char* name : kNames) {
                fz_colorspace* space = pdf_load_colorspace(ctx, pdf_dict_gets(ctx, dict, name));
                made.count += space != nullptr;
                fz_drop_colorspace(ctx, space);
            }
            pdf_drop_obj(ctx, dict);
        }
    }
    fz_catch(ctx) { made.failed = true; }
}

void MuPDF(benchmark::State& state) {
    Made made;
    for (auto _ : state) {
        mupdfbench::Document d(File());
        if (!d.doc) {
            state.SkipWithError("MuPDF could not open the file");
            return;
        }
        fz_set_warning_callback(
            d.ctx, [](void*, const char*) {}, nullptr);
        LoadAll(d, made);
    }
    if (made.failed) state.SkipWithError("MuPDF failed to load a space");
    state.SetItemsProcessed(made.count);
}

BENCHMARK(Ours)->Name("ColorSpace/PageResources/Ours")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(MuPDF)->Name("ColorSpace/PageResources/MuPDF")->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
