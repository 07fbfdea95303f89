// Replays the checked-in seeds of the request tree's fuzz target.

#include <gtest/gtest.h>

#include "../../../fuzz/RequestTreeFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(RequestTreeFuzzCorpusReplay, Seeds) {
    fuzzreplay::Replay("RequestTreeFuzz", vandrelfuzz::FuzzRequestTree);
}
