// The history stamp of a 2 GiB file, beside openssl's MD4 over the same
// file. The file is sparse: both read the same zero pages from the cache.
//
//   bench/ratios.py --base Ours historystamp.json
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "BenchChild.h"
#include "BenchScratch.h"
#include "base/core/GBuffer.h"
#include "base/io/GPathName.h"
#include "certification/sessions/GpwHistoryCheckSum.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GANativePDFFile.h"

namespace {

constexpr int64_t kBytes = 2LL * 1024 * 1024 * 1024;

const std::string& File() {
    static const std::string path = [] {
        const std::string file = benchscratch::Folder("historystampbench") + "/big.bin";
        const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        if (fd >= 0) {
            if (::ftruncate(fd, kBytes) != 0) {
                ::close(fd);
                return std::string();
            }
            ::close(fd);
        }
        return file;
    }();
    return path;
}

void Stamp(benchmark::State& state, bool ours) {
    static const bool started = GOLib::Initialize();
    const std::string& file = File();
    if (!started || file.empty()) {
        state.SkipWithError("the file was not made");
        return;
    }
    for (auto _ : state) {
        bool done = true;
        if (ours) {
            GANativePDFFile pdf{GPathName(file.c_str())};
            GBuffer stamp;
            done = GpwHistoryCheckSumGenerator::ComputeStamp(pdf, kBytes, stamp) && stamp.GetLength() == 16;
        } else {
            done = benchchild::RunTool(
                       {"openssl", "dgst", "-md4", "-provider", "legacy", "-provider", "default", file})
                       .peakKb >= 0;
        }
        if (!done) state.SkipWithError("the stamp failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}

}  // namespace

BENCHMARK_CAPTURE(Stamp, Ours, true)
    ->Name("Stamp/Ours")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stamp, openssl, false)
    ->Name("Stamp/openssl")
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
