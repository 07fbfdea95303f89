// Replays the checked-in seeds of the stream filters' fuzz targets through
// the entry functions the fuzzers call.

#include <gtest/gtest.h>

#include "../../../fuzz/PDFFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/TestPaths.h"

namespace {

TEST(PDFFiltersFuzzCorpusReplay, JPXDecode) {
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "JPXDecodeFuzz", vandrelfuzz::FuzzJPXDecode);
    EXPECT_TRUE(vandrelfuzz::FuzzJPXDecode(nullptr, 0));
}

}  // namespace
