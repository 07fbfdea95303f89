// Replays the checked-in seeds of the path fuzz target through the entry
// function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/PathHitTestFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(PathHitTestFuzzCorpusReplay, Seeds) {
    fuzzreplay::Replay("PathHitTestFuzz", vandrelfuzz::FuzzPathHitTest);
}

}  // namespace
