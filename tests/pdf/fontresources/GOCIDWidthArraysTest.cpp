/*
 * Checks the W and W2 arrays of CID fonts in both directions. ArrayCreator takes (CID, item) pairs
 * through Add, has its open segment closed by Flush, and gives an array that Text prints for
 * comparison. The other way, GOCIDWidthTable and GOCIDVerticalTable read arrays parsed from text,
 * and Find looks up single CIDs. The last test joins both halves: it writes the arrays of an
 * installed font, reads them back and compares them with the font's glyphs.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/encodings/GFPredefinedCMaps.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFGlyph.h"
#include "pdf/fontresources/GOCIDMetricsTable.h"
#include "pdf/fontresources/GOCompositeArrayCreator.h"
#include "pdf/fontresources/GOFontFileManager.h"
#include "pdf/fontresources/GOGlyphArrayItem.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "support/FontTestSupport.h"
#include "support/PdfDocumentTestSupport.h"
#include "support/PdfObjectText.h"

namespace {

// Serves twice: as a width given to the creator, and in the lookup tables as the mark for a CID
// without an entry. NaN never equals itself, so the mark has to be tested with std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An array as its PDF text: numbers (shortest exact form), nested arrays.
std::string Text(const GAArray& array) {
    std::string out;
    for (int32_t i = 0; i < array.GetCount(); ++i) {
        const GAObject item = array.Get(i);
        if (!out.empty()) out += ' ';
        if (item.GetType() == kGAArrayType) {
            out += "[" + Text(GAArray(item)) + "]";
        } else {
            // Twelve significant digits keep 500.00001 apart from 500, which the six of a plain %g
            // would not, and still print whole numbers without a fraction.
            char text[40];
            std::snprintf(text, sizeof text, "%.12g", GANumber(item).GetValue());
            out += text;
        }
    }
    return out;
}

class GOCIDWidthArraysTest : public PdfDocumentTest {
protected:
    GOCIDWidthArraysTest() : PdfDocumentTest("vandrel-cidwidths") {}

    // An array of numbers, names and nested arrays of its PDF text.
    GAArray Parse(const std::string& text) { return pdftext::ArrayOf(Doc(), text); }
};

// Each (CID, width) listed in turn; a width of "no glyph" ends the segment
// as a CID with the default width does.
constexpr double kDefault = -12345;

// A segment that starts with two equal widths becomes a range, written as first CID, last CID,
// width. Inside a list a run of two stays in the list, since only a third equal width makes a
// range worthwhile: 500 600 700 700 700 from CID 1 on gives "1 [500 600] 3 5 700", but 500 600 700
// 700 800 stays one list. A lone CID that ends its segment is written as a range of one, such as
// "7 7 250".
TEST_F(GOCIDWidthArraysTest, RunsBecomeRangesAndMixedWidthsLists) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, double>> widths;
        const char* w;
    };
    const std::vector<Case> cases = {
        {"three equal", {{1, 500}, {2, 500}, {3, 500}}, "1 3 500"},
        {"a list, then three equal",
         {{1, 500}, {2, 600}, {3, 700}, {4, 700}, {5, 700}},
         "1 [500 600] 3 5 700"},
        {"two equal inside a list",
         {{1, 500}, {2, 600}, {3, 700}, {4, 700}, {5, 800}},
         "1 [500 600 700 700 800]"},
        {"a lone CID", {{7, 250}}, "7 7 250"},
        {"a gap ends the list", {{1, 500}, {2, 600}, {4, 600}}, "1 [500 600] 4 4 600"},
        {"the default ends a segment", {{1, 500}, {2, kDefault}, {3, 500}}, "1 1 500 3 3 500"},
        {"two equal already make a range", {{1, 500}, {2, 500}, {3, 600}}, "1 2 500 3 3 600"},
        {"a range ends at a gap", {{1, 500}, {2, 500}, {4, 500}}, "1 2 500 4 4 500"},
        {"a list ends at a gap with its run",
         {{1, 500}, {2, 600}, {3, 600}, {5, 600}},
         "1 [500 600 600] 5 5 600"},
        {"a list that ends in a run of two", {{1, 500}, {2, 600}, {3, 600}}, "1 [500 600 600]"},
        {"a run of three after a run of two",
         {{1, 500}, {2, 500}, {3, 600}, {4, 600}, {5, 600}},
         "1 2 500 3 5 600"},
        {"a list after a range", {{1, 500}, {2, 500}, {3, 600}, {4, 700}}, "1 2 500 3 [600 700]"},
        {"the default in a list", {{1, 500}, {2, 600}, {3, kDefault}, {4, 700}}, "1 [500 600] 4 4 700"},
        {"only exactly equal widths join", {{1, 500}, {2, 500.00001}, {3, 500}}, "1 [500 500.00001 500]"},
        {"a width that is no number joins nothing",
         {{1, kNaN}, {2, kNaN}, {3, kNaN}, {4, kNaN}},
         "1 [nan nan nan nan]"},
        {"no number beside a run", {{1, 500}, {2, 500}, {3, kNaN}, {4, 500}}, "1 2 500 3 [nan 500]"},
        {"the highest CIDs", {{65533, 1}, {65534, 1}, {65535, 2}}, "65533 65534 1 65535 65535 2"},
        {"nothing", {}, ""},
    };
    for (const Case& c : cases) {
        ArrayCreator<GOGlyphWItem> creator(GFFont(), 1000, -1000, 880, Doc());
        for (const auto& [cid, width] : c.widths) {
            // The exact comparison holds because the cases copy this very constant, and NaN
            // compares unequal to it and so goes on to Add. The CID is skipped after the flush, so
            // 500, default, 500 gives two ranges of one CID and not "1 3 500".
            if (width == kDefault) {
                creator.Flush();
                continue;
            }
            GOGlyphWItem item;
            item.width = width;
            creator.Add(cid, item);
        }
        // Closes the segment still open after the last CID. In the empty case there is none, and
        // the array must stay empty.
        creator.Flush();
        EXPECT_EQ(Text(creator.GetArray()), c.w) << c.what;
    }
}

// An item here is three numbers, in the order advance, origin x, origin y. A range therefore takes
// five numbers, and a list holds three for each CID without inner brackets.
TEST_F(GOCIDWidthArraysTest, VerticalMetricsRunAsTriples) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, GOGlyphW2Item>> metrics;
        const char* w2;
    };
    auto m = [](double advance, double x, double y) {
        GOGlyphW2Item item;
        item.verticalAdvance = advance;
        item.verticalOriginX = x;
        item.verticalOriginY = y;
        return item;
    };
    // Items join only when all three numbers are equal. In the third case CID 2 first joins the
    // list of CID 1, then the third equal item at CID 4 takes 2 to 4 out as a range and leaves a
    // list of one.
    const std::vector<Case> cases = {
        {"a range", {{10, m(-1000, 250, 880)}, {11, m(-1000, 250, 880)}}, "10 11 -1000 250 880"},
        {"a list of triples",
         {{5, m(-1100, 400, 950)}, {6, m(-1000, 300, 880)}},
         "5 [-1100 400 950 -1000 300 880]"},
        {"one number apart is another item",
         {{1, m(-1000, 500, 880)},
          {2, m(-1000, 500, 880.5)},
          {3, m(-1000, 500, 880.5)},
          {4, m(-1000, 500, 880.5)}},
         "1 [-1000 500 880] 2 4 -1000 500 880.5"},
        {"no number in one of three",
         {{1, m(-1000, kNaN, 880)}, {2, m(-1000, kNaN, 880)}},
         "1 [-1000 nan 880 -1000 nan 880]"},
    };
    for (const Case& c : cases) {
        ArrayCreator<GOGlyphW2Item> creator(GFFont(), 1000, -1000, 880, Doc());
        for (const auto& [cid, item] : c.metrics) creator.Add(cid, item);
        creator.Flush();
        EXPECT_EQ(Text(creator.GetArray()), c.w2) << c.what;
    }
}

// Entries may overlap, and a later one replaces the earlier one for the CIDs it covers. CIDs
// outside 0 to 65535 are cut off, and a range whose last CID lies below its first adds nothing.
TEST_F(GOCIDWidthArraysTest, WidthArraysReadBackAsRanges) {
    struct Lookup {
        int32_t cid;
        double width;  // NaN: none
    };
    struct Case {
        const char* w;
        size_t segments;
        std::vector<Lookup> lookups;
    };
    // The longest case step by step: 1 to 10 is split by 3 to 4 into 1-2, 3-4 and 5-10; then 2 to
    // 8 replaces the middle and leaves 1, 2-8 and 9-10; the list adds 20 and 21, which makes five
    // segments. Bounds such as 2147483647 and 3000000000 check that clipping happens without
    // overflow of a 32-bit CID.
    const std::vector<Case> cases = {
        {"1 [500 600] 10 12 700",
         3,
         {{1, 500}, {2, 600}, {3, kNaN}, {9, kNaN}, {10, 700}, {12, 700}, {13, kNaN}}},
        {"5 3 100 7 [200]", 1, {{3, kNaN}, {5, kNaN}, {7, 200}}},
        {"0 2147483647 500", 1, {{0, 500}, {65535, 500}, {65536, kNaN}}},
        {"1 10 500 5 [600]", 3, {{4, 500}, {5, 600}, {6, 500}, {10, 500}}},
        {"5 [600] 1 10 500", 1, {{5, 500}}},
        {"1 10 500 3 4 300 2 8 100 20 [1 2]", 5, {{1, 500}, {2, 100}, {8, 100}, {9, 500}, {20, 1}, {21, 2}}},
        {"-5 2 300 -1 [7 8]", 2, {{0, 8}, {1, 300}, {2, 300}, {3, kNaN}}},
        {"65534 [1 2 3 4]", 2, {{65534, 1}, {65535, 2}}},
        {"70000 70001 5 -3000000000 3000000000 9", 1, {{0, 9}, {65535, 9}}},
        {"", 0, {{0, kNaN}}},
    };
    for (const Case& c : cases) {
        const GOCIDWidthTable table = GOCIDWidthTable::Read(Parse(c.w));
        EXPECT_EQ(table.GetSegments().size(), c.segments) << c.w;
        for (const Lookup& l : c.lookups) {
            double width = -1;
            const bool found = table.Find(l.cid, width);
            EXPECT_EQ(found, !std::isnan(l.width)) << c.w << " CID " << l.cid;
            // A correct miss has nothing to compare: its expected width is NaN, which would fail
            // any equality check.
            if (found) {
                EXPECT_EQ(width, l.width) << c.w << " CID " << l.cid;
            }
        }
    }
}

TEST_F(GOCIDWidthArraysTest, VerticalArraysReadBackAsTriples) {
    // The three numbers in the brackets describe CID 5 alone, so CID 6 must find nothing.
    const GOCIDVerticalTable table = GOCIDVerticalTable::Read(Parse("5 [-1100 400 950] 10 12 -900 100 800"));
    GOCIDVerticalMetrics m;
    ASSERT_TRUE(table.Find(5, m));
    EXPECT_EQ(m.advance, -1100);
    EXPECT_EQ(m.originX, 400);
    EXPECT_EQ(m.originY, 950);
    EXPECT_FALSE(table.Find(6, m));
    ASSERT_TRUE(table.Find(12, m));
    EXPECT_EQ(m.advance, -900);
    EXPECT_EQ(m.originX, 100);
    EXPECT_EQ(m.originY, 800);
    EXPECT_EQ(table.GetSegments().size(), 2u);
}

// The faults sit in the first CID, the second element, inside a list and at a cut-off end. "1 2
// 500 3" begins with a complete entry, yet the whole read raises instead of returning that part.
TEST_F(GOCIDWidthArraysTest, AWrongElementRaisesEveryTime) {
    const char* widths[] = {"1 /x 500", "1 [500 /a]", "1 2", "/a [500]", "1 2 500 3"};
    for (const char* w : widths) {
        const GAArray array = Parse(w);
        // The second attempt on the same array shows that a failed read leaves nothing behind that
        // lets the next one pass.
        for (int attempt = 0; attempt < 2; ++attempt)
            EXPECT_THROW(GOCIDWidthTable::Read(array), GAExWrongObjectType) << w;
    }
    const char* vertical[] = {"5 [-1100 400]", "5 6 -1000 400", "5 [-1000 /a 880]"};
    for (const char* w2 : vertical)
        EXPECT_THROW(GOCIDVerticalTable::Read(Parse(w2)), GAExWrongObjectType) << w2;
}

TEST_F(GOCIDWidthArraysTest, AtMostSoManyEntriesAreRead) {
    // Entry n sets CID 0 to n; the entries after the limit are not read,
    // nor is the wrong element at the very end.
    GAArray array(Doc(), kGADirect);
    const int32_t n = GOCIDWidthTable::kMaxEntries + 10;
    for (int32_t i = 0; i < n; ++i) {
        array.Append(GANumber(Doc(), kGADirect, 0));
        array.Append(GANumber(Doc(), kGADirect, 0));
        array.Append(GANumber(Doc(), kGADirect, i));
    }
    array.Append(GAName(Doc(), GBuffer("wrong"), kGADirect));
    const GOCIDWidthTable table = GOCIDWidthTable::Read(array);
    double width = 0;
    ASSERT_TRUE(table.Find(0, width));
    // Entries are numbered from 0 and each overwrites the last, so the width tells where reading
    // stopped. Reading them all would give kMaxEntries + 9.
    EXPECT_EQ(width, GOCIDWidthTable::kMaxEntries - 1);
}

// Every CID of a real font reads back the width of its glyph, or none
// where the glyph keeps the default.
TEST_F(GOCIDWidthArraysTest, TheArraysOfAFontReadBackToItsGlyphs) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GFFont font(GPathName(fonttest::kDejaVuSans.c_str()));
    GFEncodingComposite encoding;
    SetUpCompositeEncodingForFont(*GOFontFileManager::Get()->GetParsedStreamManager(), font, true,
                                  GString("A"), 0, encoding);
    const GOCompositeArrayCreator creator(encoding, Doc());
    EXPECT_EQ(creator.GetDefaultWidth(), std::round(font.GetGlyph(0).GetWidth()));
    const GAArray w = creator.GetW();
    const GOCIDWidthTable table = GOCIDWidthTable::Read(w);
    // Fewer segments than glyphs shows that equal neighbours were really joined.
    EXPECT_LT(table.GetSegments().size(), size_t(font.GetGlyphCount()));
    // ProcessCIDs calls Process with each CID and its glyph. Mismatches are counted, so that a
    // broken table gives one failure and not thousands.
    struct Check : GFEncodingComposite::CIDGIDProcessor {
        void Process(int32_t cid, int32_t gid) override {
            ++seen;
            const double width = font.GetGlyph(gid).GetWidth();
            double read = 0;
            const bool found = table->Find(cid, read);
            // The default is rounded but the glyph width is not. A glyph whose width only rounds
            // to the default therefore needs an entry of its own with the exact width.
            if (width == defaultWidth) {
                if (found) ++wrong;
            } else if (!found || read != width) {
                ++wrong;
            }
        }
        GFFont font;
        // Borrowed from the test body; it must be set before ProcessCIDs runs, as Process uses it
        // unchecked.
        const GOCIDWidthTable* table = nullptr;
        double defaultWidth = 0;
        int32_t seen = 0;
        int32_t wrong = 0;
    } check;
    check.font = font;
    check.table = &table;
    check.defaultWidth = creator.GetDefaultWidth();
    encoding.ProcessCIDs(check);
    // Without this the check below would also pass if no CID had been visited.
    EXPECT_GT(check.seen, 6000);
    EXPECT_EQ(check.wrong, 0);
    // Without vertical metrics nothing differs.
    EXPECT_EQ(creator.GetW2().GetCount(), 0);
}

}  // namespace
