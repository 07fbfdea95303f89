// Replays the checked-in seeds of the file handler's fuzz targets through
// the entry functions the fuzzers call.

#include <gtest/gtest.h>

#include "../../../fuzz/FileHandlerFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(FileHandlerFuzzCorpusReplay, AppleDouble) {
    fuzzreplay::Replay("AppleDoubleFuzz", vandrelfuzz::FuzzAppleDouble);
}
