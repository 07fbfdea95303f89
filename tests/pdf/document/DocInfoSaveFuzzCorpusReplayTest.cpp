// Replays the checked-in seeds of the document information fuzz target
// through the entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/DocInfoSaveFuzzEntries.h"
#include "pdf/engine/GOLib.h"
#include "support/FuzzReplay.h"
#include "support/TestPaths.h"

TEST(DocInfoSaveFuzzCorpusReplay, Open) {
    ASSERT_TRUE(GOLib::Initialize());
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "DocInfoSaveFuzz", vandrelfuzz::FuzzDocInfoSave);
    EXPECT_TRUE(vandrelfuzz::FuzzDocInfoSave(nullptr, 0));
    GOLib::Terminate();
}
