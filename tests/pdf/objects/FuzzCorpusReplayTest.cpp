// Replays the checked-in seeds of the PDF object layer's fuzz targets through
// the entry functions the fuzzers call.

#include <gtest/gtest.h>

#include "../../../fuzz/PDFObjectsFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/TestPaths.h"

namespace {

TEST(PDFObjectsFuzzCorpusReplay, PDFHeader) {
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "PDFHeaderFuzz", vandrelfuzz::FuzzPDFHeader);
    EXPECT_TRUE(vandrelfuzz::FuzzPDFHeader(nullptr, 0));
}

}  // namespace
