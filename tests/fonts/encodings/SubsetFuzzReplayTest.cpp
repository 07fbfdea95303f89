// Replays the checked-in seeds of the subset fuzz targets through the entry
// functions the fuzzers call.

#include <gtest/gtest.h>

#include "../../../fuzz/SubsetFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(SubsetFuzzReplay, TrueType) {
    fuzzreplay::Replay("TrueTypeSubsetFuzz", vandrelfuzz::FuzzTrueTypeSubset);
}

TEST(SubsetFuzzReplay, CFF) { fuzzreplay::Replay("CFFSubsetFuzz", vandrelfuzz::FuzzCFFSubset); }
