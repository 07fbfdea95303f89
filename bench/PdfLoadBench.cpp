// Loading every object of a generated 10,000-page file (each page with its
// own content stream and resources: 30,002 objects), beside what a user would
// run instead on the same file: qpdf --check (reads every object and checks
// the streams) and mutool clean (reads and writes it again). Each run is a
// child process of its own, so the peak resident memory reported
// (peak_rss_kb) is that run's alone. Two forms of the file: a classic table,
// and object streams with a cross-reference stream (written by qpdf).
// Ratios: bench/ratios.py --base Ours (real time).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../fuzz/PdfFuzzSupport.h"
#include "base/core/GException.h"
#include "base/startup/GBaseLib.h"
#include "pdf/document/GADocNativeImp.h"
#include "pdf/document/GANativeObjectFactory.h"
#include "pdf/file/GANativePDFFile.h"
#include "pdf/file/GANativeXRefParser.h"
#include "pdf/file/GAObjectLoader.h"
#include "pdf/file/GAOpenCrossReference.h"
#include "pdf/file/GAXRef.h"
#include "pdf/file/GAXRefOriginal.h"

namespace {

constexpr int kPages = 10000;

const std::string& Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/pdfloadbench-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

// The two files, made once: "classic" and "objstm".
std::string FileFor(int form) {
    static const std::string classic = [] {
        std::string path = Folder() + "/classic.pdf";
        std::ofstream(path, std::ios::binary) << vandrelfuzz::MakeTestPdf(kPages);
        return path;
    }();
    static const std::string streams = [] {
        std::string path = Folder() + "/objstm.pdf";
        std::string command = "qpdf --object-streams=generate '" + classic + "' '" + path + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) std::remove(path.c_str());
        return path;
    }();
    return form == 0 ? classic : streams;
}

// Runs body in a child and answers its peak resident size in KiB, or -1
// when the child failed.
template <class Body>
long RunChild(Body body) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body() ? 0 : 1);
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    return usage.ru_maxrss;
}

long RunTool(const std::string& command) {
    return RunChild([&] {
        std::string quiet = command + " >/dev/null 2>&1";
        ::execl("/bin/sh", "sh", "-c", quiet.c_str(), static_cast<char*>(nullptr));
        return false;
    });
}

void Report(benchmark::State& state, long peak) {
    if (peak < 0) {
        state.SkipWithError("the run failed");
        return;
    }
    state.counters["peak_rss_kb"] = static_cast<double>(peak);
}

void Ours(benchmark::State& state) {
    const std::string path = FileFor(static_cast<int>(state.range(0)));
    long peak = 0;
    for (auto _ : state) {
        peak = RunChild([&] {
            GBaseLibGuard library;
            GANativePDFFile file{GPathName(path.c_str())};
            GAOpenedCrossReference opened = GAOpenCrossReference(file);
            GAObjectLoader loader(*opened.xref, opened.scanner.get());
            GArray<GAObjectID> failed;
            int64_t loaded = loader.LoadAll(failed);
            return failed.IsEmpty() && loaded > 3 * kPages;
        });
    }
    Report(state, peak);
}

// The same objects as file-backed objects, through a document's object
// factory (its loaded-object table keeps them all: no collection runs).
void Document(benchmark::State& state) {
    const std::string path = FileFor(static_cast<int>(state.range(0)));
    long peak = 0;
    for (auto _ : state) {
        peak = RunChild([&] {
            GBaseLibGuard library;
            GRef<GAObjectImp> doc(new GADocNativeImp(GPathName(path.c_str()), GBuffer(), false, false));
            auto* imp = static_cast<GADocNativeImp*>(doc->AsDoc());
            imp->Open();
            GANativeObjectFactory& factory = *imp->GetNativeFactory();
            GArray<GAObjectID> ids;
            factory.GetXRef().GetOriginal().GetInUseObjectIds(ids);
            int64_t loaded = 0;
            for (const GAObjectID& id : ids)
                if (factory.GetObject(id).GetType() != kGANullType) ++loaded;
            imp->Close();
            return loaded > 3 * kPages;
        });
    }
    Report(state, peak);
}

void Qpdf(benchmark::State& state) {
    const std::string path = FileFor(static_cast<int>(state.range(0)));
    long peak = 0;
    for (auto _ : state) peak = RunTool("qpdf --check '" + path + "'");
    Report(state, peak);
}

void Mutool(benchmark::State& state) {
    const std::string path = FileFor(static_cast<int>(state.range(0)));
    long peak = 0;
    for (auto _ : state) peak = RunTool("mutool clean '" + path + "' '" + Folder() + "/clean.pdf'");
    Report(state, peak);
}

// The cross-reference table alone of the classic file (30,003 entries of 20
// bytes), beside qpdf --show-xref, which reads and lists it.
void XRefOurs(benchmark::State& state) {
    const std::string path = FileFor(0);
    long peak = 0;
    for (auto _ : state) {
        peak = RunChild([&] {
            GBaseLibGuard library;
            GANativePDFFile file{GPathName(path.c_str())};
            GAXRefOriginal table(&file);
            GANativeXRefParser(table).Read();
            GArray<GAObjectID> ids;
            table.GetInUseObjectIds(ids);
            return ids.GetCount() == 3 * kPages + 2;
        });
    }
    Report(state, peak);
}

void XRefQpdf(benchmark::State& state) {
    const std::string path = FileFor(0);
    long peak = 0;
    for (auto _ : state) peak = RunTool("qpdf --show-xref '" + path + "'");
    Report(state, peak);
}

}  // namespace

BENCHMARK(XRefOurs)->Name("PdfXRef/Ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(XRefQpdf)->Name("PdfXRef/qpdf")->UseRealTime()->Unit(benchmark::kMillisecond);

// The argument: 0 classic table, 1 object streams.
BENCHMARK(Ours)->Name("PdfLoad/Ours")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Document)->Name("PdfLoad/Document")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Qpdf)->Name("PdfLoad/qpdf")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Mutool)->Name("PdfLoad/mutool")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
