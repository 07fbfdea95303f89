#include <gtest/gtest.h>

#include "../../../fuzz/TextParserFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/PdfDocTestSupport.h"

namespace {

// The engine runs for the entries, as in the fuzz target.
class TextParserFuzzCorpusReplay : public PdfDocTest {
protected:
    TextParserFuzzCorpusReplay() : PdfDocTest("vandrel-textparserfuzz") {}
};

TEST_F(TextParserFuzzCorpusReplay, Seeds) {
    fuzzreplay::Replay("TextParserFuzz", vandrelfuzz::FuzzTextParser);
}

}  // namespace
