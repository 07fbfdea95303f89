// Replays the checked-in seeds of the graphic-state fuzz target through the
// entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/GraphicStateFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/PdfDocTestSupport.h"

namespace {

class GraphicStateFuzzCorpusReplay : public PdfDocTest {
protected:
    GraphicStateFuzzCorpusReplay() : PdfDocTest("vandrel-graphicstatefuzz") {}
};

TEST_F(GraphicStateFuzzCorpusReplay, Seeds) {
    fuzzreplay::Replay("GraphicStateFuzz", vandrelfuzz::FuzzGraphicState);
}

}  // namespace
