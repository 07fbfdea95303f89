// The seeds of the embedded XMP fuzz target, replayed through its entry.
#include <gtest/gtest.h>

#include "../../../fuzz/EmbeddedXMPFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(EmbeddedXMPFuzzCorpusReplay, Seeds) {
    fuzzreplay::Replay("EmbeddedXMPFuzz", vandrelfuzz::FuzzEmbeddedXMP);
}
