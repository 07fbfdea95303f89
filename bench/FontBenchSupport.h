#pragma once

// Fonts and the fontTools contender of the font benchmarks. The fonts come
// from the Debian packages of scripts/install-deps.sh; fontTools runs as a
// child Python process over the same files.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "BenchScratch.h"

namespace fontbench {

inline const std::string kUrwType1 = "/usr/share/fonts/type1/urw-base35/";
inline const std::string kUrwOpenType = "/usr/share/fonts/opentype/urw-base35/";
inline const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::string kWqyMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The files of a folder with the extension, sorted.
inline std::vector<std::string> Files(const std::string& folder, const std::string& extension) {
    std::vector<std::string> files;
    std::error_code ignored;
    for (const auto& item : std::filesystem::directory_iterator(folder, ignored)) {
        if (item.path().extension() == extension) files.push_back(item.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bytes of one table of an sfnt file; empty when it has none.
inline std::string SfntTable(const std::string& file, const char tag[4]) {
    auto be = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | static_cast<uint8_t>(at + i < file.size() ? file[at + i] : 0);
        return v;
    };
    for (uint32_t i = 0, n = be(4, 2); i < n; ++i) {
        const size_t record = 12 + 16 * i;
        if (file.compare(record, 4, tag, 4) != 0) continue;
        const uint32_t offset = be(record + 8, 4), length = be(record + 12, 4);
        return offset + static_cast<uint64_t>(length) <= file.size() ? file.substr(offset, length)
                                                                     : std::string();
    }
    return std::string();
}

// A Python that imports fontTools; empty when there is none.
inline const std::string& Python() {
    static const std::string python = [] {
        for (const char* candidate : {"python3", "/usr/bin/python3"}) {
            if (benchchild::RunTool({candidate, "-c", "import fontTools"}).peakKb >= 0)
                return std::string(candidate);
        }
        return std::string();
    }();
    return python;
}

// Runs a script with fontTools in a child, its arguments after it; false
// when it fails.
inline bool RunFontTools(const std::string& script, const std::vector<std::string>& args) {
    if (Python().empty()) return false;
    const std::string file = benchscratch::Folder("fontbench") + "/contender.py";
    std::ofstream(file) << script;
    std::vector<std::string> command{Python(), file};
    command.insert(command.end(), args.begin(), args.end());
    return benchchild::RunTool(command).peakKb >= 0;
}

// Registers name/Ours and name/fontTools: each iteration runs the whole job
// once (the job repeats its work itself).
template <class Ours>
int Register(const std::string& name, Ours ours, std::string script, std::vector<std::string> args) {
    benchmark::RegisterBenchmark((name + "/Ours").c_str(),
                                 [ours](benchmark::State& state) {
                                     for (auto _ : state) {
                                         if (!ours()) state.SkipWithError("our side failed");
                                     }
                                 })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark((name + "/fontTools").c_str(),
                                 [script, args](benchmark::State& state) {
                                     for (auto _ : state) {
                                         if (!RunFontTools(script, args))
                                             state.SkipWithError("fontTools failed");
                                     }
                                 })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    return 2;
}

}  // namespace fontbench
