// The seeds of the encoded-word fuzz target, replayed through its entry.
#include <gtest/gtest.h>

#include "../../../fuzz/EncodedWordsFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(XmlFuzzCorpusReplay, EncodedWords) {
    fuzzreplay::Replay("EncodedWordsFuzz", vandrelfuzz::FuzzEncodedWords);
}

}  // namespace
