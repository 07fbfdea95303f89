#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "FontResourceTestSupport.h"
#include "base/core/GExceptionHandler.h"
#include "base/core/GRef.h"
#include "base/io/GWinAnsiEncoding.h"
#include "fonts/objects/GFFont.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/objects/GADoc.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVDefault.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

using namespace fontrestest;

class GOFontResourceValuesTest : public PdfDocumentTest {
protected:
    GOFontResourceValuesTest() : PdfDocumentTest("vandrel-fontvalues") {}
};

// Names, flags, matrix, bounds, M height and space width of an embedded
// TrueType font, an embedded Type 1 font and a standard font without
// program, against fontTools' reading of the programs.
TEST_F(GOFontResourceValuesTest, BaseValuesOfThreeKindsOfFont) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    FONTTEST_REQUIRE_FONT(kNimbusT1);
    FONTTEST_REQUIRE_FONT(kNimbusOtf);
    // The M box and the space advance in 1/1000 em, and the head box; the
    // OpenType form of NimbusSans has the Type 1 form's outlines.
    const char* script = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen
for path in sys.argv[1:]:
    f = TTFont(path); s = 1000.0 / f['head'].unitsPerEm; gs = f.getGlyphSet()
    p = BoundsPen(gs); gs['M'].draw(p)
    h = f['head']
    print((p.bounds[3] - p.bounds[1]) * s, f['hmtx']['space'][0] * s, h.xMin * s, h.yMin * s, h.xMax * s, h.yMax * s)
)";
    std::string out;
    const bool oracle = fonttest::RunFontTools(folder.Native(""), script,
                                               "'" + fonttest::kDejaVuSans + "' '" + kNimbusOtf + "'", out);
    std::vector<std::vector<double>> values;
    if (oracle) {
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::vector<double> row;
            double v = 0;
            while (fields >> v) row.push_back(v);
            values.push_back(row);
        }
    }
    ASSERT_TRUE(!oracle || (values.size() == 2 && values[0].size() == 6 && values[1].size() == 6)) << out;

    const GFFont dejavu(filetest::P(fonttest::kDejaVuSans));
    const GFFont nimbus(filetest::P(kNimbusT1));
    GADict dejavuDict = SimpleFontDict(Doc(), dejavu, 2);
    dejavuDict.Put(GName("BaseFont"), Name(Doc(), "ABCDEF+DejaVuSans"));
    // Both symbolic bits: an embedded font keeps Symbolic.
    dejavuDict.GetDict(GName("FontDescriptor")).Put(GName("Flags"), Number(Doc(), 36 + 64));
    GADict nimbusDict = SimpleFontDict(Doc(), nimbus, 2);
    // Neither bit: an embedded font becomes Symbolic.
    nimbusDict.GetDict(GName("FontDescriptor")).Put(GName("Flags"), Number(Doc(), 1));
    const GADict standard =
        GOFontDictBuilder::CreateStandardFontDict(GString("Helvetica"), GWinAnsiEncoding::Get(), Doc());
    GADict tagged = GOFontDictBuilder::CreateStandardFontDict(GString("Symbol"), nullptr, Doc());
    tagged.Put(GName("BaseFont"), Name(Doc(), "QWERTY+Symbol"));
    const GADict dingbats =
        GOFontDictBuilder::CreateStandardFontDict(GString("ZapfDingbats"), nullptr, Doc());

    struct Case {
        const char* label;
        GADict dict;
        const char* whole;
        const char* stripped;
        int32_t flags;
        int oracle;  // the fontTools line, -1 for none
        bool embedded;
    };
    const std::vector<Case> cases = {
        {"DejaVuSans", dejavuDict, "ABCDEF+DejaVuSans", "DejaVuSans", 4 + 64, 0, true},
        {"NimbusSans", nimbusDict, "NimbusSans-Regular", "NimbusSans-Regular", 1 + 4, 1, true},
        {"Helvetica", standard, "Helvetica", "Helvetica", 32, -1, false},
        {"tagged Symbol", tagged, "QWERTY+Symbol", "Symbol", 4, -1, false},
        {"ZapfDingbats", dingbats, "ZapfDingbats", "ZapfDingbats", 4, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GRef<GOFontResource> font = Factory().GetFontResource(c.dict);
        ASSERT_TRUE(font);
        GString name;
        font->GetFontName(name, false);
        EXPECT_EQ(U(name), c.whole);
        font->GetFontName(name, true);
        EXPECT_EQ(U(name), c.stripped);
        EXPECT_EQ(font->GetFontFlags(), c.flags);
        // The object's user flags are its own, not the descriptor's.
        EXPECT_EQ(font->GetFlags(), 0);
        font->SetFlags(0x200);
        EXPECT_EQ(font->GetFlags(), 0x200);
        EXPECT_EQ(font->GetFontFlags(), c.flags);
        font->ClearFlags(0x200);
        EXPECT_EQ(font->IsEmbedded(), c.embedded);
        GMatrix matrix;
        font->GetFontMatrix(matrix);
        EXPECT_EQ(matrix, (GMatrix{0.001, 0, 0, 0.001, 0, 0}));
        GRect box{1, 2, 3, 4};
        const bool hasBox = font->GetFontBBox(box);
        EXPECT_EQ(hasBox, c.embedded);
        if (!hasBox) {
            EXPECT_EQ(box, (GRect{1, 2, 3, 4}));
        }
        if (c.oracle < 0 || !oracle) continue;
        const std::vector<double>& v = values[size_t(c.oracle)];
        // The descriptor's box is the head box rounded.
        EXPECT_NEAR(box.x0, v[2], 0.51);
        EXPECT_NEAR(box.y0, v[3], 0.51);
        EXPECT_NEAR(box.x1, v[4], 0.51);
        EXPECT_NEAR(box.y1, v[5], 0.51);
        EXPECT_NEAR(font->GetMHeight(), v[0], 0.01);
        // Widths hold the advances rounded.
        EXPECT_NEAR(font->GetSpaceWidth(), v[1], 0.51);
    }
}

// A font without a glyph "M" and without widths takes the right edge of
// its FontBBox, once.
TEST_F(GOFontResourceValuesTest, MHeightFallsBackToTheBoxsRightEdge) {
    GADict dict(Doc(), kGAIndirect);
    dict.Put(GName("Type"), Name(Doc(), "Font"));
    dict.Put(GName("Subtype"), Name(Doc(), "TrueType"));
    dict.Put(GName("BaseFont"), Name(Doc(), "NoSuchFontAnywhere-Qx"));
    GADict descriptor(Doc(), kGAIndirect);
    GAArray bbox(Doc(), kGADirect);
    for (double v : {-100.0, -200.0, 900.0, 800.0}) bbox.Append(Number(Doc(), v));
    descriptor.Put(GName("FontBBox"), bbox);
    descriptor.Put(GName("Flags"), Number(Doc(), 32));
    dict.Put(GName("FontDescriptor"), descriptor);
    GRef<GOFontResource> font = Factory().GetFontResource(dict);
    EXPECT_EQ(font->GetMHeight(), 900);
    // Kept: a changed box is not read again until the font is released.
    GAArray other(Doc(), kGADirect);
    for (double v : {0.0, 0.0, 500.0, 500.0}) other.Append(Number(Doc(), v));
    descriptor.Put(GName("FontBBox"), other);
    EXPECT_EQ(font->GetMHeight(), 900);
    font->ReleaseFont();
    EXPECT_EQ(font->GetMHeight(), 500);
    // Three numbers: no box at all.
    GAArray three(Doc(), kGADirect);
    for (double v : {0.0, 0.0, 500.0}) three.Append(Number(Doc(), v));
    descriptor.Put(GName("FontBBox"), three);
    GRect box{7, 7, 7, 7};
    EXPECT_FALSE(font->GetFontBBox(box));
    EXPECT_EQ(box, (GRect{7, 7, 7, 7}));
}

// A default visitor sees every kind of font as a font resource; a failure
// of the visit goes to its handler.
TEST_F(GOFontResourceValuesTest, VisitorsSeeEveryKindAsAFontResource) {
    struct Visitor : GOVDefault {
        using GOVDefault::Visit;
        void Visit(GOFontResource&) override {
            ++fonts;
            if (fail) throw GOSimpleException(GOExceptionCode::kMissingFontMetrics);
        }
        GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
        GExceptionHandler* GetExceptionHandler() override { return &handler; }
        struct Count : GExceptionHandler {
            void OnException(GException&) override { ++handled; }
            void OnMemoryException(GMemoryException&) override { ++handled; }
            void OnSimpleException(GSimpleException&) override { ++handled; }
            int handled = 0;
        } handler;
        GOProcessingStrategyDefault strategy;
        int fonts = 0;
        bool fail = false;
    } visitor;
    for (const char* subtype : {"Type1", "TrueType", "Type0", "Type3", "MMType1"}) {
        GADict dict(Doc(), kGAIndirect);
        dict.Put(GName("Type"), Name(Doc(), "Font"));
        dict.Put(GName("Subtype"), Name(Doc(), subtype));
        dict.Put(GName("BaseFont"), Name(Doc(), "X"));
        Factory().GetFontResource(dict)->Accept(&visitor);
        visitor.fail = true;
        Factory().GetFontResource(dict)->Accept(&visitor);
        visitor.fail = false;
    }
    EXPECT_EQ(visitor.fonts, 10);
    EXPECT_EQ(visitor.handler.handled, 5);
}

}  // namespace
