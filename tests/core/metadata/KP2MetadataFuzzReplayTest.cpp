// The seeds of the certification metadata fuzz target, replayed through its
// entry.
#include <gtest/gtest.h>

#include "../../../fuzz/KP2MetadataFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(KP2MetadataFuzzCorpusReplay, Seeds) {
    fuzzreplay::Replay("KP2MetadataFuzz", vandrelfuzz::FuzzKP2Metadata);
}
