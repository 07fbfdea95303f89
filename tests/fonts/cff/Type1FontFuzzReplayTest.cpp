// Replays the checked-in seeds of the Type 1 font fuzz target.

#include <gtest/gtest.h>

#include "../../../fuzz/Type1FontFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(CFFFuzzReplay, Type1Fonts) { fuzzreplay::Replay("Type1FontFuzz", vandrelfuzz::FuzzType1Font); }
