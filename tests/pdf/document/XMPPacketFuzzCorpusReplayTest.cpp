// Replays the checked-in seeds of the XMP packet fuzz target through the
// entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/XMPPacketFuzzEntries.h"
#include "pdf/engine/GOLib.h"
#include "support/FuzzReplay.h"
#include "support/TestPaths.h"

TEST(XMPPacketFuzzCorpusReplay, Packets) {
    ASSERT_TRUE(GOLib::Initialize());
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "XMPPacketFuzz", vandrelfuzz::FuzzXMPPacket);
    EXPECT_TRUE(vandrelfuzz::FuzzXMPPacket(nullptr, 0));
    GOLib::Terminate();
}
