// Replays the checked-in seeds of the sessions' fuzz targets through the
// entry functions the fuzzers call.

#include <gtest/gtest.h>

#include "../../../fuzz/ActiveSessionFuzzEntries.h"
#include "../../../fuzz/EditLogFuzzEntries.h"
#include "../../../fuzz/HistoryFuzzEntries.h"
#include "../../../fuzz/PrivateDataFuzzEntries.h"
#include "../../../fuzz/RawScanFuzzEntries.h"
#include "../../../fuzz/SessionLoadingFuzzEntries.h"
#include "../../../fuzz/Version1SessionsFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

// The first argument names the seeds and the second is the function that receives them, so the two
// must stay paired. Each target has its own test, which lets a failing one be run alone with a
// test filter.
TEST(SessionsFuzzCorpusReplay, PrivateData) {
    fuzzreplay::Replay("PrivateDataFuzz", vandrelfuzz::FuzzPrivateData);
}

TEST(SessionsFuzzCorpusReplay, EditLog) { fuzzreplay::Replay("EditLogFuzz", vandrelfuzz::FuzzEditLog); }

TEST(SessionsFuzzCorpusReplay, RawScan) { fuzzreplay::Replay("RawScanFuzz", vandrelfuzz::FuzzRawScan); }

TEST(SessionsFuzzCorpusReplay, Version1Sessions) {
    fuzzreplay::Replay("Version1SessionsFuzz", vandrelfuzz::FuzzVersion1Sessions);
}

TEST(SessionsFuzzCorpusReplay, ActiveSession) {
    fuzzreplay::Replay("ActiveSessionFuzz", vandrelfuzz::FuzzActiveSession);
}

TEST(SessionsFuzzCorpusReplay, History) { fuzzreplay::Replay("HistoryFuzz", vandrelfuzz::FuzzHistory); }
// The targets are listed by hand: a new one needs its entry header included above and a test of
// its own here, or its seeds are not replayed by this program.
TEST(SessionsFuzzCorpusReplay, SessionLoading) {
    fuzzreplay::Replay("SessionLoadingFuzz", vandrelfuzz::FuzzSessionLoading);
}

}  // namespace
