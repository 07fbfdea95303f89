// Replays the checked-in seeds of the outline fuzz target through the entry
// function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/OutlineFuzzEntries.h"
#include "pdf/engine/GOLib.h"
#include "support/FuzzReplay.h"
#include "support/TestPaths.h"

TEST(OutlineFuzzCorpusReplay, Open) {
    ASSERT_TRUE(GOLib::Initialize());
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "OutlineFuzz", vandrelfuzz::FuzzOutlineTree);
    EXPECT_TRUE(vandrelfuzz::FuzzOutlineTree(nullptr, 0));
    GOLib::Terminate();
}
