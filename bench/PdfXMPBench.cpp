// The XMP of 1,000 generated one-page PDFs (every other one with a Metadata
// stream) read by the embedded XMP model through the PDF engine and given
// one property each, saved as an incremental update with the Info
// dictionary in line, beside one exiftool run that writes the same property
// into copies of the same files (exiftool appends its own update too) in
// the same run. The model loads one file at a time, as a job does; exiftool
// gets the whole folder at once. Fresh copies are made outside the timing.
// Our saves make each file durable (fsync), which exiftool does not; the
// share of that: the same run with bench/NoSyncPreload.c preloaded.
//
//   bench/ratios.py --base Ours pdfxmp.json
#include <benchmark/benchmark.h>

#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "PdfBenchSupport.h"
#include "base/core/GXmpToolkit.h"
#include "core/metadata/EmbeddedXMPMetadata.h"
#include "core/metadata/PdfFixtures.h"
#include "pdf/engine/GOLib.h"
#include "pdf/native/GADocNativeFactory.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 1000;

// The model as the certification layer uses it: saved incrementally.
class IncrementalModel : public MXCore::EmbeddedXMPMetadata {
public:
    explicit IncrementalModel(const QString& path) : MXCore::EmbeddedXMPMetadata(path, true) {
        mSaveMode = 2;
    }
};

const std::vector<std::string>& Sources() {
    static const std::vector<std::string> sources = [] {
        std::vector<std::string> made;
        const std::string described =
            pdffixtures::MinimalPdf(pdffixtures::Packet(pdffixtures::FullProperties()), "/Title (Job)");
        const std::string bare = pdffixtures::MinimalPdf(std::string(), "/Title (Job)");
        for (int i = 0; i < kFiles; ++i) {
            const std::string path =
                pdfbench::WriteText("source" + std::to_string(i) + ".pdf", i % 2 == 0 ? described : bare);
            if (path.empty()) return std::vector<std::string>();
            made.push_back(path);
        }
        return made;
    }();
    return sources;
}

// Fresh copies of the sources in a folder of their own.
std::vector<std::string> Copies(const std::string& name) {
    const std::string folder = pdfbench::InFolder(name);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    std::vector<std::string> copies;
    for (const std::string& source : Sources()) {
        const std::string copy = folder + "/" + fs::path(source).filename().string();
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
        copies.push_back(copy);
    }
    return copies;
}

void WriteOne(benchmark::State& state, bool ours) {
    static GXmpToolkitScope toolkit;
    static const bool engine = GOLib::Initialize();
    if (!engine || Sources().empty()) {
        state.SkipWithError("the engine did not start or the files were not made");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string folder = ours ? "ours" : "exiftool";
        const std::vector<std::string> copies = Copies(folder);
        const QString value = QStringLiteral("round %1").arg(++round);
        state.ResumeTiming();
        bool done = true;
        if (ours) {
            for (const std::string& copy : copies) {
                IncrementalModel model(QString::fromStdString(copy));
                done = done && model.isWritable() &&
                       (model
                            .getLocalizedText(QStringLiteral("dc:title"), nullptr, QString(),
                                              QStringLiteral("x-default"))
                            .isValid()) &&
                       model.setString(QStringLiteral("dc:source"), nullptr, value) &&
                       model.finishWriting(false);
            }
            GADocNativeFactory::GetInstance()->Sweep();
        } else {
            done = benchchild::RunTool({"exiftool", "-q", "-q", "-overwrite_original",
                                        "-XMP-dc:Source=" + value.toStdString(), pdfbench::InFolder(folder)})
                       .peakKb >= 0;
        }
        if (!done) state.SkipWithError("writing failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFiles);
}

}  // namespace

BENCHMARK_CAPTURE(WriteOne, Ours, true)
    ->Name("PdfXMPWrite/Ours")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WriteOne, exiftool, false)
    ->Name("PdfXMPWrite/exiftool")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
