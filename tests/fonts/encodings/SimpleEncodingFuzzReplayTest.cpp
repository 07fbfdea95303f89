// Replays the checked-in seeds of the simple font encoding fuzz target
// through the entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/SimpleEncodingFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(SimpleEncodingFuzzReplay, Encodings) {
    fuzzreplay::Replay("SimpleEncodingFuzz", vandrelfuzz::FuzzSimpleEncoding);
}
