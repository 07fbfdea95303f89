// Replays the checked-in seeds of the annotation fuzz target through the
// entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/AnnotationFuzzEntries.h"
#include "pdf/engine/GOLib.h"
#include "support/FuzzReplay.h"
#include "support/TestPaths.h"

TEST(AnnotationFuzzCorpusReplay, Open) {
    ASSERT_TRUE(GOLib::Initialize());
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "AnnotationFuzz", vandrelfuzz::FuzzAnnotations);
    EXPECT_TRUE(vandrelfuzz::FuzzAnnotations(nullptr, 0));
    GOLib::Terminate();
}
