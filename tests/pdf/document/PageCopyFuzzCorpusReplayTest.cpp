// Replays the checked-in seeds of the page-copy fuzz target through the entry
// function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/PageCopyFuzzEntries.h"
#include "pdf/engine/GOLib.h"
#include "support/FuzzReplay.h"
#include "support/TestPaths.h"

TEST(PageCopyFuzzCorpusReplay, Open) {
    ASSERT_TRUE(GOLib::Initialize());
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "PageCopyFuzz", vandrelfuzz::FuzzPageCopy);
    EXPECT_TRUE(vandrelfuzz::FuzzPageCopy(nullptr, 0));
    GOLib::Terminate();
}
