// The in-memory PDF object graph against the same graph in std::
// containers: building 1,000,000 objects (dictionaries, arrays, numbers,
// names) and walking them all. Peak memory of one build is reported as the
// counter peak_MiB, measured in a child process of its own.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAProcessingStrategy.h"
#include "pdf/objects/GAVisitor.h"
#include "support/GATestDoc.h"

namespace {

// 50,000 page-like units of 20 objects each, under one root array.
constexpr int kUnits = 50000;
constexpr int64_t kObjects = int64_t{kUnits} * 20 + 1;

namespace stdgraph {

struct Value;
using Array = std::vector<Value>;
using Dict = std::unordered_map<std::string, Value>;
struct Name {
    std::string text;
};
// What a user would write instead: a variant over the PDF kinds, the
// containers owned through unique_ptr.
struct Value {
    std::variant<std::monostate, bool, double, Name, std::unique_ptr<Array>, std::unique_ptr<Dict>> v;
};

Array& AsArray(Value& v) { return *std::get<std::unique_ptr<Array>>(v.v); }
Dict& AsDict(Value& v) { return *std::get<std::unique_ptr<Dict>>(v.v); }

Value MakeUnit(int i) {
    Value page{std::make_unique<Dict>()};
    Dict& d = AsDict(page);
    d["Type"] = Value{Name{"Page"}};
    d["Index"] = Value{static_cast<double>(i)};
    Value box{std::make_unique<Array>()};
    for (double x : {0.0, 0.0, 612.0, 792.0}) AsArray(box).push_back(Value{x});
    d["MediaBox"] = std::move(box);
    Value resources{std::make_unique<Dict>()};
    AsDict(resources)["Font"] = Value{Name{"F1"}};
    Value procs{std::make_unique<Array>()};
    for (const char* n : {"PDF", "Text", "ImageB"}) AsArray(procs).push_back(Value{Name{n}});
    AsDict(resources)["ProcSet"] = std::move(procs);
    d["Resources"] = std::move(resources);
    d["Rotate"] = Value{90.0};
    d["UserUnit"] = Value{1.5};
    Value annots{std::make_unique<Array>()};
    for (int k = 0; k < 3; ++k) AsArray(annots).push_back(Value{static_cast<double>(k + i)});
    d["Annots"] = std::move(annots);
    return page;
}

Value Build() {
    Value root{std::make_unique<Array>()};
    AsArray(root).reserve(kUnits);
    for (int i = 0; i < kUnits; ++i) AsArray(root).push_back(MakeUnit(i));
    return root;
}

int64_t Walk(const Value& root) {
    int64_t count = 0;
    std::vector<const Value*> stack{&root};
    while (!stack.empty()) {
        const Value* v = stack.back();
        stack.pop_back();
        ++count;
        if (auto* a = std::get_if<std::unique_ptr<Array>>(&v->v)) {
            for (const Value& e : **a) stack.push_back(&e);
        } else if (auto* d = std::get_if<std::unique_ptr<Dict>>(&v->v)) {
            for (const auto& entry : **d) stack.push_back(&entry.second);
        }
    }
    return count;
}

}  // namespace stdgraph

namespace pdfgraph {

struct Keys {
    GName type{"Type"}, index{"Index"}, mediaBox{"MediaBox"}, resources{"Resources"}, font{"Font"},
        procSet{"ProcSet"}, rotate{"Rotate"}, userUnit{"UserUnit"}, annots{"Annots"};
};

GADict MakeUnit(const GADoc& doc, const Keys& k, int i) {
    GADict page(doc, kGAInline);
    page.Put(k.type, GAName(doc, GBuffer("Page"), kGAInline));
    page.Put(k.index, GANumber(doc, kGAInline, i));
    GAArray box(doc, kGAInline);
    for (double x : {0.0, 0.0, 612.0, 792.0}) box.Append(GANumber(doc, kGAInline, x));
    page.Put(k.mediaBox, box);
    GADict resources(doc, kGAInline);
    resources.Put(k.font, GAName(doc, GBuffer("F1"), kGAInline));
    GAArray procs(doc, kGAInline);
    for (const char* n : {"PDF", "Text", "ImageB"}) procs.Append(GAName(doc, GBuffer(n), kGAInline));
    resources.Put(k.procSet, procs);
    page.Put(k.resources, resources);
    page.Put(k.rotate, GANumber(doc, kGAInline, 90));
    page.Put(k.userUnit, GANumber(doc, kGAInline, 1.5));
    GAArray annots(doc, kGAInline);
    for (int j = 0; j < 3; ++j) annots.Append(GANumber(doc, kGAInline, j + i));
    page.Put(k.annots, annots);
    return page;
}

GAArray Build(const GADoc& doc) {
    static const Keys keys;
    GAArray root(doc, kGAInline);
    for (int i = 0; i < kUnits; ++i) root.Append(MakeUnit(doc, keys, i));
    return root;
}

class Counter : public GAVisitor {
public:
    void VisitObject(const GAObject&) override { ++count; }
    int64_t count = 0;
};

int64_t Walk(const GAObject& root) {
    Counter counter;
    GADeepProcessingStrategy strategy;
    root.Accept(counter, strategy);
    return counter.count;
}

}  // namespace pdfgraph

int64_t StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, n, field) == 0) return std::stoll(line.substr(n + 1));
    }
    return 0;
}

// The growth of the resident set while one build runs, in a fresh process
// (this program started again with VANDREL_GRAPH_PEAK set), so that neither
// the allocators' pools nor earlier runs count.
double PeakMiB(const char* contender) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        setenv("VANDREL_GRAPH_PEAK", contender, 1);
        execl("/proc/self/exe", "bench_ObjectGraphBench", static_cast<char*>(nullptr));
        _exit(1);
    }
    close(pipeEnds[1]);
    char text[64] = {};
    ssize_t n = read(pipeEnds[0], text, sizeof text - 1);
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    return n > 0 ? std::atof(text) : -1;
}

// In the child: one build, its peak on standard output, and out.
[[maybe_unused]] const bool kPeakChild = [] {
    const char* contender = std::getenv("VANDREL_GRAPH_PEAK");
    if (!contender) return false;
    const int64_t before = StatusKiB("VmRSS:");
    if (std::strcmp(contender, "GAObject") == 0) {
        gatest::ScopedDoc doc;
        GAArray root = pdfgraph::Build(*doc);
        benchmark::DoNotOptimize(root.GetImp());
        std::printf("%.2f\n", static_cast<double>(StatusKiB("VmHWM:") - before) / 1024.0);
    } else {
        stdgraph::Value root = stdgraph::Build();
        benchmark::DoNotOptimize(&root);
        std::printf("%.2f\n", static_cast<double>(StatusKiB("VmHWM:") - before) / 1024.0);
    }
    std::fflush(stdout);
    _exit(0);
}();

void BuildGA(benchmark::State& state) {
    for (auto _ : state) {
        gatest::ScopedDoc doc;
        GAArray root = pdfgraph::Build(*doc);
        benchmark::DoNotOptimize(root.GetImp());
    }
    state.counters["peak_MiB"] = PeakMiB("GAObject");
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BuildStd(benchmark::State& state) {
    for (auto _ : state) {
        stdgraph::Value root = stdgraph::Build();
        benchmark::DoNotOptimize(&root);
    }
    state.counters["peak_MiB"] = PeakMiB("std");
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void WalkGA(benchmark::State& state) {
    gatest::ScopedDoc doc;
    GAArray root = pdfgraph::Build(*doc);
    for (auto _ : state) {
        const int64_t count = pdfgraph::Walk(root);
        if (count != kObjects) state.SkipWithError("the walk missed objects");
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void WalkStd(benchmark::State& state) {
    stdgraph::Value root = stdgraph::Build();
    for (auto _ : state) {
        const int64_t count = stdgraph::Walk(root);
        if (count != kObjects) state.SkipWithError("the walk missed objects");
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BuildGA)->Name("Build/GAObject")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BuildStd)->Name("Build/std")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WalkGA)->Name("Walk/GAObject")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WalkStd)->Name("Walk/std")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
