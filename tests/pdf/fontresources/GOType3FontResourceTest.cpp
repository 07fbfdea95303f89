// Type 3 fonts over hand-made files: each glyph procedure parsed once, the
// metrics of d0 and d1 and their fallbacks, widths rebuilt from the glyphs,
// and edited glyphs written back into a copy of the font that qpdf, and
// pdftoppm's rendering, see.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "base/core/GHashMap.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "fonts/encodings/GFSimpleEncodingSetUp.h"
#include "pdf/color/GOColorState.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentInterpreter.h"
#include "pdf/content/GOException.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOText.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/fontresources/GOType3FontResource.h"
#include "pdf/fontresources/GOType3GlyphContent.h"
#include "pdf/fontresources/Type3Fixtures.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/processing/GOContentSyntax.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVDefault.h"
#include "pdf/resources/GOObjectFactory.h"
#include "pdf/resources/GOResourceManager.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

using testsupport::CodeOf;
using type3test::Font;
using type3test::Glyph;

const GName kFont("Font");

// Counts the procedures looked up and parsed, through the font's seams.
class CountingFont : public GOType3FontResource {
public:
    using GOType3FontResource::GOType3FontResource;
    // Keyed by glyph name. The first question about a name creates its entry at 0, so names
    // without a procedure are counted as well.
    std::map<std::string, int> lookups;
    // Procedures handed to the parser, the ones that fail among them.
    int total = 0;
    // Mutable because the method it counts is const.
    mutable int measures = 0;

    // The method is virtual, so a measure that the drawing of a glyph asks for inside another
    // measure passes through here and is counted too.
    bool GetGlyphBoundsForGlyphName(const GBuffer& name, GRect& box) const override {
        ++measures;
        return GOType3FontResource::GetGlyphBoundsForGlyphName(name, box);
    }

protected:
    GAObject FindGlyphProcedure(const GBuffer& name) override {
        ++lookups[std::string(name.GetData(), static_cast<size_t>(name.GetLength()))];
        return GOType3FontResource::FindGlyphProcedure(name);
    }
    void InterpretGlyph(const GAStream& procedure, GOResourceManager* manager,
                        GOType3GlyphContent& glyph) override {
        // Counted before the base class parses: a procedure whose parse raises has been counted by
        // then.
        ++total;
        GOType3FontResource::InterpretGlyph(procedure, manager, glyph);
    }
};

// Writes an object as PDF text, so that its state before and after an operation can be compared as
// strings.
std::string Text(const GAObject& object) {
    GBuffer out;
    GOContentSyntax::AppendInlineObject(out, object);
    return std::string(out.GetData(), static_cast<size_t>(out.GetLength()));
}

GBuffer B(const char* text) { return GBuffer(text); }

// Writes hand-made fonts into a file, opens it and gives each test counting resources over the
// font dictionaries of its first page.
class GOType3FontResourceTest : public PdfDocTest {
protected:
    GOType3FontResourceTest() : PdfDocTest("vandrel-type3") {}
    // The font resources and the page belong to the document and are let go before it, and the
    // document before the base class cleans up.
    void TearDown() override {
        fonts.clear();
        page = nullptr;
        doc.reset();
        PdfDocTest::TearDown();
    }

    // Opens the file of the fonts and content; the font dictionaries by
    // their resource names.
    void Open(const std::vector<Font>& list, const std::string& content = type3test::MainContent(),
              const std::string& name = "type3.pdf") {
        // path remembers the source file, which later tests read again to compare it with the
        // saved one.
        path = Write(name, type3test::Type3Pdf(list, content));
        OpenPath(path);
    }
    // Also opens files made elsewhere, such as the locked one; path isn't set then. Resources made
    // for the former document are dropped first, and references that Make gave out end with them.
    void OpenPath(const std::string& file) {
        fonts.clear();
        page = nullptr;
        doc = std::make_unique<GODocument>(filetest::P(file));
        page = doc->GetPage(0);
        resources = GADict(page->GetDict()).GetDict(GName("Resources")).GetDict(kFont);
    }
    // Fonts are numbered from 1 in the order of the list given to Open: the first is F1.
    GADict FontDict(int i) { return resources.GetDict(GName(("F" + std::to_string(i)).c_str())); }
    // A new resource with counters at 0 on each call, even for the same font. The vector holds
    // references and not the fonts themselves, so a returned font stays where it is when more are
    // added.
    CountingFont& Make(int i) {
        fonts.push_back(GMakeRef<CountingFont>(FontDict(i)));
        return *fonts.back();
    }

    // Declared before the other members, and so destroyed after them.
    std::unique_ptr<GODocument> doc;
    GRef<GOPage> page;
    GADict resources;
    std::string path;
    std::vector<GRef<CountingFont>> fonts;
};

// Three rounds ask for content, width and bounds of all 256 codes, 2304 calls in all, and the
// counts show how few of them reach the file.
TEST_F(GOType3FontResourceTest, EachGlyphIsParsedOnceAndAMissingProcedureLookedUpOnce) {
    Open({type3test::MainFont()});
    CountingFont& font = Make(1);
    for (int round = 0; round < 3; ++round) {
        for (int code = 0; code < 256; ++code) {
            font.GetGlyphContent(static_cast<uint8_t>(code));
            double width = 0;
            font.GetGlyphWidth(static_cast<uint8_t>(code), width);
            GRect box;
            font.GetGlyphBounds(static_cast<uint8_t>(code), box);
        }
    }
    // square, tri, own, shape, dup: five procedures, each parsed once.
    EXPECT_EQ(font.total, 5);
    // That a name has no procedure is remembered too. Otherwise each of the calls for its code
    // would search CharProcs again.
    EXPECT_EQ(font.lookups["missing"], 1);
    for (const char* name : {"square", "tri", "own", "shape", "dup"})
        EXPECT_EQ(font.lookups[name], 1) << name;
    // Codes 70 and 71 both name dup and share one object, so an edit made through one code shows
    // under the other.
    EXPECT_EQ(font.GetGlyphContent(70), font.GetGlyphContent(71));
    EXPECT_EQ(font.GetGlyphContent(68), nullptr);
    // Dropping the cached state parses them again.
    font.ClearCachedState();
    font.GetGlyphContent(65);
    // The five from before plus the one glyph asked for since. Clearing by itself parses nothing.
    EXPECT_EQ(font.total, 6);
}

// Runs the same table over two fonts that differ in their Name entry alone, since nothing here may
// depend on that optional entry.
TEST_F(GOType3FontResourceTest, WidthsBoxesAndColourComeFromTheGlyphs) {
    // The same font with and without its optional Name.
    Font nameless = type3test::MainFont();
    nameless.named = false;
    Open({type3test::MainFont(), nameless});
    for (int index = 1; index <= 2; ++index) {
        SCOPED_TRACE(index);
        CountingFont& font = Make(index);
        struct Case {
            uint8_t code;
            bool hasGlyph;
            // For a code without a glyph this value isn't compared; the width must then be left as
            // it was.
            double width;
            // A glyph that begins with d1 describes a shape and takes its colour from the text.
            // One with d0 sets its own colours, and so, by this table, does one with neither.
            bool colored;
            GRect bounds;
        };
        const Case cases[] = {
            // d0: the FontBBox.
            {65, true, 1000, true, {0, 0, 1000, 1000}},
            // d1: its own box.
            {66, true, 800, false, {0, 0, 750, 750}},
            {67, true, 600, false, {0, 0, 500, 500}},
            // No procedure: the FontBBox.
            {68, false, 0, true, {0, 0, 1000, 1000}},
            // Neither d0 nor d1.
            {69, true, 0, true, {0, 0, 1000, 1000}},
            {70, true, 900, true, {0, 0, 1000, 1000}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.code);
            // A value that no glyph has. After a false answer it must still be there, which shows
            // that the output is written on success alone.
            double width = -1;
            EXPECT_EQ(font.GetGlyphWidth(c.code, width), c.hasGlyph);
            EXPECT_EQ(width, c.hasGlyph ? c.width : -1);
            GOType3GlyphContent* glyph = font.GetGlyphContent(c.code);
            ASSERT_EQ(glyph != nullptr, c.hasGlyph);
            if (glyph) {
                EXPECT_EQ(glyph->IsColored(), c.colored);
            }
            // No row expects -1, so bounds that were never filled in would fail all four
            // comparisons.
            GRect box{-1, -1, -1, -1};
            font.GetGlyphBounds(c.code, box);
            EXPECT_EQ(box.x0, c.bounds.x0);
            EXPECT_EQ(box.y0, c.bounds.y0);
            EXPECT_EQ(box.x1, c.bounds.x1);
            EXPECT_EQ(box.y1, c.bounds.y1);
        }
        GMatrix m;
        font.GetFontMatrix(m);
        EXPECT_EQ(m.a, 0.001);
        EXPECT_EQ(font.GetFontType(), 2);
        EXPECT_TRUE(font.IsEmbedded());
        EXPECT_TRUE(font.IsFullyEncoded());
        EXPECT_TRUE(font.GetKindSet().Contains(GOObjectKind::kType3FontResource));
        EXPECT_TRUE(font.GetKindSet().Contains(GOObjectKind::kFontResource));
        EXPECT_EQ(font.GetContent(), nullptr);
        // Starts with a text, so that an empty result is the work of the call and not the initial
        // state.
        GString stripped("x");
        font.GetStrippedFontName(stripped);
        EXPECT_TRUE(stripped.IsEmpty());
        // Widths against the glyphs: 68 has no glyph, 69's is 0 against 700.
        EXPECT_FALSE(font.HasWidthMismatch(GBuffer("ABCF"), 0.5));
        // The glyph of code 69 has neither d0 nor d1 and so measures 0, against 700 in Widths,
        // which is far beyond the tolerance of 0.5. The codes of "ABCF" agree with their glyphs.
        EXPECT_TRUE(font.HasWidthMismatch(GBuffer("AE"), 0.5));
        EXPECT_TRUE(font.HasAnyWidthMismatch(0.5));
    }
}

// Goes through all 256 codes, so a name that was placed somewhere unexpected would be found as
// well.
TEST_F(GOType3FontResourceTest, DifferencesNumbersBeyondACodePlaceNothing) {
    Font font = type3test::MainFont();
    // Read as 32-bit integers these would be undefined; as codes they are
    // none, and the names after them go nowhere until the next number.
    font.differences = "600000000000000000000000 /square 2147483647 /tri /own -99999999999999 /dup 65 /shape";
    Open({font});
    CountingFont& made = Make(1);
    GBuffer name;
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        GOType3GlyphContent* glyph = made.GetGlyphContent(static_cast<uint8_t>(code));
        if (code == 65) {
            ASSERT_NE(glyph, nullptr);
            EXPECT_EQ(glyph->GetWidth(), 0);
        } else if (code == 255 || code == 0) {
            // 2147483647 is code 255 taken as one byte, the next 0.
            ASSERT_NE(glyph, nullptr);
            EXPECT_EQ(glyph->GetWidth(), code == 255 ? 800 : 600);
        } else {
            EXPECT_EQ(glyph, nullptr);
        }
    }
}

// Glyph own brings Resources of its own, square has none and missing has no procedure: the three
// cases of which resource manager applies.
TEST_F(GOType3FontResourceTest, GlyphsResolveResourcesThroughTheirOwnThenTheFont) {
    Open({type3test::MainFont()});
    CountingFont& font = Make(1);
    GOResourceManager* fontManager = font.GetResourceManager();
    ASSERT_NE(fontManager, nullptr);
    GOType3GlyphContent* own = font.GetGlyphContent(67);
    ASSERT_NE(own, nullptr);
    GOResourceManager* ownManager = own->GetResourceManager();
    ASSERT_NE(ownManager, nullptr);
    EXPECT_EQ(ownManager->GetParent(), fontManager);
    // G0 stands in the glyph's own Resources. F0 on the next line is the font's and is found
    // through the same manager, which passes the question on to its parent.
    EXPECT_TRUE(ownManager->Lookup(GName("ExtGState"), GName("G0")).IsValid());
    EXPECT_EQ(ownManager->Lookup(GName("ExtGState"), GName("F0")).GetType(), kGADictType);
    // A glyph without Resources is parsed with the font's.
    EXPECT_EQ(font.GetGlyphResourceManager(B("square")), fontManager);
    // Without a procedure there is no manager either, not even the font's.
    EXPECT_EQ(font.GetGlyphResourceManager(B("missing")), nullptr);
    // The glyph itself holds no manager. GetGlyphResourceManager is the one that steps in with the
    // font's, as it did for square above.
    EXPECT_EQ(font.GetGlyphContent(65)->GetResourceManager(), nullptr);
}

// A glyph's bounds come from the box of d1, if that is empty from the FontBBox, and if that is
// empty too from what the procedure draws. Each row becomes a font with one glyph.
TEST_F(GOType3FontResourceTest, BoundsFallBackToTheFontBoxThenToTheDrawing) {
    struct Case {
        const char* what;
        std::string procedure;
        std::string bbox;
        GRect bounds;
    };
    constexpr double inf = std::numeric_limits<double>::infinity();
    // A square from 100 to 200 in both directions. No box in the rows equals it, so a result shows
    // which source was used.
    const std::string drawn = " 100 100 100 100 re f";
    // The 1 by 1 row has such a box in both places and still falls through to the drawing, while 2
    // by 1 is enough to stand. In the last row -1000000000 is read as minus infinity, and the
    // FontBBox counts although its height is 0.
    const std::vector<Case> cases = {
        {"empty d1 box, empty FontBBox: the drawing",
         "500 0 0 0 0 0 d1" + drawn,
         "[0 0 0 0]",
         {100, 100, 200, 200}},
        {"1 by 1 counts as empty", "500 0 0 0 1 1 d1" + drawn, "[0 0 1 1]", {100, 100, 200, 200}},
        {"2 by 1 does not", "500 0 0 0 2 1 d1" + drawn, "[0 0 0 0]", {0, 0, 2, 1}},
        {"d0: the FontBBox", "500 0 d0" + drawn, "[-10 -20 30 40]", {-10, -20, 30, 40}},
        {"empty d1 box: the FontBBox", "500 0 0 0 0 0 d1" + drawn, "[0 0 300 300]", {0, 0, 300, 300}},
        {"an infinite FontBBox stands", "500 0 0 0 0 0 d1" + drawn, "[-1000000000 0 0 0]", {-inf, 0, 0, 0}},
    };
    std::vector<Font> list;
    for (const Case& c : cases) {
        Font font;
        font.glyphs = {{"g", c.procedure, ""}};
        font.differences = "65 /g";
        font.firstChar = 65;
        font.widths = "500";
        font.bbox = c.bbox;
        list.push_back(font);
    }
    // The list must be complete here, since it is written into one file. Row i becomes font F(i +
    // 1).
    Open(list);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        CountingFont& font = Make(static_cast<int>(i) + 1);
        GRect box;
        font.GetGlyphBounds(65, box);
        EXPECT_EQ(box.x0, cases[i].bounds.x0);
        EXPECT_EQ(box.y0, cases[i].bounds.y0);
        EXPECT_EQ(box.x1, cases[i].bounds.x1);
        EXPECT_EQ(box.y1, cases[i].bounds.y1);
    }
}

TEST_F(GOType3FontResourceTest, AGlyphShowingItselfIsNotMeasuredAgainInsideItsOwnMeasure) {
    // The glyph's drawing is text in its own font: measuring it asks for
    // its own bounds.
    Font font;
    font.glyphs = {{"g", "500 0 0 0 0 0 d1 BT /Me 1 Tf (A) Tj ET 100 100 100 100 re f", ""}};
    font.differences = "65 /g";
    font.firstChar = 65;
    font.widths = "500";
    // This box and the one of d1 are both empty, which is what forces the bounds to be taken from
    // the drawing and so brings the text into the measure.
    font.bbox = "[0 0 0 0]";
    font.resources = "<< /Font << /Me SELF >> >>";
    Open({font});
    CountingFont& made = Make(1);
    // The text of the glyph finds this very font.
    GOObjectFactory::GetInstance()->RegisterResource(&made);
    GRect box;
    made.GetGlyphBounds(65, box);
    // The inner measure stops without a result, so the text adds nothing, and the square from 100
    // to 200 decides the bounds.
    EXPECT_EQ(box.x1, 200);
    EXPECT_EQ(box.y1, 200);
    // Though the glyph shows itself, its procedure went through the parser once.
    EXPECT_EQ(made.total, 1);
    // The outer measure and the one the text asks for, which stops.
    EXPECT_EQ(made.measures, 2);
}

TEST_F(GOType3FontResourceTest, GlyphsAreParsedUnderTheContentParsersLimits) {
    Font font;
    std::string deep = "500 0 d0 ";
    // Four levels more than the depth at which the interpreter warns, and none is closed again.
    for (int i = 0; i < GOContentInterpreter::kWarnStateDepth + 4; ++i) deep += "q ";
    // The second procedure draws a rectangle and then ends in an operator that doesn't exist, so
    // its parse fails after some content has been read.
    font.glyphs = {{"deep", deep + "0 0 1 1 re f", ""}, {"bad", "500 0 d0 0 0 1 1 re f 1 2 oops", ""}};
    font.differences = "65 /deep /bad";
    font.firstChar = 65;
    font.widths = "500 500";
    Open({font});
    CountingFont& made = Make(1);
    GOType3GlyphContent* deepGlyph = made.GetGlyphContent(65);
    ASSERT_NE(deepGlyph, nullptr);
    // Deep nesting leaves a warning on the glyph but doesn't fail it.
    EXPECT_TRUE(deepGlyph->GetParseWarnings().Find(GOParseWarning::kDeepNesting));
    // A failed parse passes on; the glyph stays, incomplete, and is never
    // written back.
    EXPECT_NE(CodeOf([&] { made.GetGlyphContent(66); }), 0);
    // The second call returns the glyph instead of raising again, and the count of 2 below shows
    // that the failed procedure isn't parsed anew.
    GOType3GlyphContent* badGlyph = made.GetGlyphContent(66);
    ASSERT_NE(badGlyph, nullptr);
    EXPECT_TRUE(badGlyph->IsIncomplete());
    EXPECT_EQ(made.total, 2);
    // The edit makes the glyph a candidate for writing back. Written out, it would replace the
    // full procedure with the part that could be read, so WriteBackGlyphs has nothing to do and
    // says false.
    badGlyph->SetWidth(3);
    GOTraversalScope document(GOTraversalContext::PushDocument(doc.get()));
    EXPECT_FALSE(made.WriteBackGlyphs(true));
}

// An encoding of Differences alone.
GRef<GFEncodingSimple> Encoding(const std::map<int, const char*>& names) {
    // Codes that aren't in names get no glyph name. The re-encoding test relies on that for all
    // codes but 65 and 66.
    GHashMap<int32_t, GBuffer> differences;
    for (const auto& [code, name] : names) differences.Set(code, GBuffer(name));
    auto encoding = GMakeRef<GFEncodingSimple>();
    SetUpSimpleEncodingByName(GBuffer("T1"), false, false, true, true, GBuffer(), differences,
                              GFCMapUnicode(), *encoding);
    return encoding;
}

// Widths begins at FirstChar: while FirstChar is 65, code 65 is element 0, and once it is 0, code
// 65 is element 65. The code must not lie below FirstChar.
double WidthAt(const GADict& font, int code) {
    const int first = GANumber(font.Get(GName("FirstChar"))).GetInt();
    return GANumber(GAArray(font.Get(GName("Widths"))).Get(code - first)).GetValue();
}

// The glyphs have widths of 600, 0 and 250 while Widths says 1 for both codes, so each value found
// later tells where it came from.
TEST_F(GOType3FontResourceTest, ReencodingTakesTheGlyphWidthsWithNotdefForTheRest) {
    Font font;
    font.glyphs = {{"ga", "600 0 d0", ""}, {"gb", "0 0 d0", ""}, {".notdef", "250 0 d0", ""}};
    font.differences = "65 /ga /gb";
    font.firstChar = 65;
    font.widths = "1 1";
    Open({font});
    CountingFont& made = Make(1);
    // The GRef made here lasts until the end of the statement, so the font needs a reference of
    // its own if it is to keep the encoding.
    made.SetEncoding(Encoding({{65, "ga"}, {66, "gb"}}).Get(), true);
    const GADict dict = FontDict(1);
    // The array now covers all 256 codes, no longer the two it started with.
    EXPECT_EQ(GANumber(dict.Get(GName("FirstChar"))).GetInt(), 0);
    EXPECT_EQ(GANumber(dict.Get(GName("LastChar"))).GetInt(), 255);
    EXPECT_EQ(GAArray(dict.Get(GName("Widths"))).GetCount(), 256);
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        // Code 66 stays at 0: its glyph exists and is that wide. The 250 of .notdef is for codes
        // without a glyph, not for glyphs of width 0.
        EXPECT_EQ(WidthAt(dict, code), code == 65 ? 600 : code == 66 ? 0 : 250);
    }
    // The font reads its new widths.
    EXPECT_EQ(made.GetWidth(65), 600);
    EXPECT_EQ(made.GetWidth(10), 250);
    EXPECT_EQ(made.GetFirstChar(), 0);

    // Rebuilt under the font's own encoding: the same widths.
    made.RebuildWidths();
    EXPECT_EQ(WidthAt(dict, 65), 600);
    EXPECT_EQ(WidthAt(dict, 200), 250);
}

// Both glyphs are 0 wide and there is no .notdef, so the new array would hold nothing but zeros.
// Re-encoding and rebuilding both raise, and the dictionary has to read the same after each.
TEST_F(GOType3FontResourceTest, WithoutAWidthOtherThanZeroNothingIsWritten) {
    Font font;
    font.glyphs = {{"a", "0 0 d0", ""}, {"b", "0 0 0 0 10 10 d1", ""}};
    font.differences = "65 /a /b";
    font.firstChar = 65;
    // Differs from the glyphs' zeros on purpose: the 7 read at the end shows that the old widths
    // still apply.
    font.widths = "7 8";
    Open({font});
    CountingFont& made = Make(1);
    // Taken before the first attempt and compared after both, so a change made before raising
    // would be caught.
    const std::string before = Text(FontDict(1));
    EXPECT_EQ(CodeOf([&] { made.SetEncoding(Encoding({{65, "a"}, {66, "b"}}).Get(), true); }), 1114016);
    EXPECT_EQ(Text(FontDict(1)), before);
    EXPECT_EQ(CodeOf([&] { made.RebuildWidths(); }), 1114016);
    EXPECT_EQ(Text(FontDict(1)), before);
    EXPECT_EQ(made.GetWidth(65), 7);
}

TEST_F(GOType3FontResourceTest, TheFontsInitialStateComesFromTheTextThatSelectsIt) {
    // Filling is red, stroking green and the matrix scaled by 2, so each part of the state that
    // the font takes over or drops can be told from the others.
    Open({type3test::MainFont()}, "BT 1 0 0 rg 0 1 0 RG 2 0 0 2 5 5 cm /F1 100 Tf (B) Tj ET");
    CountingFont& font = Make(1);
    GOGraphicState state;
    state.SetMatrix(GMatrix{2, 0, 0, 2, 5, 5});
    font.SetInitialGraphicState(state);
    GOGraphicState initial;
    font.GetInitialGraphicState(initial);
    // The matrix given was a scaling by 2 with a shift of 5. It is replaced by the identity, as a
    // glyph is drawn in its own space.
    EXPECT_TRUE(initial.GetMatrix().IsEqual(GMatrix()));
    EXPECT_EQ(initial.GetClip(), nullptr);
    // Through the page's parse: the factory's font of F1 gets the state of
    // its Tf, red for filling and stroking.
    ASSERT_NE(page->GetContent(), nullptr);
    // The factory hands out the resource it made for this dictionary during the page's parse,
    // which is why the page's content has to be read first.
    GRef<GOFontResource> selected = GOObjectFactory::GetInstance()->GetFontResource(FontDict(1));
    ASSERT_TRUE(selected->GetKindSet().Contains(GOObjectKind::kType3FontResource));
    GOGraphicState fromText;
    static_cast<GOType3FontResource&>(*selected).GetInitialGraphicState(fromText);
    const GArray<double> fill = fromText.GetFillColor().GetComponents();
    const GArray<double> stroke = fromText.GetStrokeColor().GetComponents();
    ASSERT_EQ(fill.GetCount(), 3);
    ASSERT_EQ(stroke.GetCount(), 3);
    EXPECT_EQ(fill[0], 1);
    EXPECT_EQ(stroke[0], 1);
    // The text stroked in green, 0 1 0. A 0 here, beside the 1 in the first component, shows that
    // stroking took the fill colour.
    EXPECT_EQ(stroke[1], 0);
    EXPECT_TRUE(fromText.GetMatrix().IsEqual(GMatrix()));
    // A glyph parsed under another state is parsed again; the font's own
    // state is back afterwards.
    ASSERT_NE(font.GetGlyphContent(66), nullptr);
    GOGraphicState other;
    other.SetMatrix(GMatrix{3, 0, 0, 3, 0, 0});
    // The second parse takes the place of the first in the font, so the glyph pointer of an
    // earlier call must not be used after this.
    GOType3GlyphContent* again = font.ParseGlyphContent(66, other);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(font.total, 2);
    EXPECT_EQ(font.GetGlyphContent(66), again);
    // An edited glyph is kept as it is.
    again->SetWidth(1);
    // The glyph comes back unparsed even though another state is given; a new parse would lose the
    // edit.
    EXPECT_EQ(font.ParseGlyphContent(66, other), again);
    EXPECT_EQ(font.total, 2);
}

// The glyph of code 65 is edited and that of 66 merely loaded, the two cases a clone treats
// differently.
TEST_F(GOType3FontResourceTest, ClonesTakeTheEditedGlyphsAndParseTheOthersAgain) {
    Open({type3test::MainFont()});
    CountingFont& font = Make(1);
    GOType3GlyphContent* square = font.GetGlyphContent(65);
    ASSERT_NE(font.GetGlyphContent(66), nullptr);
    square->DeleteAt(0);
    GOCloneStrategyShallow shallow;
    GRef<GOType3FontResource> clone(static_cast<GOType3FontResource*>(font.Clone(&shallow)));
    GOType3GlyphContent* copied = clone->GetGlyphContent(65);
    ASSERT_NE(copied, nullptr);
    // A copy and not a shared object: further edits in the clone don't reach the font it came
    // from.
    EXPECT_NE(copied, square);
    EXPECT_EQ(copied->GetCount(), 0);
    // The copy still counts as modified, so the clone knows it has to be written.
    EXPECT_TRUE(copied->IsModified());
    // The cast brings both sides to the same base type. The copied glyph must name the clone as
    // its container, not the former font.
    EXPECT_EQ(copied->GetContainer(), static_cast<GOContainer*>(clone.Get()));
    // Not edited: parsed again, from the clone's dictionary.
    GOType3GlyphContent* reparsed = clone->GetGlyphContent(66);
    ASSERT_NE(reparsed, nullptr);
    EXPECT_NE(reparsed, font.GetGlyphContent(66));
    EXPECT_EQ(reparsed->GetCount(), 1);
    EXPECT_EQ(reparsed->GetWidth(), 800);
}

// Records the replacements a walk makes.
class Replacements : public GOProcessingStrategyDefault {
public:
    // Notes the pair and lets the default handling go on. The replacement is held by a reference,
    // which keeps the copy usable after the walk; old serves for comparison.
    void ResourceReplaced(GOResource* old, GOResource* replacement, bool forget) override {
        pairs.emplace_back(old, GRef<GOResource>(replacement));
        GOProcessingStrategyDefault::ResourceReplaced(old, replacement, forget);
    }
    std::vector<std::pair<GOResource*, GRef<GOResource>>> pairs;
};

// A visitor that counts the glyphs it is shown and gives access to the strategy that recorded the
// replacements.
class Walker : public GOVDefault {
public:
    void Visit(GOType3GlyphContent& glyph) override {
        ++glyphs;
        // The base class does the actual visiting; without this call the glyph would be counted
        // and nothing more done with it.
        GOVDefault::Visit(glyph);
    }
    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    GExceptionHandler* GetExceptionHandler() override { return &handler; }
    int glyphs = 0;
    Replacements strategy;
    GODefaultExHandler handler;
};

// The number of the object that a dictionary entry refers to.
int ObjectNumber(const std::string& qpdfShow, const std::string& key) {
    // For "/F1 7 0 R" and the key F1 this gives 7. The space after the key keeps F1 from matching
    // F10. A missing entry, or one written in place, gives -1.
    std::smatch m;
    const std::regex entry("/" + key + " ([0-9]+) 0 R");
    return std::regex_search(qpdfShow, m, entry) ? std::stoi(m[1]) : -1;
}

std::string Qpdf(const std::string& arguments) {
    // The arguments pass through a shell, so file names come quoted and a caller may append ";
    // echo $?". Cutting the line ends below lets that output be compared with "0".
    std::string out = tooltest::RunCommand("qpdf " + arguments + " 2>&1");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The decoded procedures of a font object by glyph name, and how many are
// stored under a filter.
struct Procedures {
    // What qpdf decodes, so a procedure stored under a filter and one stored plainly compare equal
    // when they say the same.
    std::map<std::string, std::string> data;
    int filtered = 0;
};

// Follows the references step by step: from the font to CharProcs, then to each procedure, which
// is shown once decoded for its data and once as a dictionary for its filter. CharProcs has to be
// an indirect object for this.
Procedures ProceduresOf(const std::string& file, int font) {
    Procedures out;
    const std::string dict = Qpdf("--show-object=" + std::to_string(font) + " '" + file + "'");
    const std::string procs =
        Qpdf("--show-object=" + std::to_string(ObjectNumber(dict, "CharProcs")) + " '" + file + "'");
    // Takes letters and dots, enough for names like .notdef. A glyph name with a digit would be
    // passed over.
    const std::regex entry("/([A-Za-z.]+) ([0-9]+) 0 R");
    for (auto it = std::sregex_iterator(procs.begin(), procs.end(), entry); it != std::sregex_iterator();
         ++it) {
        const std::string number = (*it)[2];
        out.data[(*it)[1]] = Qpdf("--show-object=" + number + " --filtered-stream-data '" + file + "'");
        if (Qpdf("--show-object=" + number + " '" + file + "'").find("/Filter") != std::string::npos)
            ++out.filtered;
    }
    return out;
}

TEST_F(GOType3FontResourceTest, AWalkWritesTheEditedGlyphIntoACopyOfTheFont) {
    Open({type3test::MainFont()});
    CountingFont& font = Make(1);
    // The font and its CharProcs are recorded separately, as both must come through the walk
    // unchanged.
    const std::string before = Text(FontDict(1));
    const std::string proceduresBefore = Text(FontDict(1).GetDict(GName("CharProcs")));
    // The square glyph loses its square.
    GOType3GlyphContent* square = font.GetGlyphContent(65);
    ASSERT_EQ(square->GetCount(), 1);
    square->DeleteAt(0);
    ASSERT_TRUE(square->IsModified());

    Walker walker;
    {
        // Tells the walk which document it works for. The block around it ends that as soon as the
        // walk is over.
        GOTraversalScope document(GOTraversalContext::PushDocument(doc.get()));
        font.Accept(&walker);
    }
    // Every glyph once: square, tri, own, shape, dup (under two codes).
    EXPECT_EQ(walker.glyphs, 5);
    ASSERT_EQ(walker.strategy.pairs.size(), 1u);
    EXPECT_EQ(walker.strategy.pairs[0].first, &font);
    // The strategy in walker keeps the copy alive, so walker has to stay until the last use of it.
    auto* copy = static_cast<GOType3FontResource*>(walker.strategy.pairs[0].second.Get());
    ASSERT_TRUE(copy->GetKindSet().Contains(GOObjectKind::kType3FontResource));
    // The walked font is as it was; its edited glyph is gone from it.
    EXPECT_EQ(Text(FontDict(1)), before);
    EXPECT_EQ(Text(FontDict(1).GetDict(GName("CharProcs"))), proceduresBefore);
    // The single rectangle is back: the font let go of its edited glyph and parsed the untouched
    // procedure again.
    EXPECT_EQ(font.GetGlyphContent(65)->GetCount(), 1);
    // A second walk finds no edit.
    Walker second;
    {
        GOTraversalScope document(GOTraversalContext::PushDocument(doc.get()));
        font.Accept(&second);
    }
    EXPECT_TRUE(second.strategy.pairs.empty());
    // The copy's square is regenerated; the other procedures are copies.
    GOType3GlyphContent* written = copy->GetGlyphContentForGlyphName(B("square"));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->GetCount(), 0);
    // Width and colour weren't edited and must survive, since the first operator of the procedure
    // is written anew together with the content.
    EXPECT_EQ(written->GetWidth(), 1000);
    EXPECT_TRUE(written->IsColored());
    EXPECT_EQ(copy->GetGlyphContentForGlyphName(B("tri"))->GetCount(), 1);

    // The page names both; the file is saved and read by qpdf.
    resources.Put(GName("F2"), copy->GetObject());
    const std::string saved = folder.Native("saved.pdf");
    doc->GetGADoc().Save(GADocSaveParams(0, filetest::P(saved), 0, 0));
    // What was checked in memory has counted by now; without qpdf the rest is left out.
    if (!tooltest::RequireTool("qpdf")) return;
    EXPECT_EQ(Qpdf("--check '" + saved + "' >/dev/null 2>&1; echo $?"), "0");
    // Object 3 is taken for the page in both files, which holds as long as saving keeps object
    // numbers. The search for "/Type /Page" guards the assumption.
    const std::string sourcePage = Qpdf("--show-object=3 '" + path + "'");
    const std::string savedPage = Qpdf("--show-object=3 '" + saved + "'");
    ASSERT_NE(savedPage.find("/Type /Page"), std::string::npos) << savedPage;
    // The walked font, in the source and in the saved file: the same
    // procedures. The copy: the square regenerated under Flate, the others
    // the same.
    const Procedures source = ProceduresOf(path, ObjectNumber(sourcePage, "F1"));
    const Procedures walked = ProceduresOf(saved, ObjectNumber(savedPage, "F1"));
    const Procedures copied = ProceduresOf(saved, ObjectNumber(savedPage, "F2"));
    // One more than the glyphs the walk visited. The copy must carry all six, not just those a
    // code leads to.
    ASSERT_EQ(source.data.size(), 6u);
    EXPECT_EQ(walked.data, source.data);
    EXPECT_EQ(walked.filtered, 0);
    ASSERT_EQ(copied.data.size(), 6u);
    // A filter serves as the mark of a procedure written by the library: the source stores its
    // procedures without one, so a 1 means that square alone was regenerated.
    EXPECT_EQ(copied.filtered, 1);
    for (const auto& [name, data] : source.data) {
        if (name == "square") continue;
        EXPECT_EQ(copied.data.at(name), data) << name;
    }
    const std::string& regenerated = copied.data.at("square");
    // The regenerated procedure has to open with its width operator, here d0 with the old width of
    // 1000.
    EXPECT_EQ(regenerated.rfind("1000 0 d0", 0), 0u) << regenerated;
    EXPECT_EQ(regenerated.find(" re"), std::string::npos) << regenerated;
    // Confirms that the source did draw a rectangle, without which the check before it would prove
    // nothing.
    EXPECT_NE(source.data.at("square").find(" re"), std::string::npos);
}

TEST_F(GOType3FontResourceTest, AWrittenGlyphsResourcesMoveIntoTheCopysResources) {
    Open({type3test::MainFont()});
    CountingFont& font = Make(1);
    GOType3GlyphContent* own = font.GetGlyphContent(67);
    // Changes 600 to 601 and leaves the drawing alone. That is enough to have the glyph written.
    own->SetWidth(601);
    Walker walker;
    {
        GOTraversalScope document(GOTraversalContext::PushDocument(doc.get()));
        font.Accept(&walker);
    }
    ASSERT_EQ(walker.strategy.pairs.size(), 1u);
    auto* copy = static_cast<GOType3FontResource*>(walker.strategy.pairs[0].second.Get());
    const GADict procedures = copy->GetFontDict().GetDict(GName("CharProcs"));
    // What the glyph needs now stands in the font's Resources, so the written stream no longer has
    // its own.
    EXPECT_FALSE(GAStream(procedures.Get(GName("own"))).GetDict().Has(GName("Resources")));
    // The half-transparent state the glyph drew with, and the font's own.
    const GADict states = copy->GetFontDict().GetDict(GName("Resources")).GetDict(GName("ExtGState"));
    // Searched by its value and not by the name G0, as the state may be entered under another name
    // among those the font already has.
    bool half = false;
    GADictIterator it(states);
    GName key;
    GAObject value;
    while (it.Next(key, value)) {
        const GAObject ca = GADict(value).Get(GName("CA"));
        // Other entries may lack CA, so the type is tested before the value is read as a number.
        half = half || (ca.GetType() == kGANumberType && GANumber(ca).GetValue() == 0.5);
    }
    EXPECT_TRUE(half) << Text(states);
    EXPECT_TRUE(states.Has(GName("F0")));
    GOType3GlyphContent* written = copy->GetGlyphContentForGlyphName(B("own"));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->GetWidth(), 601);
    // The width operator is written as d1 again: a glyph that took its colour from the text still
    // does.
    EXPECT_FALSE(written->IsColored());
    EXPECT_EQ(written->GetResourceManager(), nullptr);
    // The walked font's procedure keeps its own Resources.
    EXPECT_TRUE(GAStream(FontDict(1).GetDict(GName("CharProcs")).Get(GName("own")))
                    .GetDict()
                    .Has(GName("Resources")));
}

// The grey pixels of page 1 at 36 dpi, row by row.
std::vector<std::string> Render(const std::string& file, const std::string& base) {
    // pdftoppm puts the page number behind the base name, so page 1 ends up in base-1.pgm. At 36
    // dpi a pixel is two points wide.
    tooltest::RunCommand("pdftoppm -gray -r 36 -f 1 -l 1 '" + file + "' '" + base + "' 2>&1");
    std::ifstream in(base + "-1.pgm", std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    int maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    // One white space separates the header from the pixels. Left in the stream, it would become
    // the first pixel and shift all the others by one.
    in.get();
    // If the file isn't there, width and height are still 0 and the result has no rows, which the
    // caller tests for.
    std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), 0));
    for (std::string& row : rows) in.read(row.data(), width);
    return rows;
}

// Compares the page before and after an edit by what a reader would see, pixel by pixel.
TEST_F(GOType3FontResourceTest, TheRenderedPageChangesOnlyInTheEditedGlyph) {
    if (!tooltest::RequireTool("pdftoppm")) return;
    Open({type3test::MainFont()});
    CountingFont& font = Make(1);
    font.GetGlyphContent(65)->DeleteAt(0);
    Walker walker;
    {
        GOTraversalScope document(GOTraversalContext::PushDocument(doc.get()));
        font.Accept(&walker);
    }
    ASSERT_EQ(walker.strategy.pairs.size(), 1u);
    // The copy takes over the name F1, so the page's content draws with it and needs no change of
    // its own.
    resources.Put(GName("F1"), walker.strategy.pairs[0].second->GetObject());
    const std::string saved = folder.Native("edited.pdf");
    doc->GetGADoc().Save(GADocSaveParams(0, filetest::P(saved), 0, 0));
    const std::vector<std::string> source = Render(path, folder.Native("source"));
    const std::vector<std::string> edited = Render(saved, folder.Native("edited"));
    ASSERT_EQ(source.size(), edited.size());
    ASSERT_FALSE(source.empty());
    // The A sits from x 20 to 120 points (10 to 60 pixels at 36 dpi, plus a
    // pixel for antialiasing); nothing else changes.
    int changed = 0;
    for (size_t y = 0; y < source.size(); ++y) {
        for (size_t x = 0; x < source[y].size(); ++x) {
            if (source[y][x] == edited[y][x]) continue;
            ++changed;
            // 20 points are pixel 10 and 120 points pixel 60; with one more on either side the
            // range is 9 to 61.
            EXPECT_GE(x, 9u);
            EXPECT_LE(x, 61u);
        }
    }
    // Two equal images would pass the loop without a check, so a minimum of changed pixels is
    // asked for.
    EXPECT_GT(changed, 100);
    std::remove((folder.Native("source") + "-1.pgm").c_str());
    std::remove((folder.Native("edited") + "-1.pgm").c_str());
}

// Rebuilding, re-encoding, walking and writing back are all refused with the same code, and the
// font's text is compared with its state before.
TEST_F(GOType3FontResourceTest, ALockedDocumentRefusesEveryRewrite) {
    const std::string source = type3test::Type3Pdf({type3test::MainFont()}, type3test::MainContent());
    const std::string locked = QpdfFixture("locked.pdf", source, "--encrypt \"\" owner 256 --modify=none --");
    // No file came back from the fixture, so there is nothing to open.
    if (locked.empty()) return;
    OpenPath(locked);
    CountingFont& font = Make(1);
    const std::string before = Text(FontDict(1));
    EXPECT_EQ(CodeOf([&] { font.RebuildWidths(); }), 1122100);
    EXPECT_EQ(CodeOf([&] { font.SetEncoding(Encoding({{65, "square"}}).Get(), true); }), 1122100);
    // Editing a glyph in memory is allowed. The refusal comes when the edit is to be written.
    font.GetGlyphContent(65)->DeleteAt(0);
    Walker walker;
    {
        GOTraversalScope document(GOTraversalContext::PushDocument(doc.get()));
        EXPECT_EQ(CodeOf([&] { font.Accept(&walker); }), 1122100);
    }
    // The walk raised before it could announce a copy, so no resource was replaced halfway.
    EXPECT_TRUE(walker.strategy.pairs.empty());
    EXPECT_EQ(Text(FontDict(1)), before);
    // Outside a walk the font's own document decides.
    EXPECT_EQ(CodeOf([&] { font.WriteBackGlyphs(true); }), 1122100);
}

// A Type 3 font has no program to ask: its codes show glyphs when CharProcs
// holds their procedures, so a text can change into it.
TEST_F(GOType3FontResourceTest, ATextChangesIntoAType3FontThatHoldsItsGlyphs) {
    const std::string bar = "500 0 d0 0 0 400 600 re f";
    Font from;
    from.glyphs = {{"a", bar, ""}, {"b", bar, ""}};
    from.differences = "65 /a /b";
    from.firstChar = 65;
    from.widths = "500 500";
    // The same glyphs under other names, and a font without b's procedure.
    Font to = from;
    // The names and widths are the same as in from and only the drawing of b is lower, which
    // mustn't keep the text from changing.
    to.glyphs = {{"a", bar, ""}, {"b", "500 0 d0 0 0 400 300 re f", ""}};
    Font lacking = from;
    // The Differences are kept, so code 66 still names b although no procedure answers to it.
    lacking.glyphs = {{"a", bar, ""}};
    Open({from, to, lacking});
    const GRef<GOType3FontResource> first = GMakeRef<GOType3FontResource>(FontDict(1));
    const GRef<GOType3FontResource> second = GMakeRef<GOType3FontResource>(FontDict(2));
    const GRef<GOType3FontResource> third = GMakeRef<GOType3FontResource>(FontDict(3));
    EXPECT_EQ(second->GetCodeState(65), GOFontResource::kGlyphFound);
    // Having a name isn't enough: the procedure must be in CharProcs too.
    EXPECT_EQ(third->GetCodeState(66), GOFontResource::kNoGlyph);
    // Code 67 has no glyph name.
    EXPECT_EQ(second->GetCodeState(67), GOFontResource::kNoGlyph);
    EXPECT_FALSE(second->HasMissingCodes(B("ABBA")));
    EXPECT_TRUE(third->HasMissingCodes(B("AB")));
    // "AC" holds code 67, which Differences doesn't name. One such code is enough to make the
    // whole text count as missing.
    EXPECT_TRUE(second->HasMissingCodes(B("AC")));
    struct Row {
        GOType3FontResource* to;
        bool result;
        int32_t status;
    };
    for (const Row& row : {Row{second.Get(), true, GOTextBase::kChanged},
                           Row{third.Get(), false, GOTextBase::kMissingMetrics}}) {
        // A new text for each row, so both attempts start from the first font.
        GOText text(B("AB"), first.Get());
        text.SetFontSize(10);
        int32_t status = -1;
        EXPECT_EQ(text.ChangeFont(row.to, status), row.result);
        EXPECT_EQ(status, row.status);
        // A refused change must leave the text with the font it had.
        EXPECT_EQ(text.GetFont(), row.result ? row.to : first.Get());
    }
}

}  // namespace
