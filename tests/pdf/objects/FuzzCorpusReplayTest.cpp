// Replays the checked-in seeds of the PDF object layer's fuzz targets through
// the entry functions the fuzzers call.

#include <gtest/gtest.h>

#include "../../../fuzz/PDFObjectsFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(PDFObjectsFuzzCorpusReplay, PDFHeader) {
    fuzzreplay::Replay(VANDREL_FUZZ_CORPUS, "PDFHeaderFuzz", vandrelfuzz::FuzzPDFHeader);
    EXPECT_TRUE(vandrelfuzz::FuzzPDFHeader(nullptr, 0));
}

}  // namespace
