#pragma once

// Replays the checked-in seeds of a fuzz target (fuzz/corpus/<target>/)
// through the entry function the fuzzer calls.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/TestPaths.h"

namespace fuzzreplay {

using Entry = bool (*)(const uint8_t*, size_t);

// Every seed of corpus/<target>/ must pass; the folder must hold one.
inline void Replay(const char* corpus, const char* target, Entry entry) {
    std::filesystem::path folder = std::filesystem::path(corpus) / target;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        if (!item.is_regular_file()) continue;
        std::ifstream in(item.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << item.path();
        ++files;
    }
    EXPECT_GT(files, 0) << "no seeds in " << folder;
}

// The checked-in seeds of the target and the empty input.
inline void Replay(const char* target, Entry entry) {
    Replay(testpaths::FuzzCorpus(), target, entry);
    EXPECT_TRUE(entry(nullptr, 0));
}

}  // namespace fuzzreplay
