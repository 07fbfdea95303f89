// The seeds of the flow fuzz targets, replayed through their entries.
#include <gtest/gtest.h>

#include "../../../fuzz/FlowMaskFuzzEntries.h"
#include "../../../fuzz/FlowRegExpFuzzEntries.h"
#include "../../../fuzz/FlowTextFuzzEntries.h"
#include "../../../fuzz/LeaveOriginalsListFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

// The target name and the entry have to stay a pair, here and in the tests below: the name selects
// whose seeds are replayed and the entry is the function that receives them, so renaming a target
// touches both arguments.
TEST(FlowFuzzCorpusReplay, RegExpValues) {
    fuzzreplay::Replay("FlowRegExpFuzz", vandrelfuzz::FuzzFlowRegExp);
}

TEST(FlowFuzzCorpusReplay, FlowTexts) { fuzzreplay::Replay("FlowTextFuzz", vandrelfuzz::FuzzFlowText); }

TEST(FlowFuzzCorpusReplay, FilterMasks) { fuzzreplay::Replay("FlowMaskFuzz", vandrelfuzz::FuzzFlowMask); }

TEST(FlowFuzzCorpusReplay, LeaveOriginalsLists) {
    fuzzreplay::Replay("LeaveOriginalsListFuzz", vandrelfuzz::FuzzLeaveOriginalsList);
}

}  // namespace
