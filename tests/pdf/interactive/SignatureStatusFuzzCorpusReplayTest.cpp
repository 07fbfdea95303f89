// Replays the checked-in seeds of the signature status fuzz target through
// the entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/SignatureStatusFuzzEntries.h"
#include "pdf/document/GOLib.h"
#include "support/FuzzReplay.h"

TEST(SignatureStatusFuzzCorpusReplay, Seeds) {
    ASSERT_TRUE(GOLib::Initialize());
    fuzzreplay::Replay("SignatureStatusFuzz", vandrelfuzz::FuzzSignatureStatus);
    GOLib::Terminate();
}
