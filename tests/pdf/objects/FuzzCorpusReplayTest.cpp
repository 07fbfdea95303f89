// Replays the checked-in seeds of the PDF object layer's fuzz targets through
// the entry functions the fuzzers call.

#include <gtest/gtest.h>

#include "../../../fuzz/PDFObjectsFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(PDFObjectsFuzzCorpusReplay, PDFHeader) {
    fuzzreplay::ReplayCorpus(VANDREL_FUZZ_CORPUS, "PDFHeaderFuzz", vandrelfuzz::FuzzPDFHeader);
}

}  // namespace
