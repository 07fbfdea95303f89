// Replays the checked-in seeds of the 'GSUB' and TrueType fuzz targets
// through the entry functions the fuzzers call.

#include <gtest/gtest.h>

#include "../../../fuzz/TrueTypeFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(TrueTypeFuzzReplay, GSUBTable) { fuzzreplay::Replay("GSUBTableFuzz", vandrelfuzz::FuzzGSUBTable); }

TEST(TrueTypeFuzzReplay, TrueTypeFont) {
    fuzzreplay::Replay("TrueTypeFontFuzz", vandrelfuzz::FuzzTrueTypeFont);
}
