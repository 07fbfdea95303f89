// Replays the checked-in seeds of the composite width-array fuzz target
// through the entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/CIDWidthArraysFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(CIDWidthArraysFuzzReplay, Lists) {
    fuzzreplay::Replay("CIDWidthArraysFuzz", vandrelfuzz::FuzzCIDWidthArrays);
}
