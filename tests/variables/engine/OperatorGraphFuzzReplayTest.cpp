// Replays the checked-in seeds of the operator graph's fuzz target; each runs
// on a thread with a 512 KB stack.

#include <gtest/gtest.h>

#include "../../../fuzz/OperatorGraphFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(OperatorGraphFuzzThreadReplay, Seeds) {
    fuzzreplay::Replay("OperatorGraphFuzz", vandrelfuzz::FuzzOperatorGraph);
}
