// Replays the checked-in seeds of the ICC profile fuzz target through the
// entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/ICCProfileFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(ICCProfileFuzzCorpusReplay, Seeds) { fuzzreplay::Replay("ICCProfileFuzz", vandrelfuzz::FuzzICCProfile); }

}  // namespace
