// Replays the checked-in seeds of the sessions' fuzz targets through the
// entry functions the fuzzers call.

#include <gtest/gtest.h>

#include "../../../fuzz/EditLogFuzzEntries.h"
#include "../../../fuzz/PrivateDataFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(SessionsFuzzCorpusReplay, PrivateData) {
    fuzzreplay::Replay("PrivateDataFuzz", vandrelfuzz::FuzzPrivateData);
}

TEST(SessionsFuzzCorpusReplay, EditLog) { fuzzreplay::Replay("EditLogFuzz", vandrelfuzz::FuzzEditLog); }

}  // namespace
