// Replays the checked-in seeds of the page access fuzz target through the
// entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/PageAccessFuzzEntries.h"
#include "pdf/engine/GOLib.h"
#include "support/FuzzReplay.h"
#include "support/TestPaths.h"

TEST(PageAccessFuzzCorpusReplay, Open) {
    ASSERT_TRUE(GOLib::Initialize());
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "PageAccessFuzz", vandrelfuzz::FuzzPageAccess);
    EXPECT_TRUE(vandrelfuzz::FuzzPageAccess(nullptr, 0));
    GOLib::Terminate();
}
