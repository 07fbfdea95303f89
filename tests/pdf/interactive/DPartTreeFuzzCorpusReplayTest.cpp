// Replays the checked-in seeds of the document-part fuzz target through the entry
// function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/DPartTreeFuzzEntries.h"
#include "pdf/engine/GOLib.h"
#include "support/FuzzReplay.h"
#include "support/TestPaths.h"

TEST(DPartTreeFuzzCorpusReplay, Open) {
    ASSERT_TRUE(GOLib::Initialize());
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "DPartTreeFuzz", vandrelfuzz::FuzzDPartTree);
    EXPECT_TRUE(vandrelfuzz::FuzzDPartTree(nullptr, 0));
    GOLib::Terminate();
}
