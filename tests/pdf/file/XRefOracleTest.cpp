// Files made or converted by qpdf, read by our cross-reference readers, list
// the same entries as qpdf --show-xref.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "../../../fuzz/PdfFuzzSupport.h"
#include "XRefListing.h"
#include "pdf/file/GANativePDFFile.h"
#include "pdf/file/GANativeXRefParser.h"
#include "pdf/file/GAXRefOriginal.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

using filetest::TempFolder;

// Our table in qpdf's form.
std::string OurListing(const std::string& path) {
    GANativePDFFile file(filetest::P(path));
    GAXRefOriginal table(&file);
    GANativeXRefParser(table).Read();
    return xreflisting::Listing(table);
}

std::string QpdfListing(const std::string& path) { return xreflisting::QpdfListing(path, true); }

class XRefOracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tooltest::RequireTool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
        ASSERT_TRUE(folder.IsValid());
        filetest::WriteFile(folder.Native("base.pdf"), vandrelfuzz::MakeTestPdf(12));
    }
    // Converts base.pdf with qpdf options into name.
    std::string Convert(const std::string& options, const std::string& name) {
        std::string out;
        std::string target = folder.Native(name);
        EXPECT_TRUE(tooltest::RunTool(
            "qpdf " + options + " '" + folder.Native("base.pdf") + "' '" + target + "'", out))
            << options;
        return target;
    }
    void ExpectSameListing(const std::string& path) {
        std::string ours = OurListing(path);
        EXPECT_FALSE(ours.empty());
        EXPECT_EQ(ours, QpdfListing(path)) << path;
    }
    TempFolder folder{"/tmp", "xreforacle"};
};

TEST_F(XRefOracleTest, ClassicTable) {
    ExpectSameListing(folder.Native("base.pdf"));
    ExpectSameListing(Convert("--object-streams=disable", "classic.pdf"));
}

TEST_F(XRefOracleTest, CrossReferenceAndObjectStreams) {
    ExpectSameListing(Convert("--object-streams=generate", "streams.pdf"));
    ExpectSameListing(Convert("--object-streams=generate --compress-streams=n", "plain-streams.pdf"));
}

TEST_F(XRefOracleTest, LinearizedFiles) {
    ExpectSameListing(Convert("--linearize", "linear.pdf"));
    ExpectSameListing(Convert("--linearize --object-streams=generate", "linear-streams.pdf"));
}

TEST_F(XRefOracleTest, IncrementalUpdates) {
    // A second revision replaces object 4, frees object 7 and adds one.
    std::string base = vandrelfuzz::MakeTestPdf(3);
    size_t startxref = base.rfind("startxref\n") + 10;
    std::string prev = base.substr(startxref, base.find('\n', startxref) - startxref);
    std::string update = base;
    size_t four = update.size();
    update += "4 0 obj\n<< /Length 2 >>\nstream\nq Q\nendstream\nendobj\n";
    size_t added = update.size();
    update += "12 0 obj\n(new)\nendobj\n";
    size_t xref = update.size();
    char entry[64];
    update += "xref\n0 1\n0000000000 65535 f \n4 1\n";
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", four);
    update += entry;
    update += "7 1\n0000000000 00001 f \n12 1\n";
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", added);
    update += entry;
    update += "trailer\n<< /Size 13 /Root 1 0 R /Prev " + prev + " >>\nstartxref\n" + std::to_string(xref) +
              "\n%%EOF\n";
    filetest::WriteFile(folder.Native("update.pdf"), update);
    ExpectSameListing(folder.Native("update.pdf"));

    GANativePDFFile file(folder.Path("update.pdf"));
    GAXRefOriginal table(&file);
    GANativeXRefParser(table).Read();
    EXPECT_FALSE(table.IsInUse(GAObjectID(7, 0)));
    // Both revisions end where their "%%EOF" line ends.
    ASSERT_EQ(table.GetRevisionEnds().GetCount(), 2);
    EXPECT_EQ(table.GetRevisionEnds()[0], static_cast<int64_t>(base.size()));
    EXPECT_EQ(table.GetRevisionEnds()[1], static_cast<int64_t>(update.size()));
}

TEST_F(XRefOracleTest, HybridFile) {
    filetest::WriteFile(folder.Native("hybrid.pdf"), vandrelfuzz::MakeHybridPdf(0));
    ExpectSameListing(folder.Native("hybrid.pdf"));
}

}  // namespace
