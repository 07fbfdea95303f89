// Replays the checked-in seeds of the content syntax fuzz target through the
// entry function the fuzzer calls.

#include <gtest/gtest.h>

#include "../../../fuzz/ContentSyntaxFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/PdfDocTestSupport.h"

namespace {

class ContentSyntaxFuzzCorpusReplay : public PdfDocTest {
protected:
    ContentSyntaxFuzzCorpusReplay() : PdfDocTest("vandrel-syntaxfuzz") {}
};

TEST_F(ContentSyntaxFuzzCorpusReplay, ReadsBackAsWritten) {
    fuzzreplay::Replay("ContentSyntaxFuzz", vandrelfuzz::FuzzContentSyntax);
}

}  // namespace
