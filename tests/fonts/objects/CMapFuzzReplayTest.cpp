// Replays the checked-in seeds of the CMap resource fuzz target through the
// entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/CMapFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(CMapFuzzReplay, Parser) { fuzzreplay::Replay("CMapParserFuzz", vandrelfuzz::FuzzCMapParser); }
