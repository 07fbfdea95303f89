// Replays the checked-in seeds of the content lexer's fuzz targets through
// the entry functions the fuzzers call.

#include <gtest/gtest.h>

#include "../../../fuzz/ContentLexerFuzzEntries.h"
#include "../../../fuzz/ContentLexerQpdfFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/PdfDocTestSupport.h"

namespace {

class ContentLexerFuzzCorpusReplay : public PdfDocTest {
protected:
    ContentLexerFuzzCorpusReplay() : PdfDocTest("vandrel-lexerfuzz") {}
};

TEST_F(ContentLexerFuzzCorpusReplay, Split) {
    fuzzreplay::Replay("ContentLexerFuzz", vandrelfuzz::FuzzContentLexer);
}

TEST_F(ContentLexerFuzzCorpusReplay, BesideQpdf) {
    fuzzreplay::Replay("ContentLexerQpdfFuzz", vandrelfuzz::FuzzContentLexerQpdf);
}

}  // namespace
