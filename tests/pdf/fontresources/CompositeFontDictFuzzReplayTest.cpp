// Replays the checked-in seeds of the composite font dictionary fuzz target
// through the entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/CompositeFontDictFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(CompositeFontDictFuzzReplay, Texts) {
    fuzzreplay::Replay("CompositeFontDictFuzz", vandrelfuzz::FuzzCompositeFontDict);
}
