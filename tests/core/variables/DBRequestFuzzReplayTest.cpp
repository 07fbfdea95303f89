// The seeds of the database request fuzz target, replayed through its entry.
#include <gtest/gtest.h>

#include "../../../fuzz/DBRequestFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(DBRequestFuzzCorpusReplay, DescriptionReader) {
    fuzzreplay::Replay("DBRequestFuzz", vandrelfuzz::FuzzDBRequest);
}

}  // namespace
