// Replays the checked-in seeds of the calibrated-space fuzz target through
// the entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/CalibratedSpaceFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/PdfDocTestSupport.h"

namespace {

class CalibratedSpaceFuzzCorpusReplay : public PdfDocTest {
protected:
    CalibratedSpaceFuzzCorpusReplay() : PdfDocTest("vandrel-calibratedfuzz") {}
};

TEST_F(CalibratedSpaceFuzzCorpusReplay, Seeds) {
    fuzzreplay::Replay("CalibratedSpaceFuzz", vandrelfuzz::FuzzCalibratedSpace);
}

}  // namespace
