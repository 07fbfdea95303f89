/*
 * Places the same composite-font text by two routes and compares where each glyph lands. One route
 * walks a GOText with GOTextIterator; the other writes the same codes and text state into a page's
 * content stream, saves it and reads mutool's character origins. Both routes take their codes from
 * the encoding of one font dictionary, so a difference points at the placement arithmetic and not
 * at the choice of glyphs. A second test needs no tool and checks the baseline of vertical text
 * against advances worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "FontResourceTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GMatrix.h"
#include "base/core/GRect.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/objects/GFFont.h"
#include "pdf/content/GOText.h"
#include "pdf/content/GOTextIterator.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/fontresources/GOFontDictBuilder.h"
#include "pdf/fontresources/GOType0FontResource.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAStream.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"
#include "support/PdfDocumentTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

namespace B = GOFontDictBuilder;

const std::string kDroid = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

using fontrestest::Hex;

class GOCompositeTextWalkTest : public PdfDocumentTest {
protected:
    GOCompositeTextWalkTest() : PdfDocumentTest("vandrel-compositewalk") {}
};

// The glyph origins of our walk beside mutool's structured text of the same
// page, for DroidSansFallbackFull across and down the page under Tc, Tw, Tz
// and TJ (a TJ number that tightens, so that mutool adds no space of its
// own).
TEST_F(GOCompositeTextWalkTest, OriginsAsMutoolPlacesThem) {
    FONTTEST_REQUIRE_FONT(kDroid);
    if (!tooltest::RequireTool("mutool")) return;
    const GFFont droid(GPathName(kDroid.c_str()));
    // 漢字 かな, and 日本
    const GString first("\xE6\xBC\xA2\xE5\xAD\x97 \xE3\x81\x8B\xE3\x81\xAA", GEncoding::GetUTF8(), false);
    // These two characters are not in the first string, which is the text handed to the dictionary
    // builder below, so encoding them also shows that the font's encoding reaches beyond that
    // text.
    const GString second("\xE6\x97\xA5\xE6\x9C\xAC", GEncoding::GetUTF8(), false);
    for (int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "across" : "down");
        // Each writing mode gets a new document, assigned before Doc() is used to build the
        // dictionary, so that page 0 and the font belong to the same file.
        document = std::make_unique<GODocument>();
        GADict dict =
            B::CreateFontDictForFont(droid, Doc(), true, B::kEmbedProgram, first, GString(), true, mode);
        ASSERT_TRUE(dict.IsValid());
        const GRef<GOType0FontResource> font(new GOType0FontResource(dict));
        const GFEncodingComposite& encoding = font->GetCompositeEncoding();
        GBuffer a, b;
        // The codes come from the font's own encoding and are used twice, in the GOText and as hex
        // in the content stream. Any result but kConverted would make the comparison below
        // meaningless.
        ASSERT_EQ(first.ConvertTo(a, const_cast<GFEncodingComposite*>(&encoding)), GEncoding::kConverted);
        ASSERT_EQ(second.ConvertTo(b, const_cast<GFEncodingComposite*>(&encoding)), GEncoding::kConverted);
        const double x0 = mode == 0 ? 72 : 300, y0 = mode == 0 ? 700 : 740;

        // This state has to mirror the operators in the content string further down: 20 Tf, 3 Tc,
        // 7 Tw and 80 Tz, where Tz is a percentage and the setter takes the fraction 0.8. Change
        // one side and the other must follow.
        GOText text;
        text.SetFont(font.Get());
        text.SetFontSize(20);
        text.SetCharSpacing(3);
        text.SetWordSpacing(7);
        text.SetHorizontalScaling(0.8);
        text.AddString(a, GMatrix{1, 0, 0, 1, x0, y0});
        // The adjustment is in thousandths of the font size: across the page 150 pulls the second
        // string back by 150 / 1000 * 20 * 0.8 = 2.4 units.
        text.AddToTrailingAdjustment(150);
        text.AddString(b, GMatrix());
        std::vector<std::pair<double, double>> ours;
        GOTextIterator it(text);
        while (it.Next()) {
            EXPECT_FALSE(it.HasDecodingError());
            const GMatrix glyph = it.GetGlyphMatrix();
            ours.emplace_back(glyph.e, glyph.f);
        }
        // Five characters from the first string, the blank included, and two from the second.
        ASSERT_EQ(ours.size(), 7u);

        document->InsertNewPage(0, GRect{0, 0, 612, 792});
        GADict pageDict = document->GetPage(0)->GetDict();
        GADict resources(Doc(), kGADirect), fonts(Doc(), kGADirect);
        fonts.Put(GName("F1"), dict);
        resources.Put(GName("Font"), fonts);
        pageDict.Put(GName("Resources"), resources);
        char position[64];
        // The same start point as the matrix given to the first AddString, for example "72 700 Td"
        // across the page.
        std::snprintf(position, sizeof position, "%g %g Td", x0, y0);
        const std::string content = "BT /F1 20 Tf 3 Tc 7 Tw 80 Tz " + std::string(position) + " [<" + Hex(a) +
                                    "> 150 <" + Hex(b) + ">] TJ ET\n";
        pageDict.Put(GName("Contents"), GAStream(Doc(), GADict(Doc(), kGADirect), GBuffer(content.c_str()),
                                                 GArray<GAFilter>(), false));
        const std::string saved = folder.Native("walk" + std::to_string(mode) + ".pdf");
        document->Save(GADocSaveParams(0, filetest::P(saved), 0, 0));
        std::string out;
        ASSERT_TRUE(tooltest::RunTool("mutool draw -F stext -o - '" + saved + "' 2>/dev/null", out));
        // Each character's origin, in page space with y down.
        const std::regex origin("<char [^>]*x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"");
        std::vector<std::pair<double, double>> theirs;
        // mutool measures y from the top of the 792 unit page, so a reported y of 92 becomes 700
        // in the coordinates of our walk.
        for (auto m = std::sregex_iterator(out.begin(), out.end(), origin); m != std::sregex_iterator(); ++m)
            theirs.emplace_back(std::stod((*m)[1]), 792 - std::stod((*m)[2]));
        ASSERT_EQ(theirs.size(), ours.size()) << out.substr(0, 2000);
        // Down the page mutool reports each origin one em above the glyph's
        // hanging point: the steps between glyphs are compared there.
        const double lift = mode == 1 ? theirs[0].second - ours[0].second : 0;
        if (mode == 1) {
            EXPECT_NEAR(lift, 20, 0.02);
        }
        for (size_t i = 0; i < ours.size(); ++i) {
            EXPECT_NEAR(ours[i].first, theirs[i].first, 0.02) << "glyph " << i;
            EXPECT_NEAR(ours[i].second + lift, theirs[i].second, 0.02) << "glyph " << i;
        }
    }
}

// Down the page the baseline runs from the first glyph's position vector to
// the last glyph's moved by its vertical advance: a vertical line two
// advances long.
TEST_F(GOCompositeTextWalkTest, VerticalBaselineRunsDownThePage) {
    FONTTEST_REQUIRE_FONT(kDroid);
    const GFFont droid(GPathName(kDroid.c_str()));
    const GString text("\xE6\x97\xA5\xE6\x9C\xAC", GEncoding::GetUTF8(), false);  // 日本
    document = std::make_unique<GODocument>();
    GADict dict = B::CreateFontDictForFont(droid, Doc(), true, B::kEmbedProgram, text, GString(), true, 1);
    ASSERT_TRUE(dict.IsValid());
    const GRef<GOType0FontResource> font(new GOType0FontResource(dict));
    // The last argument of 1 above selects vertical writing. Without it the baseline would run
    // across the page and the checks below would measure the wrong axis.
    ASSERT_TRUE(font->IsVertical());
    GBuffer codes;
    ASSERT_EQ(text.ConvertTo(codes, const_cast<GFEncodingComposite*>(&font->GetCompositeEncoding())),
              GEncoding::kConverted);
    GOText shown;
    shown.SetFont(font.Get());
    shown.SetFontSize(20);
    shown.AddString(codes, GMatrix{1, 0, 0, 1, 300, 740});
    GPoint start, end;
    ASSERT_TRUE(shown.GetBaseline(start, end));
    EXPECT_NEAR(start.x, end.x, 1e-6);
    EXPECT_GT(start.y, end.y);
    // Two advances of 1000 units at size 20.
    EXPECT_NEAR(start.y - end.y, 40, 0.01);
}

}  // namespace
