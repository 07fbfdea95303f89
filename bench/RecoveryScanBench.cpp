// The recovery scan over a file whose end was never written: a small file
// (catalog, page tree, one page, its table and trailer) cut after
// "startxref" and padded with zero bytes to 10 MB, 100 MB and 1 GB, as a
// preallocated file left by a crash is (sparse, and read once before the
// runs, so that they read from the page cache). Ours
// opens it through the cross-reference, which the scan rebuilds, and loads
// every object; beside it qpdf --check and mutool show of the trailer, which
// recover the same file, and Read, the file read once through the same file
// layer in pieces of a scan window. Each run is a child process of its own
// (peak_rss_kb); bytes_per_second is the file's size over the time, flat from
// size to size when the scan is linear.
// Ratios: bench/ratios.py --base Ours (real time; --counter peak_rss_kb).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "PdfBenchSupport.h"
#include "base/core/GBuffer.h"
#include "base/startup/GBaseLib.h"
#include "pdf/file/GAFileScanners.h"
#include "pdf/file/GANativePDFFile.h"
#include "pdf/file/GAObjectLoader.h"
#include "pdf/file/GAOpenCrossReference.h"
#include "pdf/file/GAXRefOriginal.h"

namespace {

constexpr int64_t kMegabyte = 1000000;

// The file of the given size, made once; empty when it could not be made.
const std::string& ZeroTailFile(int64_t size) {
    static std::map<int64_t, std::string> made;
    auto found = made.find(size);
    if (found != made.end()) return found->second;
    std::string text = pdfbench::ObjectsText({"<< /Type /Catalog /Pages 2 0 R >>",
                                              "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"});
    text.resize(text.rfind("startxref\n") + 10);
    std::string path = pdfbench::WriteText("zero-tail-" + std::to_string(size / kMegabyte) + ".pdf", text);
    std::error_code error;
    if (!path.empty()) std::filesystem::resize_file(path, static_cast<uintmax_t>(size), error);
    if (error) path.clear();
    // Read once, so that every run, the first too, finds its pages cached.
    if (std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb")) {
        static char chunk[1 << 20];
        while (std::fread(chunk, 1, sizeof chunk, file) == sizeof chunk) {
        }
        std::fclose(file);
    }
    return made[size] = path;
}

pdfbench::Usage Ours(const std::string& path, int) {
    return pdfbench::RunChild([&] {
        GBaseLibGuard library;
        GANativePDFFile file{GPathName(path.c_str())};
        GAOpenedCrossReference opened = GAOpenCrossReference(file);
        GAObjectLoader loader(*opened.xref, opened.scanner.get());
        GArray<GAObjectID> failed;
        const int64_t loaded = loader.LoadAll(failed);
        return opened.IsRebuilt() && failed.IsEmpty() && loaded >= 3;
    });
}

pdfbench::Usage Read(const std::string& path, int) {
    return pdfbench::RunChild([&] {
        GBaseLibGuard library;
        GANativePDFFile file{GPathName(path.c_str())};
        GBuffer piece;
        int64_t read = 0;
        for (int32_t got; (got = file.Read(piece, GAScanWindow::kWindowSize)) > 0;) read += got;
        return read == file.GetSize();
    });
}

// qpdf answers 3 when it succeeded with warnings, as every recovery does.
pdfbench::Usage Qpdf(const std::string& path, int) {
    return pdfbench::RunTool({"sh", "-c", "qpdf --check \"$0\"; [ $? -ne 2 ]", path});
}

pdfbench::Usage Mutool(const std::string& path, int) {
    return pdfbench::RunTool({"mutool", "show", path, "trailer"});
}

// The argument: the file's size in megabytes.
const int registered = [] {
    for (const pdfbench::Contender& contender :
         {pdfbench::Contender{"Ours", Ours}, pdfbench::Contender{"qpdf", Qpdf},
          pdfbench::Contender{"mutool", Mutool}, pdfbench::Contender{"Read", Read}}) {
        const pdfbench::Run run = contender.run;
        benchmark::RegisterBenchmark((std::string("RecoveryScan/") + contender.name).c_str(),
                                     [run](benchmark::State& state) {
                                         const int64_t size = state.range(0) * kMegabyte;
                                         pdfbench::MeasureFile(state, run, ZeroTailFile(size), 0);
                                         state.SetBytesProcessed(state.iterations() * size);
                                     })
            ->Arg(10)
            ->Arg(100)
            ->Arg(1000)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (int64_t megabytes : {10, 100, 1000}) ZeroTailFile(megabytes * kMegabyte);
    return 4;
}();

}  // namespace
