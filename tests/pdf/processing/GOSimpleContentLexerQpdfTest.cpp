// The content lexer beside qpdf's tokenizer, in-process, over random
// content, the PDF fixtures of the fuzz corpora, and the pages that
// ghostscript and qpdf write. Token kinds and boundaries agree apart from
// the differences the comparison lists.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <random>
#include <string>
#include <vector>

#include "../../../fuzz/ContentLexerQpdfFuzzEntries.h"
#include "support/PdfDocTestSupport.h"
#include "support/TestPaths.h"
#include "support/ToolTestSupport.h"

namespace {

class GOSimpleContentLexerQpdfTest : public PdfDocTest {
protected:
    GOSimpleContentLexerQpdfTest() : PdfDocTest("vandrel-lexqpdf") {}

    // Compares text and counts it as one input.
    void Compare(const std::string& what, const std::string& text) {
        const std::string difference = vandrelfuzz::CompareWithQpdf(text, tally);
        EXPECT_EQ(difference, "") << what;
        ++inputs;
    }

    // The content of every page of a file, as qpdf reads it (streams
    // joined without a separator: each page's own text is compared).
    void ComparePages(const std::string& what, const std::string& path) {
        std::vector<std::string> pages;
        try {
            QPDF file;
            file.setSuppressWarnings(true);
            file.processFile(path.c_str());
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(file).getAllPages()) {
                Pl_Buffer buffer("content");
                page.pipeContents(&buffer);
                std::unique_ptr<Buffer> bytes(buffer.getBuffer());
                pages.emplace_back(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
            }
        } catch (const std::exception&) {
            // Damaged fixtures are read as bytes only.
        }
        for (size_t i = 0; i < pages.size(); ++i) Compare(what + " page " + std::to_string(i + 1), pages[i]);
        contentPages += int64_t(pages.size());
    }

    vandrelfuzz::QpdfTally tally;
    int64_t inputs = 0;
    int64_t contentPages = 0;
};

// Content of tokens, words, escapes and stray bytes.
std::string RandomContent(std::mt19937& random) {
    static const char* const pieces[] = {"q",           "Q",           "cm",
                                         "BT",          "ET",          "Tf",
                                         "Tj",          "TJ",          "'",
                                         "\"",          "F",           "f*",
                                         "B*",          "BDC",         "EMC",
                                         "true",        "false",       "null",
                                         "qQ",          "Tfx",         "abc",
                                         "1e5",         "1.5.3",       "+",
                                         "-",           ".",           "-.",
                                         "+.5",         "0.5",         ".5",
                                         "12",          "-7",          "007",
                                         "2147483647",  "2147483648",  "-2147483648",
                                         "-2147483649", "99999999999", "1.0000000000001",
                                         "/Name",       "/A#42",       "/#20x",
                                         "/a#",         "/##41",       "/",
                                         "(str)",       "(a(b)c)",     "(\\101\\60x)",
                                         "(a\\qb)",     "(\\\n)",      "(\r\n)",
                                         "(\\053)",     "<48 65>",     "<414>",
                                         "<>",          "<<",          ">>",
                                         "[",           "]",           "%c\n",
                                         "\n",          "\r",          "\t",
                                         "\f",          "  ",          "{",
                                         "}",           ")",           ">",
                                         "\x80",        "z",           "#",
                                         "*",           "d0"};
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> coin(0, 9);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text;
    const int count = 1 + coin(random) * 6;
    for (int i = 0; i < count; ++i) {
        if (coin(random) == 0) {
            text += char(byte(random));
        } else {
            text += pieces[pick(random)];
        }
        if (coin(random) < 7) text += ' ';
    }
    return text;
}

TEST_F(GOSimpleContentLexerQpdfTest, RandomContentAgreesApartFromTheListedDifferences) {
    std::mt19937 random(20240601);
    for (int i = 0; i < 5000; ++i) Compare("random " + std::to_string(i), RandomContent(random));
    // Each listed difference was met, so the comparison saw them all.
    EXPECT_GT(tally.tokens, 40000);
    EXPECT_GT(tally.unknownWords, 0);
    EXPECT_GT(tally.capitalF, 0);
    EXPECT_GT(tally.wideIntegers, 0);
    EXPECT_GT(tally.loneSigns, 0);
    EXPECT_GT(tally.oddEscapes, 0);
}

TEST_F(GOSimpleContentLexerQpdfTest, CorpusFilesAndTheirPagesAgree) {
    // The PDF fixtures of the object layer's and the document's fuzz
    // corpora: each file as bytes, and each page's content.
    int64_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(testpaths::FuzzCorpus())) {
        if (!entry.is_regular_file() || entry.path().extension() != ".pdf") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Compare(entry.path().string(), bytes);
        ComparePages(entry.path().string(), entry.path().string());
        ++files;
    }
    EXPECT_GT(files, 50);
    EXPECT_GT(contentPages, 20);
}

TEST_F(GOSimpleContentLexerQpdfTest, GhostscriptAndQpdfPagesAgree) {
    if (!tooltest::RequireTool("gs") || !tooltest::RequireTool("qpdf"))
        TOOLTEST_ORACLE_UNAVAILABLE("gs or qpdf");
    // Text with every escape a string of show can need, paths, a dash, a
    // clip, an image and a shading.
    const std::string ps =
        Write("in.ps",
              "%!PS\n"
              "/Times-Roman findfont 12 scalefont setfont\n"
              "72 700 moveto (Plain text, \\(parens\\) and a \\\\ backslash) show\n"
              "72 680 moveto (\\200\\377 high bytes and a tab\\t) show\n"
              "/Helvetica-Bold findfont 30 scalefont setfont 72 600 moveto (Kerning AV To) show\n"
              "0.5 setlinewidth [3 2] 0 setdash 72 500 moveto 300 520 lineto 200 400 300 450 "
              "350 380 curveto closepath stroke\n"
              "gsave 100 100 200 200 rectclip 0.2 0.4 0.6 setrgbcolor 50 50 300 300 rectfill "
              "grestore\n"
              "gsave 300 100 translate 64 64 scale 8 8 8 [8 0 0 8 0 0] "
              "{<00102030405060708090a0b0c0d0e0f0>} image grestore\n"
              "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << "
              "/FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> shfill\n"
              "showpage\n"
              "/Courier findfont 8 scalefont setfont\n"
              "0 1 60 { 10 mul 36 exch 750 exch sub moveto "
              "(A line of monospaced text with numbers 0.125 -3 and words) show } for\n"
              "showpage\n");
    const std::string written = folder.Native("gs.pdf");
    std::string out;
    if (!tooltest::RunTool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile='" + written +
                               "' '" + ps + "' 2>&1",
                           out))
        TOOLTEST_ORACLE_UNAVAILABLE("gs failed: " + out);
    ComparePages("ghostscript", written);
    // qpdf's own writing of the same content.
    const std::string normalized = folder.Native("qpdf.pdf");
    tooltest::RunTool("qpdf --qdf --normalize-content=y --object-streams=disable '" + written + "' '" +
                          normalized + "' 2>&1",
                      out);
    ASSERT_TRUE(std::filesystem::exists(normalized)) << out;
    ComparePages("qpdf", normalized);
    EXPECT_EQ(contentPages, 4);
    EXPECT_GT(tally.tokens, 500);
}

}  // namespace
