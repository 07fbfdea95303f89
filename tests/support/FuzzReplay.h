#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fuzzreplay {

using Entry = bool (*)(const uint8_t*, size_t);

// Every checked-in seed of the target (fuzz/corpus/<target>/) and the empty
// input, through the entry function the fuzzer calls.
inline void Replay(const char* target, Entry entry) {
    std::filesystem::path folder = std::filesystem::path(VANDREL_FUZZ_CORPUS) / target;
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
    EXPECT_TRUE(entry(nullptr, 0));
}

}  // namespace fuzzreplay
