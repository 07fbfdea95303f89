// The seeds of the property fields' fuzz target, replayed through its entry.
#include <gtest/gtest.h>

#include "../../../fuzz/FieldsFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(FieldsFuzzCorpusReplay, ValueDescription) {
    fuzzreplay::Replay("ValueDescriptionFuzz", vandrelfuzz::FuzzValueDescription);
}

}  // namespace
