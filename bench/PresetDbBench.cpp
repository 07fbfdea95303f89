// Building and rescanning a preset database over a generated root of 10,000
// presets in 500 collections, beside a plain std::filesystem walk with a stat
// of every item of the same tree (what a host could do to notice changes).
// The first build reads every preset; a rescan without changes only compares
// dates. Ratios: bench/ratios.py --base Ours.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/io/GFileTypeRegistry.h"
#include "base/startup/GBaseLib.h"
#include "presets/database/GfmFileBaseFactory.h"
#include "presets/database/GfmFileDatabase.h"
#include "presets/database/PresetTestSupport.h"  // tests/, the test preset kind

namespace {

constexpr int kCollections = 500;
constexpr int kPresetsEach = 20;

GFileType* SetType() { return GFileTypeRegistry::FindByID(42); }

// The generated root, made once and removed at exit.
struct Root {
    Root() {
        GBaseLib::Initialize();
        GfmFileBaseFactory::RegisterClient(
            SetType(), std::make_unique<GfmFileBaseFactoryClientT<presettest::TestPresetFile>>(), true);
        std::string pattern = "/tmp/presetdb-bench-XXXXXX";
        if (!::mkdtemp(pattern.data())) return;
        folder = pattern;
        for (int c = 0; c < kCollections; ++c) {
            const std::string sub = folder + "/Collection " + std::to_string(c);
            std::filesystem::create_directory(sub);
            for (int p = 0; p < kPresetsEach; ++p) {
                std::ofstream(sub + "/Preset " + std::to_string(p) + ".xml")
                    << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TestPreset "
                       "xmlns=\"x\"><Version>2</Version>"
                       "<Name>Preset "
                    << c << "." << p << "</Name><Payload>values</Payload></TestPreset>\n";
            }
        }
    }
    ~Root() {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
};

Root& TheRoot() {
    static Root root;
    return root;
}

int64_t Walk(const std::string& folder) {
    int64_t seen = 0;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat st;
        if (::stat(item.path().c_str(), &st) == 0) seen += st.st_mtime != 0;
    }
    return seen;
}

void Build_Ours(benchmark::State& state) {
    const std::string& folder = TheRoot().folder;
    for (auto _ : state) {
        GfmFileDatabase db;
        db.AddRootFolder(GPathName(folder.c_str()), SetType(), GPathName(), false);
        if (db.GetRootFolderNode(0)->GetChildCount() != kCollections) state.SkipWithError("incomplete tree");
    }
}

void Walk_Plain(benchmark::State& state) {
    const std::string& folder = TheRoot().folder;
    for (auto _ : state) {
        if (Walk(folder) != kCollections * (kPresetsEach + 1)) state.SkipWithError("incomplete walk");
    }
}

void Rescan_Ours(benchmark::State& state) {
    const std::string& folder = TheRoot().folder;
    GfmFileDatabase db;
    db.AddRootFolder(GPathName(folder.c_str()), SetType(), GPathName(), false);
    db.GetRootFolderCount();
    for (auto _ : state) db.Rescan(true);
}

}  // namespace

BENCHMARK(Build_Ours)->Name("PresetDb/Build/Ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Walk_Plain)->Name("PresetDb/Build/Walk")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Rescan_Ours)->Name("PresetDb/Rescan/Ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Walk_Plain)->Name("PresetDb/Rescan/Walk")->Unit(benchmark::kMillisecond)->UseRealTime();
