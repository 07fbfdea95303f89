// Replays the checked-in seeds of the font-file stripper fuzz targets
// through the entry functions the fuzzers call.

#include <gtest/gtest.h>

#include "../../../fuzz/FontStripperFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(FontStripperFuzzReplay, PFB) { fuzzreplay::Replay("PFBStripperFuzz", vandrelfuzz::FuzzPFBStripper); }

TEST(FontStripperFuzzReplay, PFA) { fuzzreplay::Replay("PFAStripperFuzz", vandrelfuzz::FuzzPFAStripper); }

TEST(FontStripperFuzzReplay, ASCIIHex) {
    fuzzreplay::Replay("ASCIIHexStripperFuzz", vandrelfuzz::FuzzASCIIHexStripper);
}

TEST(FontStripperFuzzReplay, Sfnt) { fuzzreplay::Replay("SfntStripperFuzz", vandrelfuzz::FuzzSfntStripper); }
