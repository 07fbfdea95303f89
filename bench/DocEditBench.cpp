// Document edits through the graphics document, each run a child process of
// its own beside the tool a user would pick:
// - Info: Title, Author, Subject and Keywords set and the file saved, over
//   1,000 generated one-page files (argument 1) and one 10,000-page file,
//   beside exiftool -overwrite_original with the same tags;
// - RemoveOdd: every other page of the 10,000-page file removed and the
//   file saved, beside qpdf in.pdf --pages . 1-z:odd -- out.pdf.
// Each file is fresh for every run; the copies are made outside the timed
// child. Ratios: bench/ratios.py --base Ours --counter cpu_ms (user_ms for
// the user-mode part alone).
// The share of the data sync before each replacing rename: the same run
// with bench/NoSyncPreload.c preloaded, which makes fdatasync and fsync
// no-ops in this process and its children (exiftool does not sync):
//   cc -O2 -shared -fPIC -o /tmp/nosync.so bench/NoSyncPreload.c
//   LD_PRELOAD=/tmp/nosync.so build-bench/bench/bench_DocEditBench

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GraphicsEngineBench.h"
#include "PdfBenchSupport.h"
#include "base/core/GName.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentInfo.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/native/GADocNativeFactory.h"

namespace {

namespace fs = std::filesystem;

using pdfbench::WithEngine;

// The sources: n one-page files in a folder, or the single 10,000-page file.
std::vector<std::string> Sources(int files) {
    std::vector<std::string> paths;
    if (files == 1) {
        paths.push_back(pdfbench::FileFor(pdfbench::kClassic, pdfbench::kPages));
        return paths;
    }
    const std::string folder = pdfbench::InFolder("one-page");
    fs::create_directories(folder);
    const std::string text = vandrelfuzz::MakeTestPdf(1);
    for (int i = 0; i < files; ++i) {
        const std::string path = folder + "/f" + std::to_string(i) + ".pdf";
        if (!fs::exists(path)) std::ofstream(path, std::ios::binary) << text;
        paths.push_back(path);
    }
    return paths;
}

// Fresh copies of the sources in the work folder, made before each run.
std::vector<std::string> FreshCopies(const std::vector<std::string>& sources) {
    const std::string work = pdfbench::InFolder("work");
    fs::remove_all(work);
    fs::create_directories(work);
    std::vector<std::string> copies;
    for (size_t i = 0; i < sources.size(); ++i) {
        const std::string copy = work + "/c" + std::to_string(i) + ".pdf";
        fs::copy_file(sources[i], copy);
        copies.push_back(copy);
    }
    return copies;
}

bool SetInfoAndSave(const std::string& path) {
    GODocument doc{GPathName(path.c_str())};
    doc.Info().SetInfoValue(GName("Title"), GString("Quarterly report"));
    doc.Info().SetInfoValue(GName("Author"), GString("Doe, John"));
    doc.Info().SetInfoValue(GName("Subject"), GString("Figures of the third quarter"));
    doc.Info().SetInfoValue(GName("Keywords"), GString("report, quarter, figures"));
    doc.Save(GADocSaveParams(0));
    return true;
}

pdfbench::Usage OursInfo(const std::vector<std::string>& files) {
    return pdfbench::RunChild([&] {
        return WithEngine([&] {
            for (const std::string& path : files)
                if (!SetInfoAndSave(path)) return false;
            return true;
        });
    });
}

pdfbench::Usage ExiftoolInfo(const std::vector<std::string>& files) {
    std::vector<std::string> args = {"exiftool",
                                     "-q",
                                     "-overwrite_original",
                                     "-Title=Quarterly report",
                                     "-Author=Doe, John",
                                     "-Subject=Figures of the third quarter",
                                     "-Keywords=report, quarter, figures"};
    if (files.size() == 1)
        args.push_back(files[0]);
    else
        args.push_back(pdfbench::InFolder("work"));
    return pdfbench::RunTool(args);
}

pdfbench::Usage OursRemoveOdd(const std::vector<std::string>& files) {
    return pdfbench::RunChild([&] {
        return WithEngine([&] {
            GODocument doc{GPathName(files[0].c_str())};
            const int32_t count = doc.GetPageCount();
            // Pages 2, 4, ... of the caller's count from 1: the odd indexes,
            // last first.
            for (int32_t index = count % 2 == 0 ? count - 1 : count - 2; index > 0; index -= 2)
                doc.RemovePage(index);
            const std::string out = pdfbench::InFolder("work/ours-odd.pdf");
            doc.Save(GADocSaveParams(0, GPathName(out.c_str()), 0, 0));
            return doc.GetPageCount() == (count + 1) / 2;
        });
    });
}

pdfbench::Usage QpdfRemoveOdd(const std::vector<std::string>& files) {
    return pdfbench::RunTool(
        {"qpdf", files[0], "--pages", ".", "1-z:odd", "--", pdfbench::InFolder("work/qpdf-odd.pdf")});
}

using Run = pdfbench::Usage (*)(const std::vector<std::string>& files);

void Measure(benchmark::State& state, Run run, int files) {
    const std::vector<std::string> sources = Sources(files);
    if (sources.empty() || sources[0].empty()) {
        state.SkipWithError("no input file");
        return;
    }
    pdfbench::Usage last;
    double cpuMs = 0;
    double userMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<std::string> copies = FreshCopies(sources);
        state.ResumeTiming();
        last = run(copies);
        if (last.peakKb < 0) {
            state.SkipWithError("the run failed");
            return;
        }
        cpuMs += last.cpuMs;
        userMs += last.userMs;
    }
    state.counters["peak_rss_kb"] = static_cast<double>(last.peakKb);
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    state.counters["user_ms"] = benchmark::Counter(userMs, benchmark::Counter::kAvgIterations);
}

int Register() {
    struct Case {
        const char* name;
        Run run;
        int files;
    };
    const Case cases[] = {
        {"Info/Ours/1000files", OursInfo, 1000},         {"Info/exiftool/1000files", ExiftoolInfo, 1000},
        {"Info/Ours/10000pages", OursInfo, 1},           {"Info/exiftool/10000pages", ExiftoolInfo, 1},
        {"RemoveOdd/Ours/10000pages", OursRemoveOdd, 1}, {"RemoveOdd/qpdf/10000pages", QpdfRemoveOdd, 1},
    };
    for (const Case& c : cases) {
        const Run run = c.run;
        const int files = c.files;
        benchmark::RegisterBenchmark(c.name,
                                     [run, files](benchmark::State& state) { Measure(state, run, files); })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}

const int registered = Register();

}  // namespace
