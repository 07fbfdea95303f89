// Replays the checked-in seeds of the content generator's fuzz target
// through the entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/ContentGeneratorFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/PdfDocTestSupport.h"

namespace {

class ContentGeneratorFuzzCorpusReplay : public PdfDocTest {
protected:
    ContentGeneratorFuzzCorpusReplay() : PdfDocTest("vandrel-generatorfuzz") {}
};

TEST_F(ContentGeneratorFuzzCorpusReplay, WritesTheSameTwiceAndParsesAgain) {
    fuzzreplay::Replay("ContentGeneratorFuzz", vandrelfuzz::FuzzContentGenerator);
}

}  // namespace
