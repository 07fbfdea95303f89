// Replays the checked-in seeds of the version-2 data's fuzz targets through
// the entry functions the fuzzers call.

#include <gtest/gtest.h>

#include "../../../fuzz/KP2FuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(KP2FuzzCorpusReplay, Properties) {
    fuzzreplay::Replay("KP2PropertiesFuzz", vandrelfuzz::FuzzKP2Properties);
}

TEST(KP2FuzzCorpusReplay, ReadXMP) { fuzzreplay::Replay("KP2ReadXMPFuzz", vandrelfuzz::FuzzKP2ReadXMP); }

TEST(KP2FuzzCorpusReplay, PacketTree) {
    fuzzreplay::Replay("KP2PacketTreeFuzz", vandrelfuzz::FuzzKP2PacketTree);
}

}  // namespace
