// Replays the checked-in seeds of the image fuzz target through the entry
// function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/ImageFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/PdfDocTestSupport.h"

namespace {

class ImageFuzzCorpusReplay : public PdfDocTest {
protected:
    ImageFuzzCorpusReplay() : PdfDocTest("vandrel-imagefuzz") {}
};

TEST_F(ImageFuzzCorpusReplay, Seeds) { fuzzreplay::Replay("ImageFuzz", vandrelfuzz::FuzzImageResource); }

}  // namespace
