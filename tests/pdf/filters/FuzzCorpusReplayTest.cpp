// Replays the checked-in seeds of the PDF layer's fuzz targets through the
// entry functions the fuzzers call.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../../fuzz/PDFFuzzEntries.h"

namespace {

TEST(PDFFuzzCorpusReplay, JPXDecode) {
    std::filesystem::path folder = std::filesystem::path(VANDREL_FUZZ_CORPUS) / "JPXDecodeFuzz";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        if (!item.is_regular_file()) continue;
        std::ifstream in(item.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(vandrelfuzz::FuzzJPXDecode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
            << item.path();
        ++files;
    }
    EXPECT_GT(files, 0);
    EXPECT_TRUE(vandrelfuzz::FuzzJPXDecode(nullptr, 0));
}

}  // namespace
