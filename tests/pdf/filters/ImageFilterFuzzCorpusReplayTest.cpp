// Replays the checked-in seeds of the image filters' fuzz targets through
// the entry functions the fuzzers call.

#include <gtest/gtest.h>

#include "../../../fuzz/ImageFilterFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(ImageFilterFuzzCorpusReplay, EveryTarget) {
    fuzzreplay::Replay("DCTDecodeFuzz", vandrelfuzz::FuzzDCTDecode);
    fuzzreplay::Replay("CCITTDecodeFuzz", vandrelfuzz::FuzzCCITTDecode);
    fuzzreplay::Replay("JBIG2DecodeFuzz", vandrelfuzz::FuzzJBIG2Decode);
    fuzzreplay::Replay("JPXBoxesFuzz", vandrelfuzz::FuzzJPXBoxes);
}
