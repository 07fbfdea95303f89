// Replays the checked-in seeds of the font descriptor fuzz target through the
// entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/FontDescriptorFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(FontDescriptorFuzzReplay, Fonts) {
    fuzzreplay::Replay("FontDescriptorFuzz", vandrelfuzz::FuzzFontDescriptor);
}
