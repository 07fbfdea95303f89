// Replays the checked-in seeds of the RAR extraction's fuzz target.

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "../../../fuzz/RarFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(RarFuzzCorpusReplay, Seeds) {
    fuzzreplay::Replay("RarExtractFuzz", vandrelfuzz::FuzzRarExtract);
    std::error_code ignored;
    std::filesystem::remove_all(vandrelfuzz::RarScratch(), ignored);
}
