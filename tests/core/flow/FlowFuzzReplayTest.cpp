// The seeds of the flow fuzz targets, replayed through their entries.
#include <gtest/gtest.h>

#include "../../../fuzz/FlowRegExpFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(FlowFuzzCorpusReplay, RegExpValues) {
    fuzzreplay::Replay("FlowRegExpFuzz", vandrelfuzz::FuzzFlowRegExp);
}

}  // namespace
