// The seeds of the option set fuzz target, replayed through its entry.
#include <gtest/gtest.h>

#include "../../../fuzz/OptionSetsFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(OptionSetsFuzzCorpusReplay, OptionSets) {
    fuzzreplay::Replay("OptionSetsFuzz", vandrelfuzz::FuzzOptionSets);
}

}  // namespace
