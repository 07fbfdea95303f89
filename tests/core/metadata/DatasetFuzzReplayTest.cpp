// The seeds of the dataset fuzz target, replayed through its entry.
#include <gtest/gtest.h>

#include "../../../fuzz/DatasetFuzzEntries.h"
#include "MetadataTestHost.h"
#include "support/FuzzReplay.h"

TEST(DatasetFuzzCorpusReplay, Datasets) {
    fuzzreplay::Replay("DatasetFuzz", vandrelfuzz::FuzzDataset);
    metadatatest::TakeMessages();
}
