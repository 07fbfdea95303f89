// Small files from the field, each parsed, marked changed, written back by
// the content generator and saved whole: the copy renders pixel for pixel
// as the original in mutool and pdftoppm, and qpdf finds nothing wrong.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "fonts/objects/GFParsedStreamFactory.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "support/PdfDocTestSupport.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"
#include "support/ToolTestSupport.h"

namespace {

class FixturePageRoundTripTest : public PdfDocTest, public ::testing::WithParamInterface<const char*> {
protected:
    FixturePageRoundTripTest() : PdfDocTest("vandrel-fixtureround") {}
};

class FixturePageTextTest : public PdfDocTest {
protected:
    FixturePageTextTest() : PdfDocTest("vandrel-fixturetext") {}
};

TEST_P(FixturePageRoundTripTest, WrittenBackPageRendersAsTheOriginal) {
    const std::string name = GetParam();
    const std::string original =
        std::string(testpaths::SourceDir()) + "/tests/pdf/processing/fixtures/" + name;
    const std::string copy = folder.Native("copy.pdf");
    ASSERT_EQ(rendertest::Regenerate(original, copy), "");
    EXPECT_EQ(rendertest::RenderDifference(original, copy), "");
    if (tooltest::RequireTool("qpdf")) {
        std::string check;
        EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + copy + "' 2>&1", check)) << check;
    }
}

// Text in standard fonts without programs, and in a Type 0 font over
// Identity-H, parses from advances alone: no font file is opened.
TEST_F(FixturePageTextTest, ParsingTextOpensNoFontFile) {
    for (const char* name : {"tj-then-array.pdf", "tj-then-array-widths.pdf", "two-tj.pdf",
                             "type0-tj-number.pdf", "type0-tj-nonumber.pdf"}) {
        SCOPED_TRACE(name);
        const std::string path =
            std::string(testpaths::SourceDir()) + "/tests/pdf/processing/fixtures/" + name;
        const int64_t opened = GFParsedStreamFactory::GetOpenCount();
        GODocument doc{filetest::P(path)};
        ASSERT_EQ(doc.GetPageCount(), 1);
        GRef<GOPage> page = doc.GetPage(0);
        ASSERT_NE(page->GetContent(), nullptr);
        EXPECT_EQ(GFParsedStreamFactory::GetOpenCount(), opened);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, FixturePageRoundTripTest,
                         ::testing::Values("default-rgb-indexed-image.pdf",
                                           "default-rgb-indexed-image-direct-resources.pdf",
                                           "default-rgb-indexed-image-only.pdf", "default-rgb-rgb-image.pdf",
                                           // Image strips drawn edge to edge under a common scale.
                                           "image-strips-scaled.pdf", "tj-then-array.pdf",
                                           "tj-then-array-widths.pdf", "two-tj.pdf", "type0-tj-number.pdf",
                                           "type0-tj-nonumber.pdf"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c != '\0' && *c != '.'; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace
