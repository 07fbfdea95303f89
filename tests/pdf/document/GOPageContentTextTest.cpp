// Pages of text parsed, regenerated and written back render as they did in
// mutool and pdftoppm: standard fonts without Widths, TJ numbers before a
// change of font size, TJ arrays after a Tj.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/core/GRect.h"
#include "fonts/objects/GFFileManager.h"
#include "pdf/content/GOContent.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/fontresources/GOFontFileManager.h"
#include "pdf/processing/GOContentBounds.h"
#include "support/PdfBuilder.h"
#include "support/PdfDocTestSupport.h"
#include "support/RenderCompare.h"

namespace {

// Helvetica as a standard font names it, with or without the Widths that
// would fix its advances.
std::string Helvetica(bool widths) {
    std::string dict = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica";
    if (widths) {
        dict += " /FirstChar 32 /LastChar 126 /Widths [";
        for (int c = 32; c < 127; ++c) dict += "600 ";
        dict += "]";
    }
    return dict + " >>";
}

std::string TextPdf(const std::string& font, const std::string& content) {
    PdfBuilder pdf;
    const int fontObject = pdf.Add(font);
    const int contents = pdf.AddStream("", content);
    pdf.AddPage("/Resources << /Font << /F1 " + std::to_string(fontObject) + " 0 R >> >> /Contents " +
                std::to_string(contents) + " 0 R");
    return pdf.Build();
}

class GOPageContentTextTest : public PdfDocTest {
protected:
    GOPageContentTextTest() : PdfDocTest("vandrel-pagetext") {}
};

TEST_F(GOPageContentTextTest, RegeneratedTextRendersInItsPlace) {
    struct Case {
        const char* name;
        bool widths;
        const char* content;
    };
    const std::vector<Case> cases = {
        // Each string after the first starts where the one before ended,
        // which without Widths the standard font's metrics tell.
        {"standard font without Widths", false, "BT /F1 10 Tf 10 100 Td (Abc) Tj 1 0 0 rg (def) Tj ET"},
        {"standard font with Widths", true, "BT /F1 10 Tf 10 100 Td (Abc) Tj 1 0 0 rg (def) Tj ET"},
        // The TJ number moves at size 10, before the size becomes 20.
        {"TJ number before a size change", true,
         "BT /F1 10 Tf 10 100 Td (AB) Tj [-3000] TJ /F1 20 Tf (CD) Tj ET"},
        {"TJ number before a size change, no Widths", false,
         "BT /F1 10 Tf 10 100 Td (AB) Tj [-3000] TJ /F1 20 Tf (CD) Tj ET"},
        {"TJ array after a Tj", true, "BT /F1 10 Tf 10 100 Td (AB) Tj [(A) -100 (B)] TJ ET"},
    };
    int n = 0;
    GOFontFileManager* files = GOFontFileManager::Get();
    ASSERT_NE(files, nullptr);
    // With the installed fonts, then with none (a manager that knows no file,
    // alone): the built-in metrics place the text.
    for (bool installed : {true, false}) {
        if (!installed) files->PushFileManager(std::make_unique<GFFileManager>(), true);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (installed ? "" : ", no installed fonts"));
            const std::string stem = "text" + std::to_string(n++);
            const std::string source = Write(stem + ".pdf", TextPdf(Helvetica(c.widths), c.content));
            const std::string copy = folder.Native(stem + "-copy.pdf");
            EXPECT_EQ(rendertest::Regenerate(source, copy), "");
            EXPECT_EQ(rendertest::RenderDifference(source, copy), "");
        }
        if (!installed) files->PopFileManager();
    }
}

// The bounds of standard-font text without Widths span its advances:
// "Abc" and "def" in Helvetica at size 10 advance 17.23 and 13.9.
TEST_F(GOPageContentTextTest, StandardFontTextWithoutWidthsHasWideBounds) {
    const std::string source = Write(
        "bounds.pdf", TextPdf(Helvetica(false), "BT /F1 10 Tf 10 100 Td (Abc) Tj 1 0 0 rg (def) Tj ET"));
    GODocument doc{filetest::P(source)};
    GRef<GOPage> page = doc.GetPage(0);
    GOContent* content = page->GetContent();
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->GetCount(), 2);
    GRect box;
    GOGetContentBounds(box, *content);
    EXPECT_NEAR(box.x0, 10, 0.5);
    EXPECT_NEAR(box.x1, 10 + 17.23 + 13.9, 1);
    EXPECT_LT(box.y0, 100);
    EXPECT_GT(box.y1, 106);
}

}  // namespace
