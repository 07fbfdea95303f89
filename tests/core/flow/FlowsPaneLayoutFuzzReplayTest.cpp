// The seeds of the flows-pane layout fuzz target, replayed through its entry.
#include <gtest/gtest.h>

#include "../../../fuzz/FlowsPaneLayoutFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(FlowFuzzCorpusReplay, FlowsPaneLayouts) {
    fuzzreplay::Replay("FlowsPaneLayoutFuzz", vandrelfuzz::FuzzFlowsPaneLayout);
}

}  // namespace
