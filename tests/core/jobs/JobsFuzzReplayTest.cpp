// The seeds of the job ticket fuzz target, replayed through its entry.
#include <gtest/gtest.h>

#include "../../../fuzz/TicketFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(JobsFuzzCorpusReplay, TicketOpen) { fuzzreplay::Replay("TicketOpenFuzz", vandrelfuzz::FuzzTicketOpen); }

}  // namespace
