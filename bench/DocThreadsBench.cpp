// 64 generated files (20 pages each, text, paths and an image on every
// page) each opened, every page's content parsed and written back through
// the content generator, and saved whole to a new file, on 1, 2, 4 and 8
// threads of one process: separate documents on separate threads. Beside
// it, the same 64 files rewritten by qpdf, as many processes at once
// (`qpdf --qdf` would do more; plain `qpdf in out` parses and rewrites every
// object, content streams untouched).
// Counters files_per_s and cpu_ms (the child's processor time, which grows
// with the threads only where they contend); each run is a child process of
// its own.
// Ratios against one thread: bench/ratios.py --base threads:1 (cells above
// 1: faster than one thread); beside qpdf: bench/ratios.py --base Ours.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "PdfBenchSupport.h"
#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/io/GPathName.h"
#include "pdf/content/GOContent.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/native/GADocNativeFactory.h"

namespace {

constexpr int kFiles = 64;
constexpr int kPages = 20;

std::string PageContent(int file, int page) {
    std::string text;
    for (int line = 0; line < 30; ++line) {
        const std::string y = std::to_string(750 - 20 * line);
        text += "BT /F1 10 Tf 40 " + y + " Td (File " + std::to_string(file) + " page " +
                std::to_string(page) + " line " + std::to_string(line) + ") Tj ET\n";
        text += "q 0 0 1 RG 0.5 w 300 " + y + " m 560 " + y + " l S Q\n";
    }
    text += "q 100 0 0 100 400 40 cm /Im1 Do Q\n";
    return text;
}

const std::vector<std::string>& Inputs() {
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> made;
        std::string image(64 * 64 * 3, '\0');
        for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>((i * 7) & 0xFF);
        for (int f = 0; f < kFiles; ++f) {
            // 3 the font, 4 the image.
            const std::vector<std::string> shared = {
                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
                "<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceRGB "
                "/BitsPerComponent 8 /Length " +
                    std::to_string(image.size()) + " >>\nstream\n" + image + "\nendstream"};
            const std::string path =
                pdfbench::WritePages("in" + std::to_string(f) + ".pdf", shared,
                                     "<< /Font << /F1 3 0 R >> /XObject << /Im1 4 0 R >> >>", kPages,
                                     [f](int p) { return PageContent(f, p); });
            if (path.empty()) return std::vector<std::string>();
            made.push_back(path);
        }
        return made;
    }();
    return paths;
}

std::string Target(const std::string& who, int file) {
    return pdfbench::InFolder(who + "-out" + std::to_string(file) + ".pdf");
}

bool OursFile(int file) {
    GODocument doc{GPathName(Inputs()[size_t(file)].c_str())};
    for (int32_t i = 0; i < doc.GetPageCount(); ++i) {
        GRef<GOPage> page = doc.GetPage(i);
        GOContent* content = page->GetContent();
        if (content == nullptr || content->GetCount() == 0) return false;
        content->SetModified();
        page->UpdateContent();
    }
    doc.Save(GADocSaveParams(0, GPathName(Target("ours", file).c_str()), 0, 0));
    return true;
}

// Threads take the next file until none is left.
pdfbench::Usage Ours(int threads) {
    return pdfbench::RunChild([threads] {
        if (!GOLib::Initialize()) return false;
        std::atomic<int> next{0};
        std::atomic<bool> ok{true};
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&] {
                for (int file = next++; file < kFiles; file = next++) {
                    try {
                        if (!OursFile(file)) ok = false;
                    } catch (...) {
                        ok = false;
                    }
                    GADocNativeFactory::GetInstance()->Sweep();
                }
            });
        }
        for (std::thread& worker : workers) worker.join();
        GADocNativeFactory::GetInstance()->Sweep();
        GOLib::Terminate();
        return ok.load();
    });
}

// qpdf, as many processes at once as threads.
pdfbench::Usage Qpdf(int processes) {
    return pdfbench::RunChild([processes] {
        std::atomic<int> next{0};
        std::atomic<bool> ok{true};
        std::vector<std::thread> workers;
        for (int t = 0; t < processes; ++t) {
            workers.emplace_back([&] {
                for (int file = next++; file < kFiles; file = next++) {
                    const std::string command =
                        "qpdf '" + Inputs()[size_t(file)] + "' '" + Target("qpdf", file) + "' 2>/dev/null";
                    if (std::system(command.c_str()) != 0) ok = false;
                }
            });
        }
        for (std::thread& worker : workers) worker.join();
        return ok.load();
    });
}

void Measure(benchmark::State& state, pdfbench::Usage (*run)(int), int threads) {
    if (Inputs().size() != size_t(kFiles)) {
        state.SkipWithError("no input files");
        return;
    }
    double cpuMs = 0;
    for (auto _ : state) {
        const pdfbench::Usage usage = run(threads);
        if (usage.peakKb < 0) {
            state.SkipWithError("the run failed");
            return;
        }
        cpuMs += usage.cpuMs;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    state.counters["files_per_s"] =
        benchmark::Counter(double(kFiles) * double(state.iterations()), benchmark::Counter::kIsRate);
}

const int registered = [] {
    for (int threads : {1, 2, 4, 8}) {
        const std::string suffix = "/threads:" + std::to_string(threads);
        benchmark::RegisterBenchmark(("DocThreads/Ours" + suffix).c_str(),
                                     [threads](benchmark::State& state) { Measure(state, Ours, threads); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("DocThreads/qpdf" + suffix).c_str(),
                                     [threads](benchmark::State& state) { Measure(state, Qpdf, threads); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    return 2;
}();

}  // namespace
