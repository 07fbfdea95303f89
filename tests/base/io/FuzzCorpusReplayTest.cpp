// Replays every checked-in seed of the fuzz targets through the same entry
// functions the fuzzers call.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../../fuzz/FuzzEntries.h"

namespace {

using Entry = bool (*)(const uint8_t*, size_t);

void Replay(const char* target, Entry entry) {
    std::filesystem::path folder = std::filesystem::path(VANDREL_FUZZ_CORPUS) / target;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        if (!item.is_regular_file()) {
            continue;
        }
        std::ifstream in(item.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << item.path();
        ++files;
    }
    EXPECT_GT(files, 0) << "no seeds in " << folder;
}

}  // namespace

TEST(FuzzCorpusReplay, Tokenizer) { Replay("TokenizerFuzz", vandrelfuzz::FuzzTokenizer); }

TEST(FuzzCorpusReplay, HexDecode) { Replay("HexDecodeFuzz", vandrelfuzz::FuzzHexDecode); }

TEST(FuzzCorpusReplay, FlateDecode) { Replay("FlateDecodeFuzz", vandrelfuzz::FuzzFlateDecode); }

TEST(FuzzCorpusReplay, SASLPrep) { Replay("SASLPrepFuzz", vandrelfuzz::FuzzSASLPrep); }

TEST(FuzzCorpusReplay, EmptyInput) {
    EXPECT_TRUE(vandrelfuzz::FuzzTokenizer(nullptr, 0));
    EXPECT_TRUE(vandrelfuzz::FuzzHexDecode(nullptr, 0));
    EXPECT_TRUE(vandrelfuzz::FuzzFlateDecode(nullptr, 0));
    EXPECT_TRUE(vandrelfuzz::FuzzSASLPrep(nullptr, 0));
}
