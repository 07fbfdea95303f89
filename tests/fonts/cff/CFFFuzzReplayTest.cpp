// Replays the checked-in seeds of the CFF fuzz targets through the entry
// functions the fuzzers call.

#include <gtest/gtest.h>

#include "../../../fuzz/CFFFuzzEntries.h"
#include "../../../fuzz/CharStringFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(CFFFuzzReplay, Objects) { fuzzreplay::Replay("CFFObjectsFuzz", vandrelfuzz::FuzzCFFObjects); }

TEST(CFFFuzzReplay, Font) { fuzzreplay::Replay("CFFFontFuzz", vandrelfuzz::FuzzCFFFont); }

TEST(CFFFuzzReplay, FontUrw) { fuzzreplay::Replay("CFFFontUrwFuzz", vandrelfuzz::FuzzCFFFontUrw); }

TEST(CFFFuzzReplay, CharStrings) { fuzzreplay::Replay("CharStringFuzz", vandrelfuzz::FuzzCharStrings); }

TEST(CFFFuzzReplay, Type1CharStrings) {
    fuzzreplay::Replay("Type1CharStringFuzz", vandrelfuzz::FuzzType1CharStrings);
}
