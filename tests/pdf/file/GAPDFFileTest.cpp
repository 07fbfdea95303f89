/*
 * Checks how a PDF file finds its fixed points: the header near the start, then the last startxref
 * near the end, and from there the trailer. Each test builds a text in memory and compares the
 * position found with one searched for in that text, or expects an exception code. Offsets written
 * in the file count from the header, while the positions returned count from the first byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../../../fuzz/PdfFuzzSupport.h"
#include "pdf/file/GAFileErrors.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/objects/GAErrorCodes.h"
#include "support/ExceptionTestSupport.h"

namespace {

using testsupport::CodeOf;
using vandrelfuzz::MemoryPDFFile;

struct HeaderCase {
    const char* name;
    std::string content;
    int32_t offset;  // -1: 1000120
};

class GAPDFFileHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

// Each branch asks twice, so that a repeated call is shown to give the same answer as the first.
TEST_P(GAPDFFileHeaderTest, FindsTheHeader) {
    MemoryPDFFile file(GetParam().content);
    if (GetParam().offset < 0) {
        EXPECT_EQ(CodeOf([&] { file.GetHeaderOffset(); }), GAExceptionCode::kNoHeader);
        // Not cached: a second call checks again.
        EXPECT_EQ(CodeOf([&] { file.GetHeaderOffset(); }), GAExceptionCode::kNoHeader);
    } else {
        EXPECT_EQ(file.GetHeaderOffset(), GetParam().offset);
        EXPECT_EQ(file.GetHeaderOffset(), GetParam().offset);
    }
}

// The return value tells whether a header was found. If not, the offset is set to 0, so
// GetHeaderOffset then returns 0 where it would otherwise throw; max turns the -1 of such cases
// into that 0.
TEST_P(GAPDFFileHeaderTest, WithoutHeaderTheFileIsReadFromItsStart) {
    MemoryPDFFile file(GetParam().content);
    EXPECT_EQ(file.FindHeaderOrStart(), GetParam().offset >= 0);
    EXPECT_EQ(file.GetHeaderOffset(), std::max(GetParam().offset, 0));
    // The offset set in place of a header is not taken for a real one: the second call still
    // returns false.
    EXPECT_EQ(file.FindHeaderOrStart(), GetParam().offset >= 0);
}

// A header may begin at 1043 but no longer at 1044. A PostScript first line counts only if the PDF
// version stands on that same line. The names become parts of test names, so they must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, GAPDFFileHeaderTest,
    ::testing::Values(HeaderCase{"AtStart", "%PDF-1.7\n", 0}, HeaderCase{"AfterGarbage", "abc%PDF-1.6\n", 3},
                      HeaderCase{"LastPlace", std::string(1043, ' ') + "%PDF-1.4", 1043},
                      HeaderCase{"TooLate", std::string(1044, ' ') + "%PDF-1.4", -1},
                      HeaderCase{"PostScript", "%!PS-Adobe-3.0 PDF-1.4\n", 0},
                      HeaderCase{"PostScriptCommentFirst", "%!PS-Adobe-3.0\n%%Title: PDF-1.4 PDF-\n", -1},
                      HeaderCase{"PostScriptWithoutVersion", "%!PS-Adobe-3.0\nshowpage\n", -1},
                      HeaderCase{"None", "hello", -1}, HeaderCase{"Empty", "", -1}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

TEST(GAPDFFileTest, LastStartXRefWins) {
    std::string content = "%PDF-1.4\nstartxref\n11\n%%EOF\nstartxref\r\n4711\r\n%%EOF\r\n";
    MemoryPDFFile file(content);
    int64_t size = static_cast<int64_t>(content.size());
    EXPECT_EQ(file.FindLastStartXRef(size), static_cast<int64_t>(content.rfind("startxref")));
    EXPECT_EQ(file.GetStartXRef(size), 4711);
}

TEST(GAPDFFileTest, StartXRefOnlyInTheLast1024Bytes) {
    // The text is 1122 bytes long, so the last 1024 begin at 98, well behind the keyword at 9.
    std::string content = "%PDF-1.4\nstartxref\n11\n" + std::string(1100, ' ');
    MemoryPDFFile file(content);
    EXPECT_EQ(CodeOf([&] { file.FindLastStartXRef(static_cast<int64_t>(content.size())); }),
              GAExceptionCode::kNoTrailer);
    // An end offset of its own moves the window.
    EXPECT_EQ(file.GetStartXRef(100), 11);
}

TEST(GAPDFFileTest, StartXRefNeedsAPositiveNumber) {
    // A zero, another word in place of the number and the end of the file are all refused in the
    // same way.
    for (std::string tail : {"startxref\n0\n%%EOF", "startxref\n%%EOF", "startxref"}) {
        std::string content = "%PDF-1.4\n" + tail;
        MemoryPDFFile file(content);
        EXPECT_EQ(CodeOf([&] { file.GetStartXRef(static_cast<int64_t>(content.size())); }),
                  GAExceptionCode::kNoTrailer)
            << tail;
    }
}

TEST(GAPDFFileTest, FindsTheTrailerBehindTheNewestSection) {
    // Header at 3; the section is written at 10 relative to it. The "t" of
    // "Root" or of "xref" does not stop the search.
    std::string section = "xref\n0 1\n0000000000 65535 f \n/Root 1 0 R tt trailer\n<< >>\n";
    std::string content = "xx %PDF-1.4" + section;
    // The 8 counts from the header at 3, and 3 + 8 = 11 is where "xref" begins.
    content += "startxref\n8\n%%EOF\n";
    MemoryPDFFile file(content);
    ASSERT_EQ(file.GetHeaderOffset(), 3);
    int64_t at = file.FindTrailer(static_cast<int64_t>(content.size()));
    // The result is the position just behind the 7 letters of the keyword, ready for reading the
    // dictionary.
    EXPECT_EQ(at, static_cast<int64_t>(content.find("trailer") + 7));
}

TEST(GAPDFFileTest, TrailerAcrossReadBlocksAndMissing) {
    // The search starts at 9 and meets the keyword at bytes 135 to 141, after 126 filler bytes.
    std::string content = "%PDF-1.4\n" + std::string(126, 'x') + "trailer<<>>startxref\n9\n";
    MemoryPDFFile file(content);
    EXPECT_EQ(file.FindTrailer(static_cast<int64_t>(content.size())),
              static_cast<int64_t>(content.find("trailer") + 7));
    std::string without = "%PDF-1.4\nxref\n0 0\nstartxref\n9\n";
    MemoryPDFFile bare(without);
    // A missing trailer gives 0 and no exception, and 0 can't be a real result because the keyword
    // has to come before it.
    EXPECT_EQ(bare.FindTrailer(static_cast<int64_t>(without.size())), 0);
}

}  // namespace
