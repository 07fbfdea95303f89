// Damaged copies made here open through recovery and give the object set
// qpdf repairs them to (qpdf --show-xref reconstructs damaged tables).

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "../../../fuzz/PdfFuzzSupport.h"
#include "XRefListing.h"
#include "pdf/file/GANativePDFFile.h"
#include "pdf/file/GAOpenCrossReference.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/objects/GADict.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

using filetest::TempFolder;

using xreflisting::Listing;

// Repairs make qpdf exit with 3: its listing counts whatever the exit.
std::string QpdfListing(const std::string& path) { return xreflisting::QpdfListing(path, false); }

class RecoveryOracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tooltest::RequireTool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
        ASSERT_TRUE(folder.IsValid());
    }
    // Writes the damaged copy, opens it and compares with qpdf's listing of
    // expected (the copy itself unless named); answers whether the table was
    // rebuilt.
    bool ExpectRepairedLikeQpdf(const std::string& name, const std::string& content,
                                std::string expected = "") {
        std::string path = folder.Native(name);
        filetest::WriteFile(path, content);
        if (expected.empty()) {
            expected = QpdfListing(path);
        }
        GANativePDFFile file(filetest::P(path));
        GAOpenedCrossReference opened = GAOpenCrossReference(file);
        ours = Listing(*opened.xref);
        EXPECT_FALSE(ours.empty()) << name;
        EXPECT_EQ(ours, expected) << name;
        EXPECT_TRUE(opened.xref->GetTrailer().Has("Root")) << name;
        root = opened.xref->GetTrailer().Get("Root").GetObjectNumber();
        return opened.IsRebuilt();
    }
    std::string Original() {
        filetest::WriteFile(folder.Native("original.pdf"), pdf);
        return QpdfListing(folder.Native("original.pdf"));
    }
    std::string ours;
    int32_t root = 0;
    TempFolder folder{"/tmp", "recoveryoracle"};
    const std::string pdf = vandrelfuzz::MakeTestPdf(6);
};

std::string ReplaceStartXRef(const std::string& pdf, const std::string& value) {
    size_t at = pdf.rfind("startxref\n") + 10;
    return pdf.substr(0, at) + value + pdf.substr(pdf.find('\n', at));
}

TEST_F(RecoveryOracleTest, BadStartXRef) {
    EXPECT_TRUE(ExpectRepairedLikeQpdf("bad-startxref.pdf", ReplaceStartXRef(pdf, "999999")));
    EXPECT_TRUE(ExpectRepairedLikeQpdf("startxref-into-object.pdf", ReplaceStartXRef(pdf, "40")));
}

TEST_F(RecoveryOracleTest, TableShorterThanTheFile) {
    // The table lists objects 1 to 8 under Size 9, the file holds 20; its
    // startxref is wrong, so the objects the table leaves out come from the
    // scan as the others' places do.
    const size_t table = pdf.rfind("xref\n0 ");
    const size_t rows = pdf.find('\n', table + 5) + 1;
    std::string shorter = pdf.substr(0, table) + "xref\n0 9\n" + pdf.substr(rows, 9 * 20) +
                          pdf.substr(pdf.find("trailer", rows));
    const size_t size = shorter.find("/Size ");
    shorter.replace(size, shorter.find(' ', size + 6) - size, "/Size 9");
    EXPECT_TRUE(ExpectRepairedLikeQpdf("short-table.pdf", ReplaceStartXRef(shorter, "999999"), Original()));
}

TEST_F(RecoveryOracleTest, ShiftedOffsets) {
    // Bytes inserted after the header move every object.
    std::string shifted = pdf;
    shifted.insert(pdf.find('\n') + 1, "%%%%%%%%%%%%%%%%\n");
    EXPECT_TRUE(ExpectRepairedLikeQpdf("shifted.pdf", shifted));
}

TEST_F(RecoveryOracleTest, DuplicateObjectsLastOneWins) {
    // qpdf (and mutool) keep the first definition; ours, the last, which is
    // the newer one of an update appended without its table.
    std::string twice = pdf;
    size_t xref = twice.rfind("\nxref\n") + 1;
    twice.insert(xref, "4 0 obj\n<< /Length 2 >>\nstream\nq Q\nendstream\nendobj\n");
    twice = ReplaceStartXRef(twice, "1");
    std::string expected =
        QpdfListing((filetest::WriteFile(folder.Native("twice.pdf"), twice), folder.Native("twice.pdf")));
    size_t four = expected.find("4/0: uncompressed; offset = ");
    ASSERT_NE(four, std::string::npos);
    size_t digits = four + 28;
    expected.replace(digits, expected.find('\n', digits) - digits, std::to_string(xref));
    EXPECT_TRUE(ExpectRepairedLikeQpdf("duplicate.pdf", twice, expected));
}

TEST_F(RecoveryOracleTest, NoRootTakesTheLastCatalog) {
    // qpdf gives up on this one; the table is intact and lists as qpdf lists
    // the original.
    std::string noRoot = pdf;
    noRoot.replace(noRoot.rfind(" /Root 1 0 R"), 12, std::string(12, ' '));
    EXPECT_FALSE(ExpectRepairedLikeQpdf("no-root.pdf", noRoot, Original()));
    EXPECT_EQ(root, 1);
}

TEST_F(RecoveryOracleTest, ObjectStreamsSurviveABadStartXRef) {
    // qpdf gives up on such a file; the cross-reference stream is still found,
    // and the objects inside object streams keep their entries, as qpdf lists
    // the intact file.
    filetest::WriteFile(folder.Native("original.pdf"), pdf);
    std::string intact = folder.Native("streams.pdf");
    std::string out;
    ASSERT_TRUE(tooltest::RunTool(
        "qpdf --object-streams=generate '" + folder.Native("original.pdf") + "' '" + intact + "'", out));
    std::string streams = filetest::ReadFile(intact);
    EXPECT_TRUE(
        ExpectRepairedLikeQpdf("bad-streams.pdf", ReplaceStartXRef(streams, "7"), QpdfListing(intact)));
}

TEST_F(RecoveryOracleTest, HybridWithAWrongXRefStm) {
    // The stream is found by rank, as qpdf lists the intact file.
    filetest::WriteFile(folder.Native("hybrid.pdf"), vandrelfuzz::MakeHybridPdf(0));
    EXPECT_TRUE(ExpectRepairedLikeQpdf("wrong-xrefstm.pdf", vandrelfuzz::MakeHybridPdf(5),
                                       QpdfListing(folder.Native("hybrid.pdf"))));
    EXPECT_EQ(ours.find("5/0: compressed; stream = 6") != std::string::npos, true) << ours;
}

TEST_F(RecoveryOracleTest, TruncatedTail) {
    // Cut inside the last object: the table and trailer are gone. qpdf and
    // mutool give up; every object header is still found, as qpdf lists the
    // intact file, and the damaged last one is noted.
    std::string cut = pdf.substr(0, pdf.rfind("endobj") - 5);
    EXPECT_TRUE(ExpectRepairedLikeQpdf("truncated.pdf", cut, Original()));
    EXPECT_EQ(root, 1);
}

}  // namespace
