// A folder of 10,000 files (200 MB: half of each file random bytes, half
// text) archived by ZipHelper beside zip -qr, and the archive that zip made
// extracted by ZipHelper beside unzip -q, in the same run. Both sides use
// deflate at the default level.
//
//   bench/ratios.py --base Ours zip.json
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QString>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchScratch.h"
#include "core/fields/ZipHelper.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10000;
constexpr size_t kFileSize = 20 * 1000;

const std::string& Folder() { return benchscratch::Folder("zipbench"); }

// The files, in 100 folders of 100.
const std::string& Source() {
    static const std::string source = [] {
        const std::string root = Folder() + "/src";
        std::mt19937_64 random(38);
        std::string text;
        while (text.size() < kFileSize / 2)
            text +=
                "The quick brown fox jumps over the lazy dog, line " + std::to_string(text.size()) + ".\n";
        text.resize(kFileSize / 2);
        std::string data(kFileSize, '\0');
        for (int folder = 0; folder < kFiles / 100; ++folder) {
            const std::string dir = root + "/d" + std::to_string(folder);
            fs::create_directories(dir);
            for (int file = 0; file < 100; ++file) {
                for (size_t i = 0; i < kFileSize / 2; i += 8) {
                    const uint64_t value = random();
                    std::memcpy(&data[i], &value, 8);
                }
                data.replace(kFileSize / 2, kFileSize / 2, text);
                std::ofstream(dir + "/f" + std::to_string(file) + ".dat", std::ios::binary) << data;
            }
        }
        return root;
    }();
    return source;
}

// A program run in a folder with its output dropped; true when it exits 0.
bool Run(const std::vector<std::string>& args, const std::string& folder) {
    return benchchild::RunTool(args, folder).peakKb >= 0;
}

const std::string& ZipMade() {
    static const std::string archive = [] {
        const std::string path = Folder() + "/made-by-zip.zip";
        return Run({"zip", "-qr", path, "."}, Source()) ? path : std::string();
    }();
    return archive;
}

void Create(benchmark::State& state, bool ours) {
    const std::string source = Source();
    const std::string archive = Folder() + (ours ? "/ours.zip" : "/zip.zip");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(archive);
        state.ResumeTiming();
        const bool done = ours ? ZipHelper::CompressFolderContent(QString::fromStdString(source),
                                                                  QString::fromStdString(archive),
                                                                  ZipPassword(), ZipCompressionLevel::Default,
                                                                  ZipCompressionMethod::Deflate)
                               : Run({"zip", "-qr", archive, "."}, source);
        if (!done) state.SkipWithError("archiving failed");
    }
    state.counters["archive_mb"] = double(fs::file_size(archive)) / 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
}

void Extract(benchmark::State& state, bool ours) {
    const std::string archive = ZipMade();
    if (archive.empty()) {
        state.SkipWithError("zip did not make the archive");
        return;
    }
    const std::string out = Folder() + (ours ? "/out-ours" : "/out-unzip");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        const bool done = ours ? ZipHelper::ExtractFiles(QString::fromStdString(archive),
                                                         QString::fromStdString(out), std::nullopt, false, 0)
                               : Run({"unzip", "-q", archive, "-d", out}, Folder());
        if (!done) state.SkipWithError("extraction failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileSize));
}

BENCHMARK_CAPTURE(Create, Ours, true)
    ->Name("ZipCreate/Ours")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Create, zip, false)
    ->Name("ZipCreate/zip")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Extract, Ours, true)
    ->Name("ZipExtract/Ours")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Extract, unzip, false)
    ->Name("ZipExtract/unzip")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
