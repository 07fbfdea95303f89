// Replays the checked-in seeds of the variable-set file's fuzz target; each
// runs on a thread with a 512 KB stack.

#include <gtest/gtest.h>

#include "../../../fuzz/VariableSetFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(VariableSetFuzzThreadReplay, Seeds) {
    fuzzreplay::Replay("VariableSetFuzz", vandrelfuzz::FuzzVariableSet);
}
