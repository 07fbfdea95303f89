// Replays the checked-in seeds of the font name fuzz target through the
// entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/FontNameFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(FontNameFuzzReplay, Names) { fuzzreplay::Replay("FontNameFuzz", vandrelfuzz::FuzzFontName); }
