// Replays the checked-in seeds of the PDF reader's fuzz targets through the
// entry functions the fuzzers call.

#include <gtest/gtest.h>

#include "../../../fuzz/PdfCryptFuzzEntries.h"
#include "../../../fuzz/PdfFuzzEntries.h"
#include "../../../fuzz/PdfSaveFuzzEntries.h"
#include "support/FuzzReplay.h"
#include "support/TestPaths.h"

// Runs each fuzz entry function as an ordinary unit test by handing fuzzreplay::Replay the corpus
// root, a target name and the function to call. Direct calls with a null pointer and zero length
// add the empty input, for which every entry must return true.
TEST(PdfFuzzCorpusReplay, Lexer) {
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "PdfLexerFuzz", vandrelfuzz::FuzzPdfLexer);
}

TEST(PdfFuzzCorpusReplay, Parser) {
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "PdfParserFuzz", vandrelfuzz::FuzzPdfParser);
}

TEST(PdfFuzzCorpusReplay, Open) {
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "PdfOpenFuzz", vandrelfuzz::FuzzPdfOpen);
}

TEST(PdfFuzzCorpusReplay, RecoveryScan) {
    // The target name is a plain string, so the compiler cannot tell whether it belongs to the
    // function beside it.
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "PdfRecoveryScanFuzz", vandrelfuzz::FuzzRecoveryWindows);
    EXPECT_TRUE(vandrelfuzz::FuzzRecoveryWindows(nullptr, 0));
}

TEST(PdfFuzzCorpusReplay, EmptyInput) {
    // EXPECT_TRUE carries on after a false result, so one failing entry does not hide the others.
    EXPECT_TRUE(vandrelfuzz::FuzzPdfOpen(nullptr, 0));
    EXPECT_TRUE(vandrelfuzz::FuzzPdfLexer(nullptr, 0));
    EXPECT_TRUE(vandrelfuzz::FuzzPdfParser(nullptr, 0));
}

TEST(PdfFuzzCorpusReplay, EncryptDict) {
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "PdfEncryptDictFuzz", vandrelfuzz::FuzzEncryptDict);
}

TEST(PdfFuzzCorpusReplay, EncryptedOpen) {
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "PdfEncryptedOpenFuzz", vandrelfuzz::FuzzEncryptedOpen);
    // The empty case of FuzzEncryptDict is checked here, so a failure of this test can come from
    // either entry.
    EXPECT_TRUE(vandrelfuzz::FuzzEncryptDict(nullptr, 0));
    EXPECT_TRUE(vandrelfuzz::FuzzEncryptedOpen(nullptr, 0));
}

TEST(PdfFuzzCorpusReplay, Save) {
    fuzzreplay::Replay(testpaths::FuzzCorpus(), "PdfSaveFuzz", vandrelfuzz::FuzzPdfSave);
    EXPECT_TRUE(vandrelfuzz::FuzzPdfSave(nullptr, 0));
}
