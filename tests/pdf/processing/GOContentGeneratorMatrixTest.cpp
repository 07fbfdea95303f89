// The matrices a regenerated page writes: images placed edge to edge still
// meet, the file's own cm operands come back with their digits, and a
// product of matrices keeps the digits it needs. Each page is regenerated
// through the page's write-back and rendered beside its original.

#include <gtest/gtest.h>

#include <cstdio>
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

// A page of content over an XObject Im: a 2 by 1 DeviceGray image, one
// black and one mid-gray sample, so that its edges and its middle show.
std::string PageWithImage(const std::string& content) {
    const std::string samples("\x00\x80", 2);
    return ClassicPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im 5 "
         "0 R >> >> /Contents 4 0 R >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
         "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray "
         "/BitsPerComponent 8 /Length 2 >>\nstream\n" +
             samples + "\nendstream"});
}

// The first page's content of file, decoded.
std::string PageContent(const std::string& file) {
    GODocument doc{filetest::P(file)};
    GRef<GOPage> page = doc.GetPage(0);
    GBuffer data;
    GAStream(GADict(page->GetDict()).Get(GName("Contents"))).GetData(data);
    return std::string(data.GetData(), static_cast<size_t>(data.GetLength()));
}

// count images of width each, edge to edge from x, under a cm of its own
// each, the numbers written with seven decimals.
std::string Strip(int count, double width, double x, const std::string& before = "") {
    std::string content = before;
    char text[120];
    for (int i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "q %.7f 0 0 60 %.7f 70 cm /Im Do Q\n", width, x + i * width);
        content += text;
    }
    return content;
}

class GOContentGeneratorMatrixTest : public PdfDocTest {
protected:
    GOContentGeneratorMatrixTest() : PdfDocTest("vandrel-genmatrix") {}

    // The copy's content after it was checked to render as the original.
    std::string RegeneratedAlike(const std::string& content) {
        const std::string original = Write("page.pdf", PageWithImage(content));
        const std::string copy = folder.Native("page-copy.pdf");
        EXPECT_EQ(rendertest::Regenerate(original, copy), "");
        const std::string written = PageContent(copy);
        EXPECT_EQ(rendertest::RenderDifference(original, copy), "") << written;
        return written;
    }
};

TEST_F(GOContentGeneratorMatrixTest, ImageStripsMeetWithoutSeams) {
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"thirty of 7/6", Strip(30, 35.0 / 30, 20.3)},
        {"thirty of 7/6 from 20", Strip(30, 35.0 / 30, 20)},
        {"doubled", Strip(30, 35.0 / 30, 10, "2 0 0 2 0 0 cm ")},
        {"under a scale", Strip(30, 35.0 / 30, 20.3, "0.24 0 0 0.24 0 0 cm ")},
        {"after a path at the strip's scale",
         "q 1.1666667 0 0 60 0 0 cm 0 0 1 1 re f Q " + Strip(40, 1.1666667, 10.1234567)},
        {"hundredths", Strip(60, 2.0 / 3, 0.01)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegeneratedAlike(c.content);
    }
}

TEST_F(GOContentGeneratorMatrixTest, CmOperandsKeepTheirDigits) {
    // Relative steps of a file come back as the file wrote them.
    std::string steps = "1 0 0 1 10.5 150 cm ";
    for (int i = 0; i < 40; ++i) steps += "0 0 5 1 re f 1 0 0 1 0 -1.319946 cm ";
    const std::string written = RegeneratedAlike(steps);
    size_t found = 0;
    for (size_t at = written.find("1 0 0 1 0 -1.319946 cm\n"); at != std::string::npos;
         at = written.find("1 0 0 1 0 -1.319946 cm\n", at + 1))
        ++found;
    EXPECT_EQ(found, 39u) << written;
    EXPECT_EQ(written.find("0.0000"), std::string::npos) << written;

    // A matrix made over another comes back as the file's two factors, not
    // as their product.
    const std::string factors =
        RegeneratedAlike("0.24 0 0 0.24 0 0 cm q 3.119854 0 0 3.119854 100 100 cm /Im Do Q");
    EXPECT_NE(factors.find("0.24 0 0 0.24 0 0 cm\nq\n3.119854 0 0 3.119854 100 100 cm\n/Im Do\n"),
              std::string::npos)
        << factors;
    // Over two levels, the outer factor is the product of the outer ones,
    // with the digits it needs.
    const std::string nested = RegeneratedAlike(
        "0.5 0 0 0.5 0 0 cm q 0.48 0 0 0.48 0 0 cm q 3.119854 0 0 3.119854 100 100 cm /Im Do Q Q");
    EXPECT_NE(nested.find("0.24 0 0 0.24 0 0 cm\n"), std::string::npos) << nested;
    EXPECT_NE(nested.find("3.119854 0 0 3.119854 100 100 cm\n/Im Do\n"), std::string::npos) << nested;
}

TEST_F(GOContentGeneratorMatrixTest, AChangeOfScaleOpensALevel) {
    const std::string written = RegeneratedAlike("0 0 1 1 re f 2 0 0 2 0 0 cm 0 0 10 10 re f");
    EXPECT_EQ(written, "q\n0 0 1 1 re\nf\nq\n2 0 0 2 0 0 cm\n0 0 10 10 re\nf\nQ\nQ\n");
}

}  // namespace
