// Replays the checked-in seeds of the Separation and DeviceN fuzz target
// through the entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/SpecialColorSpaceFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/PdfDocTestSupport.h"

namespace {

class SpecialColorSpaceFuzzCorpusReplay : public PdfDocTest {
protected:
    SpecialColorSpaceFuzzCorpusReplay() : PdfDocTest("vandrel-specialfuzz") {}
};

TEST_F(SpecialColorSpaceFuzzCorpusReplay, Seeds) {
    fuzzreplay::Replay("SpecialColorSpaceFuzz", vandrelfuzz::FuzzSpecialColorSpace);
}

}  // namespace
