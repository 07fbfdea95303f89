// Replays the checked-in seeds of the image filters' fuzz targets through
// the entry functions the fuzzers call.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../../fuzz/ImageFilterFuzzEntries.h"

namespace {

using Entry = bool (*)(const uint8_t*, size_t);

void Replay(const char* target, Entry entry) {
    const std::filesystem::path folder = std::filesystem::path(VANDREL_FUZZ_CORPUS) / target;
    int seeds = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(file.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << file.path();
        ++seeds;
    }
    EXPECT_GT(seeds, 0) << target;
    EXPECT_TRUE(entry(nullptr, 0)) << target;
}

}  // namespace

TEST(ImageFilterFuzzCorpusReplay, EveryTarget) {
    Replay("DCTDecodeFuzz", vandrelfuzz::FuzzDCTDecode);
    Replay("CCITTDecodeFuzz", vandrelfuzz::FuzzCCITTDecode);
    Replay("JBIG2DecodeFuzz", vandrelfuzz::FuzzJBIG2Decode);
    Replay("JPXBoxesFuzz", vandrelfuzz::FuzzJPXBoxes);
}
