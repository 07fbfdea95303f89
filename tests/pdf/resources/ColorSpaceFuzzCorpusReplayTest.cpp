// Replays the checked-in seeds of the colour-space fuzz target through the
// entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/ColorSpaceFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/PdfDocTestSupport.h"

namespace {

class ColorSpaceFuzzCorpusReplay : public PdfDocTest {
protected:
    ColorSpaceFuzzCorpusReplay() : PdfDocTest("vandrel-colorspacefuzz") {}
};

TEST_F(ColorSpaceFuzzCorpusReplay, Seeds) {
    fuzzreplay::Replay("ColorSpaceFuzz", vandrelfuzz::FuzzColorSpace);
}

}  // namespace
