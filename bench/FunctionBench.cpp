// Ten million evaluations of each kind of PDF function (exponential,
// stitching, sampled over two inputs at Order 1 and 3, calculator) through
// the object factory's functions, beside MuPDF's C library in-process
// (pdf_load_function, pdf_eval_function) on the same objects of the same
// file. Report: bench/ratios.py --base Ours.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "MupdfBenchSupport.h"
#include "PdfBenchSupport.h"
#include "pdf/color/GOFunction.h"
#include "pdf/objects/GADoc.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

constexpr int64_t kEvaluations = 10000000;

struct Kind {
    const char* name;
    int object;
    int inputs;
    int outputs;
};

// Objects 3 to 7 of the file.
const Kind kKinds[] = {
    {"Type2", 3, 1, 3},         {"Type3", 4, 1, 3}, {"SampledOrder1", 5, 2, 3},
    {"SampledOrder3", 6, 2, 3}, {"Type4", 7, 1, 2},
};

std::string Table(int order) {
    std::string bytes;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            bytes.push_back(static_cast<char>(x * 17));
            bytes.push_back(static_cast<char>(y * 17));
            bytes.push_back(static_cast<char>((x * y * 7 + order) & 0xFF));
        }
    return "<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [16 16] /BitsPerSample 8 "
           "/Order " +
           std::to_string(order) + " /Length " + std::to_string(bytes.size()) + " >>\nstream\n" + bytes +
           "\nendstream";
}

// The file of the functions, written once.
const std::string& File() {
    static const std::string path = [] {
        const std::string program = "{ dup 0.5 mul exch dup mul dup 0.3 gt { 1 exch sub } if }";
        const std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [] /Count 0 >>",
            "<< /FunctionType 2 /Domain [0 1] /C0 [0 0.2 0.4] /C1 [1 0.6 0.1] /N 1.7 >>",
            "<< /FunctionType 3 /Domain [0 1] /Bounds [0.3 0.7] /Encode [0 1 1 0 0 1] /Functions ["
            "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0.5 0.2] /N 1 >> "
            "<< /FunctionType 2 /Domain [0 1] /C0 [0.2 0.4 0.6] /C1 [0.9 0.1 0.3] /N 2 >> "
            "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0.3 0.7] /N 0.5 >>] >>",
            Table(1),
            Table(3),
            "<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1] /Length " + std::to_string(program.size()) +
                " >>\nstream\n" + program + "\nendstream",
        };
        return pdfbench::WriteObjects("functions.pdf", objects);
    }();
    return path;
}

// The inputs of evaluation i, spread over the Domain.
inline double Input(int64_t i, int which) {
    return static_cast<double>((i * (which ? 7919 : 104729)) % 1000) / 999.0;
}

void Ours(benchmark::State& state, const Kind& kind) {
    mupdfbench::InEngine(state, File(), [&](GADoc& doc) {
        GRef<GOFunction> function = GOObjectFactory::GetInstance()->GetFunction(doc.GetObject(kind.object));
        std::vector<double> in(static_cast<size_t>(kind.inputs));
        std::vector<double> out;
        double sum = 0;
        for (auto _ : state) {
            for (int64_t i = 0; i < kEvaluations; ++i) {
                for (int k = 0; k < kind.inputs; ++k) in[static_cast<size_t>(k)] = Input(i, k);
                function->Evaluate(in, out);
                sum += out[0];
            }
        }
        benchmark::DoNotOptimize(sum);
        if (static_cast<int>(out.size()) != kind.outputs) state.SkipWithError("wrong output count");
        state.SetItemsProcessed(state.iterations() * kEvaluations);
    });
}

// What MuPDF loaded, kept outside the function that catches its errors,
// whose locals a longjmp may leave clobbered.
struct Loaded {
    pdf_obj* object = nullptr;
    pdf_function* function = nullptr;
};

void Load(mupdfbench::Document& d, const Kind& kind, Loaded& loaded) {
    fz_context* ctx = d.ctx;
    fz_try(ctx) {
        // A reference, through which MuPDF reads a stream's data.
        loaded.object = pdf_new_indirect(ctx, d.doc, kind.object, 0);
        loaded.function = pdf_load_function(ctx, loaded.object, kind.inputs, kind.outputs);
    }
    fz_catch(ctx) { loaded.function = nullptr; }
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
    pdf_function* function = loaded.function;
    pdf_obj* object = loaded.object;
    if (!function) {
        pdf_drop_obj(ctx, object);
        state.SkipWithError("MuPDF could not load the function");
        return;
    }
    float in[2];
    float out[3];
    double sum = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < kEvaluations; ++i) {
            for (int k = 0; k < kind.inputs; ++k) in[k] = static_cast<float>(Input(i, k));
            pdf_eval_function(ctx, function, in, kind.inputs, out, kind.outputs);
            sum += out[0];
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kEvaluations);
    pdf_drop_function(ctx, function);
    pdf_drop_obj(ctx, object);
}

const int registered = mupdfbench::RegisterBeside("Function", kKinds, Ours, MuPDF);

}  // namespace
