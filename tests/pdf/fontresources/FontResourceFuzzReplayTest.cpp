// Replays the checked-in seeds of the font resource fuzz target through the
// entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/FontResourceFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(FontResourceFuzzReplay, Documents) {
    fuzzreplay::Replay("FontResourceFuzz", vandrelfuzz::FuzzFontResources);
}
