// Replays the checked-in seeds of the tiling pattern fuzz target through the
// entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/TilingPatternFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/PdfDocTestSupport.h"

namespace {

class TilingPatternFuzzCorpusReplay : public PdfDocTest {
protected:
    TilingPatternFuzzCorpusReplay() : PdfDocTest("vandrel-tilingfuzz") {}
};

TEST_F(TilingPatternFuzzCorpusReplay, TilingPatternSeeds) {
    fuzzreplay::Replay("TilingPatternFuzz", vandrelfuzz::FuzzTilingPattern);
}

}  // namespace
