// Replays the checked-in seeds of the shading fuzz target through the entry
// function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/ShadingFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/PdfDocTestSupport.h"

namespace {

class ShadingFuzzCorpusReplay : public PdfDocTest {
protected:
    ShadingFuzzCorpusReplay() : PdfDocTest("vandrel-shadingfuzz") {}
};

TEST_F(ShadingFuzzCorpusReplay, ShadingSeeds) { fuzzreplay::Replay("ShadingFuzz", vandrelfuzz::FuzzShading); }

}  // namespace
