// Replays the checked-in seeds of the page-label fuzz target through the entry
// function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/PageLabelFuzzEntries.h"
#include "pdf/engine/GOLib.h"
#include "support/FuzzReplay.h"
#include "support/TestPaths.h"

TEST(PageLabelFuzzCorpusReplay, Open) {
    ASSERT_TRUE(GOLib::Initialize());
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "PageLabelFuzz", vandrelfuzz::FuzzPageLabels);
    EXPECT_TRUE(vandrelfuzz::FuzzPageLabels(nullptr, 0));
    GOLib::Terminate();
}
