// Replays the checked-in seeds of the signature check's fuzz target through
// the entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/SignatureVerifyFuzzEntries.h"
#include "pdf/engine/GOLib.h"
#include "support/FuzzReplay.h"

TEST(SignatureVerifyFuzzCorpusReplay, Seeds) {
    ASSERT_TRUE(GOLib::Initialize());
    fuzzreplay::Replay("SignatureVerifyFuzz", vandrelfuzz::FuzzSignatureVerify);
    GOLib::Terminate();
}
