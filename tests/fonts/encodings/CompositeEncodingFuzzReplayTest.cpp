// Replays the checked-in seeds of the composite encoding fuzz target through
// the entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/CompositeEncodingFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(CompositeEncodingFuzzReplay, Encoding) {
    fuzzreplay::Replay("CompositeEncodingFuzz", vandrelfuzz::FuzzCompositeEncoding);
}
