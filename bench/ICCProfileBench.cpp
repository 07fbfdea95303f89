// The data space, wtpt and bkpt of each installed test profile (libgs-common)
// read 100,000 times by the profile reader, beside lcms2 opening the same
// bytes (cmsOpenProfileFromMem, cmsGetColorSpace, cmsReadTag; opened at run
// time). Report: bench/ratios.py --base Ours.

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/content/GOICCProfile.h"

namespace {

constexpr int64_t kReads = 100000;
const char* const kFolder = "/usr/share/color/icc/ghostscript";

struct LittleCms {
    LittleCms() : library(::dlopen("liblcms2.so.2", RTLD_NOW)) {
        if (!library) return;
        open = reinterpret_cast<void* (*)(const void*, uint32_t)>(::dlsym(library, "cmsOpenProfileFromMem"));
        space = reinterpret_cast<uint32_t (*)(void*)>(::dlsym(library, "cmsGetColorSpace"));
        tag = reinterpret_cast<void* (*)(void*, uint32_t)>(::dlsym(library, "cmsReadTag"));
        close = reinterpret_cast<int (*)(void*)>(::dlsym(library, "cmsCloseProfile"));
    }
    void* library;
    void* (*open)(const void*, uint32_t) = nullptr;
    uint32_t (*space)(void*) = nullptr;
    void* (*tag)(void*, uint32_t) = nullptr;
    int (*close)(void*) = nullptr;
};

std::string Bytes(const std::string& name) {
    std::ifstream in(std::string(kFolder) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Ours(benchmark::State& state, const std::string& name) {
    const std::string bytes = Bytes(name);
    const GBuffer buffer(bytes.data(), static_cast<int>(bytes.size()));
    std::vector<double> white;
    std::vector<double> black;
    double sum = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < kReads; ++i) {
            GOICCProfile profile(std::make_unique<GMemoryInStream>(buffer));
            sum += profile.GetColorSpaceType();
            profile.GetMediaWhitePoint(white);
            profile.GetMediaBlackPoint(black);
            sum += white[0] + black[0];
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kReads);
}

void Lcms(benchmark::State& state, const std::string& name) {
    static LittleCms cms;
    if (!cms.open || !cms.space || !cms.tag || !cms.close) {
        state.SkipWithError("lcms2 missing");
        return;
    }
    const std::string bytes = Bytes(name);
    double sum = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < kReads; ++i) {
            void* profile = cms.open(bytes.data(), static_cast<uint32_t>(bytes.size()));
            sum += cms.space(profile);
            const double* white =
                static_cast<const double*>(cms.tag(profile, GOICCProfile::Signature("wtpt")));
            const double* black =
                static_cast<const double*>(cms.tag(profile, GOICCProfile::Signature("bkpt")));
            sum += (white ? white[0] : 0) + (black ? black[0] : 0);
            cms.close(profile);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kReads);
}

const int registered = [] {
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(kFolder, error)) {
        if (item.path().extension() != ".icc") continue;
        const std::string name = item.path().filename().string();
        benchmark::RegisterBenchmark(("ICC/" + name + "/Ours").c_str(),
                                     [name](benchmark::State& s) { Ours(s, name); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ICC/" + name + "/lcms2").c_str(),
                                     [name](benchmark::State& s) { Lcms(s, name); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

}  // namespace
