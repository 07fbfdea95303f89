/*
 * Checks how ArrayCreator decides whether a glyph's metrics differ from the defaults and so have
 * to be listed. The first tests hand it explicit defaults and call ReadGlyphMetrics directly, for
 * widths (GOGlyphWItem) and for vertical metrics (GOGlyphW2Item). The last one lets the creator
 * derive its defaults from an encoding and goes through Process, Flush and GetArray, in that
 * order. The tests share one font loaded by the fixture and return early, without failing, when it
 * is not installed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/io/GPathName.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFGlyph.h"
#include "fonts/objects/GFMessages.h"
#include "pdf/fontresources/GOGlyphArrayItem.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GANumber.h"
#include "support/ExceptionTestSupport.h"
#include "support/FontTestSupport.h"
#include "support/PdfDocumentTestSupport.h"

namespace {

using testsupport::CodeOf;

// NaN is unequal to every number, so a NaN default must make a glyph count as differing.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// DejaVu Sans has no vertical metrics: every glyph stands at -1000, half its
// width and 880.
class GOGlyphMetricTest : public PdfDocumentTest {
protected:
    GOGlyphMetricTest() : PdfDocumentTest("vandrel-glyphmetrics") {}
    void SetUp() override {
        PdfDocumentTest::SetUp();
        have = fonttest::HaveFont(fonttest::kDejaVuSans);
        if (have) font = GFFont(GPathName(fonttest::kDejaVuSans.c_str()));
    }
    void TearDown() override {
        // Lets go of the font before the base fixture tears down; as a member it would otherwise
        // live until the fixture is destroyed.
        font = GFFont();
        PdfDocumentTest::TearDown();
    }

    // The glyph of the letter A.
    int32_t GlyphA() const {
        // -1 is no glyph of the font, so a failed lookup cannot pass for glyph 0.
        int32_t glyph = -1;
        EXPECT_TRUE(font.GetGlyphIndexFromUnicode('A', 0, glyph));
        return glyph;
    }

    bool have = false;
    GFFont font;
};

TEST_F(GOGlyphMetricTest, WidthsCompareExactlyWithTheDefault) {
    if (!have) return;
    const int32_t glyph = GlyphA();
    const double width = font.GetGlyph(glyph).GetWidth();
    struct Case {
        const char* what;
        double defaultWidth;
        bool differs;
    };
    // The labels place the glyph's width relative to the default, so "above" subtracts from the
    // default. A tolerance of 0.001 or more in the comparison would break the second and third
    // rows.
    const Case cases[] = {
        {"equal", width, false},
        {"0.001 above the default", width - 0.001, true},
        {"0.001 below the default", width + 0.001, true},
        {"a default that is no number", kNaN, true},
    };
    for (const Case& c : cases) {
        ArrayCreator<GOGlyphWItem> creator(font, c.defaultWidth, -1000, 880, Doc());
        GOGlyphWItem item;
        EXPECT_EQ(creator.ReadGlyphMetrics(glyph, item), c.differs) << c.what;
        // The item is filled in even when nothing differs; the return value alone says whether it
        // needs listing.
        EXPECT_EQ(item.width, width) << c.what;
    }
}

TEST_F(GOGlyphMetricTest, VerticalMetricsCompareExactlyWithTheDefaults) {
    if (!have) return;
    const int32_t glyph = GlyphA();
    const double width = font.GetGlyph(glyph).GetWidth();
    struct Case {
        const char* what;
        double advance;
        double originY;
        bool differs;
    };
    // The default width of 0 plays no part here: the first row expects no difference although the
    // letter is wider than that. The horizontal origin has no default to be compared with and is
    // only read.
    const Case cases[] = {
        {"the defaults of a font without vertical metrics", -1000, 880, false},
        {"another advance", -999, 880, true},
        {"another origin", -1000, 880.001, true},
        {"an advance that is no number", kNaN, 880, true},
        {"an origin that is no number", -1000, kNaN, true},
    };
    for (const Case& c : cases) {
        ArrayCreator<GOGlyphW2Item> creator(font, 0, c.advance, c.originY, Doc());
        GOGlyphW2Item item;
        EXPECT_EQ(creator.ReadGlyphMetrics(glyph, item), c.differs) << c.what;
        EXPECT_EQ(item.verticalAdvance, -1000) << c.what;
        EXPECT_EQ(item.verticalOriginX, width * 0.5) << c.what;
        EXPECT_EQ(item.verticalOriginY, 880) << c.what;
    }
}

TEST_F(GOGlyphMetricTest, AGlyphOutsideTheFontRaisesAndLeavesTheItem) {
    if (!have) return;
    // Valid glyphs run from 0 to the count less one, so these are the nearest values outside on
    // either side.
    const int32_t outside[] = {-1, font.GetGlyphCount()};
    for (int32_t glyph : outside) {
        ArrayCreator<GOGlyphWItem> widths(font, 0, -1000, 880, Doc());
        GOGlyphWItem w;
        // A marker the font did not supply: finding it unchanged shows that the error comes before
        // the item is written.
        w.width = 7;
        EXPECT_EQ(CodeOf([&] { widths.ReadGlyphMetrics(glyph, w); }), GFMessage::kGlyphNotFound) << glyph;
        EXPECT_EQ(w.width, 7);
        ArrayCreator<GOGlyphW2Item> vertical(font, 0, -1000, 880, Doc());
        GOGlyphW2Item v;
        v.verticalAdvance = 1;
        v.verticalOriginX = 2;
        v.verticalOriginY = 3;
        EXPECT_EQ(CodeOf([&] { vertical.ReadGlyphMetrics(glyph, v); }), GFMessage::kGlyphNotFound) << glyph;
        EXPECT_EQ(v.verticalAdvance, 1);
        EXPECT_EQ(v.verticalOriginX, 2);
        EXPECT_EQ(v.verticalOriginY, 3);
        // Through the builder too.
        EXPECT_EQ(CodeOf([&] { widths.Process(1, glyph); }), GFMessage::kGlyphNotFound) << glyph;
        // The failed Process must leave nothing pending, or Flush would write an entry for it.
        widths.Flush();
        EXPECT_EQ(widths.GetArray().GetCount(), 0);
    }
}

TEST_F(GOGlyphMetricTest, TheBuildersTakeTheirDefaultsFromGlyphZeroAndKeepWhatDiffers) {
    if (!have) return;
    GFEncodingComposite encoding;
    // The font has to be set before the creators are built, since they take their defaults from
    // its glyph 0.
    encoding.SetFont(font);
    const GFGlyph notdef = font.GetGlyph(0);
    ArrayCreator<GOGlyphWItem> widths(encoding, Doc());
    EXPECT_EQ(widths.GetDefaultWidth(), std::round(notdef.GetWidth()));
    EXPECT_EQ(widths.GetDefaultVerticalAdvance(), -1000);
    EXPECT_EQ(widths.GetDefaultVerticalOriginY(), 880);
    ArrayCreator<GOGlyphW2Item> vertical(encoding, Doc());
    // Glyph 0 is listed only when rounding changed its width; the letter A
    // differs.
    const int32_t glyph = GlyphA();
    // Without this difference the letter would not be listed and the positions read below would
    // not exist.
    ASSERT_NE(font.GetGlyph(glyph).GetWidth(), widths.GetDefaultWidth());
    // The first argument is the number that appears in the array, the second the glyph whose
    // metrics are read.
    widths.Process(1, 0);
    widths.Process(3, glyph);
    vertical.Process(1, 0);
    vertical.Process(3, glyph);
    widths.Flush();
    vertical.Flush();
    // [1 1 w0] when glyph 0 was listed, then [3 3 wA].
    const int32_t rounded = notdef.GetWidth() == widths.GetDefaultWidth() ? 0 : 1;
    const GAArray& w = widths.GetArray();
    // Each entry takes three elements. With glyph 0 left out the count is 3 and the letter's entry
    // starts at 0; with it listed the count is 6 and the entry starts at 3.
    ASSERT_EQ(w.GetCount(), 3 * (1 + rounded));
    EXPECT_EQ(GANumber(w.Get(3 * rounded)).GetValue(), 3);
    EXPECT_EQ(GANumber(w.Get(3 * rounded + 1)).GetValue(), 3);
    EXPECT_EQ(GANumber(w.Get(3 * rounded + 2)).GetValue(), font.GetGlyph(glyph).GetWidth());
    EXPECT_EQ(vertical.GetArray().GetCount(), 0) << "no vertical metrics, nothing differs";
}

}  // namespace
