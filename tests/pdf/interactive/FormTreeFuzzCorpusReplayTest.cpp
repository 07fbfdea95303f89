// Replays the checked-in seeds of the form fuzz target through the entry
// function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/FormTreeFuzzEntries.h"
#include "pdf/engine/GOLib.h"
#include "support/FuzzReplay.h"

TEST(FormTreeFuzzCorpusReplay, Seeds) {
    ASSERT_TRUE(GOLib::Initialize());
    fuzzreplay::Replay("FormTreeFuzz", vandrelfuzz::FuzzFormTree);
    GOLib::Terminate();
}
