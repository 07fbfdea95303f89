// The seeds of the variables layer's fuzz targets, replayed through their
// entries.
#include <gtest/gtest.h>

#include "../../../fuzz/VariableFormatFuzzEntries.h"
#include "../../../fuzz/VariablesFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(VariablesFuzzCorpusReplay, TextProperty) {
    fuzzreplay::Replay("TextPropertyFuzz", vandrelfuzz::FuzzTextProperty);
}

TEST(VariablesFuzzCorpusReplay, ConditionXml) {
    fuzzreplay::Replay("ConditionXmlFuzz", vandrelfuzz::FuzzConditionXml);
}

TEST(VariablesFuzzCorpusReplay, VariableFormat) {
    fuzzreplay::Replay("VariableFormatFuzz", vandrelfuzz::FuzzVariableFormat);
}

}  // namespace
