// Replays the checked-in seeds of the graphics document fuzz target through
// the entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/GraphicsDocFuzzEntries.h"
#include "pdf/engine/GOLib.h"
#include "support/FuzzReplay.h"
#include "support/TestPaths.h"

TEST(GraphicsDocFuzzCorpusReplay, Open) {
    ASSERT_TRUE(GOLib::Initialize());
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "GraphicsDocFuzz", vandrelfuzz::FuzzGraphicsDoc);
    EXPECT_TRUE(vandrelfuzz::FuzzGraphicsDoc(nullptr, 0));
    GOLib::Terminate();
}
