// The seeds of the XMP dataset fuzz target, replayed through its entry.
#include <gtest/gtest.h>

#include "../../../fuzz/XMPDatasetFuzzEntries.h"
#include "MetadataTestHost.h"
#include "support/FuzzReplay.h"

TEST(XMPDatasetFuzzCorpusReplay, Datasets) {
    fuzzreplay::Replay("XMPDatasetFuzz", vandrelfuzz::FuzzXMPDataset);
    metadatatest::TakeMessages();
}
