// Replays the checked-in seeds of the RAR extraction's fuzz target.

#include <gtest/gtest.h>

#include "../../../../fuzz/RarFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(RarFuzzCorpusReplay, Seeds) { fuzzreplay::Replay("RarExtractFuzz", vandrelfuzz::FuzzRarExtract); }
