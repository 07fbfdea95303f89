// Replays the checked-in seeds of the document fuzz target through the entry
// function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/DocFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/TestPaths.h"

TEST(DocFuzzCorpusReplay, Open) {
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "DocOpenFuzz", vandrelfuzz::FuzzDocOpen);
}

TEST(DocFuzzCorpusReplay, EmptyInput) { EXPECT_TRUE(vandrelfuzz::FuzzDocOpen(nullptr, 0)); }
