// Replays the checked-in seeds of the Type 0 font fuzz target through the
// entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/Type0FontFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(Type0FontFuzzReplay, Documents) { fuzzreplay::Replay("Type0FontFuzz", vandrelfuzz::FuzzType0Fonts); }
