// Stencil masks, image XObjects and inline images alike, paint in the fill
// colour in force where they are drawn: a page of one mask in each kind of
// colour, regenerated through the page's write-back, renders as it did.

#include <gtest/gtest.h>

#include <string>

#include "base/core/GBuffer.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAStream.h"
#include "support/ClassicPdf.h"
#include "support/PdfDocTestSupport.h"
#include "support/RenderCompare.h"

namespace {

// An 8 by 8 stencil: rows of alternating halves, so a lost colour and a
// lost mask both show.
const std::string kMaskBits = std::string("\xF0\xF0\x0F\x0F\xF0\xF0\x0F\x0F", 8);

std::string PageWithMask(const std::string& content) {
    const std::string image =
        "<< /Type /XObject /Subtype /Image /Width 8 /Height 8 /ImageMask true /Length " +
        std::to_string(kMaskBits.size()) + " >>\nstream\n" + kMaskBits + "\nendstream";
    const std::string pattern =
        "<< /Type /Pattern /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
        "/Coords [50 0 150 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> "
        "/Extend [true true] >> >>";
    return ClassicPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im 5 "
         "0 R >> /Pattern << /P1 6 0 R >> >> /Contents 4 0 R >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream", image,
         pattern});
}

// The first page's content of file, decoded.
std::string PageContent(const std::string& file) {
    GODocument doc{filetest::P(file)};
    GRef<GOPage> page = doc.GetPage(0);
    GBuffer data;
    GAStream(GADict(page->GetDict()).Get(GName("Contents"))).GetData(data);
    return std::string(data.GetData(), static_cast<size_t>(data.GetLength()));
}

class GOContentGeneratorMaskTest : public PdfDocTest {
protected:
    GOContentGeneratorMaskTest() : PdfDocTest("vandrel-genmask") {}
};

TEST_F(GOContentGeneratorMaskTest, StencilMasksKeepTheirFillColour) {
    const std::string inlineMask = "BI /W 8 /H 8 /IM true ID " + kMaskBits + " EI";
    const struct {
        const char* name;
        std::string content;
        // The colour operands the copy writes before the mask.
        const char* colour;
    } cases[] = {
        {"rgb", "1 0 0 rg 100 0 0 100 50 50 cm /Im Do", "\n1 0 0 "},
        {"gray", "0.5 g 100 0 0 100 50 50 cm /Im Do", "\n0.5 "},
        {"cmyk", "0 1 1 0 k 100 0 0 100 50 50 cm /Im Do", "\n0 1 1 0 "},
        {"shading pattern", "/Pattern cs /P1 scn 100 0 0 100 50 50 cm /Im Do", "/P1 scn\n"},
        {"after a path", "0 1 0 rg 0 0 20 20 re f 1 0 0 rg q 100 0 0 100 50 50 cm /Im Do Q", "\n1 0 0 "},
        {"inline rgb", "0 0 1 rg q 100 0 0 100 50 50 cm " + inlineMask + " Q", "\n0 0 1 "},
        {"inline cmyk", "1 0 0 0 k q 100 0 0 100 50 50 cm " + inlineMask + " Q", "\n1 0 0 0 "},
        {"inline pattern", "/Pattern cs /P1 scn q 100 0 0 100 50 50 cm " + inlineMask + " Q", "/P1 scn\n"},
        // The control: a mask in the default black needs no colour.
        {"black", "100 0 0 100 50 50 cm /Im Do", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string original = Write("mask.pdf", PageWithMask(c.content));
        const std::string copy = folder.Native("mask-copy.pdf");
        ASSERT_EQ(rendertest::Regenerate(original, copy), "");
        const std::string written = PageContent(copy);
        const size_t drawn = written.find(c.content.find("BI") == std::string::npos ? "Do\n" : "BI\n");
        ASSERT_NE(drawn, std::string::npos) << written;
        EXPECT_LT(written.find(c.colour), drawn) << written;
        EXPECT_EQ(rendertest::RenderDifference(original, copy), "") << written;
    }
}

}  // namespace
