// The PDF engine's start alone: the peak resident size of a process that
// starts the engine and nothing else, beside qpdf and mutool started to tell
// their versions. The child is forked from this program, so its peak holds
// the program's own pages, as a host's would.

#include <benchmark/benchmark.h>

#include "BenchChild.h"
#include "pdf/engine/GOLib.h"

namespace {

using benchchild::Usage;

void Report(benchmark::State& state, Usage (*run)()) {
    Usage last;
    for (auto _ : state) {
        last = run();
        if (last.peakKb < 0) {
            state.SkipWithError("the run failed");
            return;
        }
    }
    state.counters["peak_rss_kb"] = static_cast<double>(last.peakKb);
    state.counters["cpu_ms"] = last.cpuMs;
}

void Ours(benchmark::State& state) {
    Report(state, [] { return benchchild::RunChild([] { return GOLib::Initialize(); }); });
}

void Qpdf(benchmark::State& state) {
    Report(state, [] { return benchchild::RunTool({"qpdf", "--version"}); });
}

void Mutool(benchmark::State& state) {
    Report(state, [] { return benchchild::RunTool({"mutool", "-v"}); });
}

}  // namespace

BENCHMARK(Ours)->Name("EngineStart/Ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Qpdf)->Name("EngineStart/qpdf")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Mutool)->Name("EngineStart/mutool")->Unit(benchmark::kMillisecond)->UseRealTime();
