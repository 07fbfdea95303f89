// Replays the checked-in seeds of the optional-content fuzz target through the
// entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/OCPropertiesFuzzEntries.h"
#include "pdf/engine/GOLib.h"
#include "support/FuzzReplay.h"
#include "support/TestPaths.h"

TEST(OCPropertiesFuzzCorpusReplay, Open) {
    ASSERT_TRUE(GOLib::Initialize());
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "OCPropertiesFuzz", vandrelfuzz::FuzzOCProperties);
    EXPECT_TRUE(vandrelfuzz::FuzzOCProperties(nullptr, 0));
    GOLib::Terminate();
}
