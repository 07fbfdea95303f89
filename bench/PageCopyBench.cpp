// Every page of the 10,000-page file copied into a new document and saved,
// in a child process of its own, beside
// qpdf --empty --pages in.pdf 1-z -- out.pdf. Ratios:
// bench/ratios.py --base Ours --counter cpu_ms (peak_rss_kb for memory).

#include <benchmark/benchmark.h>

#include <string>

#include "GraphicsEngineBench.h"
#include "PdfBenchSupport.h"
#include "base/io/GPathName.h"
#include "pdf/document/GODocument.h"
#include "pdf/file/GADocSaveParams.h"

namespace {

using pdfbench::WithEngine;

pdfbench::Usage OursCopy(const std::string& source) {
    return pdfbench::RunChild([&] {
        return WithEngine([&] {
            GODocument from{GPathName(source.c_str())};
            GODocument to;
            const int32_t count = from.GetPageCount();
            to.InsertPages(0, from, 0, count, true, nullptr);
            const std::string out = pdfbench::InFolder("ours-copy.pdf");
            to.Save(GADocSaveParams(0, GPathName(out.c_str()), 0, 0));
            return to.GetPageCount() == count;
        });
    });
}

pdfbench::Usage QpdfCopy(const std::string& source) {
    return pdfbench::RunTool(
        {"qpdf", "--empty", "--pages", source, "1-z", "--", pdfbench::InFolder("qpdf-copy.pdf")});
}

using Run = pdfbench::Usage (*)(const std::string& source);

void Measure(benchmark::State& state, Run run) {
    const std::string source = pdfbench::FileFor(pdfbench::kClassic, pdfbench::kPages);
    if (source.empty()) {
        state.SkipWithError("no input file");
        return;
    }
    pdfbench::Usage last;
    double cpuMs = 0;
    for (auto _ : state) {
        last = run(source);
        if (last.peakKb < 0) {
            state.SkipWithError("the run failed");
            return;
        }
        cpuMs += last.cpuMs;
    }
    state.counters["peak_rss_kb"] = static_cast<double>(last.peakKb);
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}

int Register() {
    benchmark::RegisterBenchmark("CopyAll/Ours/10000pages", [](benchmark::State& s) { Measure(s, OursCopy); })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CopyAll/qpdf/10000pages", [](benchmark::State& s) { Measure(s, QpdfCopy); })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    return 0;
}

const int registered = Register();

}  // namespace
