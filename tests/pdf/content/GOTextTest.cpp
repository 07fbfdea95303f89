#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "../../../fuzz/TextParserFuzzEntries.h"
#include "base/core/GCharCode.h"
#include "base/core/GPathBuffer.h"
#include "base/core/GString.h"
#include "fonts/objects/GFParsedStreamFactory.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/content/GOClipText.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOLineState.h"
#include "pdf/content/GOSimpleTextParser.h"
#include "pdf/content/GOText.h"
#include "pdf/content/GOTextIterator.h"
#include "pdf/content/GOTextState.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOSimpleContentLexer.h"
#include "pdf/processing/GOVDefault.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/ContentModelSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

using contenttest::Name;
using contenttest::Numbers;

using vandrelfuzz::Feeder;
using vandrelfuzz::TextContent;

class GOTextTest : public PdfDocTest {
protected:
    GOTextTest() : PdfDocTest("vandrel-text") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        doc.Open();
        fonts = std::make_unique<vandrelfuzz::TextFonts>(doc);
        fixedFont = fonts->fixed;
        squareFont = fonts->square;
        narrowFont = fonts->narrowed;
    }
    void TearDown() override {
        fixedFont = nullptr;
        squareFont = nullptr;
        narrowFont = nullptr;
        fonts.reset();
        doc.Close();
        doc.Reset();
        PdfDocTest::TearDown();
    }

    // The origins of the glyphs of text in the run's space.
    static std::vector<double> Origins(const GOTextBase& text, double* end = nullptr) {
        std::vector<double> xs;
        GOTextIterator it(text);
        while (it.Next()) xs.push_back(it.GetTextMatrix().e);
        if (end) *end = it.GetEndMatrix().e;
        return xs;
    }

    GADoc doc;
    std::unique_ptr<vandrelfuzz::TextFonts> fonts;
    GRef<GOFontResource> fixedFont;
    GRef<GOFontResource> squareFont;
    GRef<GOFontResource> narrowFont;
};

TEST_F(GOTextTest, IterationPlacesGlyphsAndEndsRuns) {
    GOText text;
    text.SetFont(fixedFont.Get());
    text.SetFontSize(10);
    text.AddString(GBuffer("AB"), GMatrix());
    text.AddToTrailingAdjustment(-250);
    text.AddString(GBuffer("C"), GMatrix());
    double end = 0;
    EXPECT_EQ(Origins(text, &end), (std::vector<double>{0, 5, 12.5}));
    EXPECT_EQ(end, 17.5);
    EXPECT_EQ(text.GetGlyphCount(), 3);

    // The advance is the x part of the font matrix times the width: a skewed
    // Type 3 matrix moves by a·w, not (a + c)·w.
    GOText skewed(GBuffer("AAA"), squareFont.Get());
    skewed.SetFontSize(10);
    skewed.SetStartMatrix(GMatrix{1, 0, 0, 1, 10, 0});
    EXPECT_EQ(Origins(skewed, &end), (std::vector<double>{10, 15, 20}));
    EXPECT_EQ(end, 25);

    struct Row {
        const char* codes;
        double charSpacing, wordSpacing, scaling, adjustment;
        std::vector<double> origins;
    };
    // Word spacing applies to the single-byte code 32 only; adjustments are
    // thousandths of the size, scaled; an almost zero one moves nothing.
    const Row rows[] = {
        {" A", 0, 2, 0.5, 0, {0, (5 + 0 + 2) * 0.5}},
        {"AA", 1, 2, 1, 0, {0, 6}},
        {"AA", 0, 0, 1, 0.00001, {0, 5}},
        {"AA", 0, 0, 2, 500, {-10, 0}},
    };
    for (const Row& row : rows) {
        GOText t(GBuffer(row.codes), fixedFont.Get());
        t.SetFontSize(10);
        t.SetCharSpacing(row.charSpacing);
        t.SetWordSpacing(row.wordSpacing);
        t.SetHorizontalScaling(row.scaling);
        t.SetAdjustment(0, row.adjustment);
        const std::vector<double> got = Origins(t);
        ASSERT_EQ(got.size(), row.origins.size()) << row.codes;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], row.origins[i], 1e-12) << row.codes << i;
    }
}

TEST_F(GOTextTest, RunEditing) {
    GOText text;
    EXPECT_EQ(text.GetStringCount(), 0);
    EXPECT_EQ(text.GetAdjustmentCount(), 1);
    EXPECT_EQ(text.GetAdjustment(5), 0);
    text.SetAdjustment(5, 3);
    EXPECT_EQ(text.GetAdjustmentCount(), 1);
    text.SetString(3, GBuffer("x"));
    EXPECT_EQ(text.GetStringCount(), 4);
    EXPECT_EQ(text.GetAdjustmentCount(), 5);

    GOText tj;
    tj.AddToTrailingAdjustment(-100);
    tj.AddString(GBuffer("AB"), GMatrix{1, 0, 0, 1, 3, 4});
    tj.AddToTrailingAdjustment(50);
    tj.AddString(GBuffer("C"), GMatrix{1, 0, 0, 1, 9, 9});
    tj.AddToTrailingAdjustment(20);
    EXPECT_EQ(tj.GetAdjustment(0), -100);
    EXPECT_EQ(tj.GetAdjustment(1), 50);
    EXPECT_EQ(tj.GetAdjustment(2), 20);
    EXPECT_EQ(tj.GetStartMatrix(), (GMatrix{1, 0, 0, 1, 3, 4}));

    GOText split(GBuffer("ABCD"), fixedFont.Get());
    split.InsertAdjustment(0, 2, 30);
    ASSERT_EQ(split.GetStringCount(), 2);
    GBuffer first, second;
    split.GetStringCopy(0, first);
    split.GetStringCopy(1, second);
    EXPECT_EQ(first, GBuffer("AB"));
    EXPECT_EQ(second, GBuffer("CD"));
    EXPECT_EQ(split.GetAdjustment(1), 30);
    split.InsertAdjustment(0, 0, 5);
    EXPECT_EQ(split.GetAdjustment(0), 5);
    split.InsertAdjustment(1, 9, 7);
    EXPECT_EQ(split.GetAdjustment(2), 7);
}

TEST_F(GOTextTest, AppendingCodesAndText) {
    auto strings = [](const GOTextBase& text) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < text.GetStringCount(); ++i) {
            GBuffer codes;
            text.GetStringCopy(i, codes);
            out.emplace_back(codes.GetData(), static_cast<size_t>(codes.GetLength()));
        }
        return out;
    };
    auto adjustments = [](const GOTextBase& text) {
        std::vector<double> out;
        for (int32_t i = 0; i < text.GetAdjustmentCount(); ++i) out.push_back(text.GetAdjustment(i));
        return out;
    };

    // A code goes after the trailing adjustment, x added to it.
    GOText codes;
    codes.SetStartMatrix(GMatrix{1, 0, 0, 1, 7, 7});
    codes.AddToTrailingAdjustment(5);
    codes.AppendCharCode(GCharCode(uint8_t('A')), -50);
    codes.AppendCharCode(GCharCode(uint8_t('B')), 20);
    EXPECT_EQ(strings(codes), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(adjustments(codes), (std::vector<double>{-45, 20, 0}));
    // The first string of a run starts at the identity.
    EXPECT_EQ(codes.GetStartMatrix(), GMatrix());

    // Text needs a text encoding to be written in (see GOTextEncodingTest):
    // without a font, or with one that has none, nothing is appended.
    GOText bare;
    EXPECT_FALSE(bare.AppendText(GString(GBuffer("X")), 0));
    EXPECT_EQ(bare.GetStringCount(), 0);
    GOText plain(GBuffer("AB"), fixedFont.Get());
    EXPECT_FALSE(plain.AppendText(GString(GBuffer("X")), 5));
    EXPECT_EQ(strings(plain), (std::vector<std::string>{"AB"}));
    EXPECT_EQ(adjustments(plain), (std::vector<double>{0, 0}));

    // An empty run at the origin still has bounds.
    GRect none;
    GOText().GetBounds(none, 0);
    EXPECT_EQ(none, (GRect{-GRect::kOriginEpsilon, -GRect::kOriginEpsilon, GRect::kOriginEpsilon,
                           GRect::kOriginEpsilon}));
}

TEST_F(GOTextTest, KindsAndTheRenderModeSplit) {
    GOText text;
    GOClipText clip;
    GOTextClippingGroup group;
    for (int32_t kind : {24, 25, 18, 12}) EXPECT_TRUE(text.GetKindSet().Contains(kind)) << kind;
    for (int32_t kind : {24, 26, 48}) EXPECT_TRUE(clip.GetKindSet().Contains(kind)) << kind;
    for (int32_t kind : {48, 49, 50}) EXPECT_TRUE(group.GetKindSet().Contains(kind)) << kind;
    EXPECT_FALSE(text.GetKindSet().Contains(26));

    struct Row {
        int32_t mode;
        bool filled, stroked, clips;
    };
    const Row rows[] = {{0, true, false, false},  {1, false, true, false}, {2, true, true, false},
                        {3, false, false, false}, {4, true, false, true},  {5, false, true, true},
                        {6, true, true, true},    {7, false, false, true}};
    for (const Row& row : rows) {
        GOGraphicState state;
        state.SetTextRenderMode(row.mode);
        GOText painted(state);
        EXPECT_EQ(painted.IsFilled(), row.filled) << row.mode;
        EXPECT_EQ(painted.IsStroked(), row.stroked) << row.mode;
        EXPECT_EQ(painted.GetFillRule(), row.filled ? 1 : 0) << row.mode;
        EXPECT_EQ(state.IsTextClip(), row.clips) << row.mode;
    }
}

TEST_F(GOTextTest, QuadsBoundsAndHitTests) {
    // "AB" at size 10 from (100, 200): boxes 0..10 across, -2..8 high.
    GOText text(GBuffer("AB"), fixedFont.Get());
    text.SetFontSize(10);
    text.SetStartMatrix(GMatrix{1, 0, 0, 1, 100, 200});
    GRect bounds;
    text.GetBounds(bounds, 0);
    EXPECT_NEAR(bounds.x0, 100, 1e-9);
    EXPECT_NEAR(bounds.x1, 110, 1e-9);
    EXPECT_NEAR(bounds.y0, 198, 1e-9);
    EXPECT_NEAR(bounds.y1, 208, 1e-9);
    // Stroked text grows by half the outer line width.
    text.SetStroked(true);
    text.SetLineWidth(2);
    text.GetBounds(bounds, 0);
    EXPECT_NEAR(bounds.x0, 99, 1e-9);
    EXPECT_NEAR(bounds.y1, 209, 1e-9);
    text.SetStroked(false);

    // A singular start matrix stands as the identity where the box is
    // measured in the run's own space: A's box 0..5 by -2..8 at size 10 goes
    // through the glyph matrix (x -> 2x + 5, y -> 5) and is placed by the
    // start matrix once more (15..35 at y 5); taking the matrix as its own
    // inverse would place it twice.
    GOText flat(GBuffer("A"), fixedFont.Get());
    flat.SetFontSize(10);
    flat.SetStartMatrix(GMatrix{2, 0, 0, 0, 5, 5});
    GRect flatBounds;
    flat.GetBounds(flatBounds, 0);
    EXPECT_NEAR(flatBounds.x0, 15, 1e-9);
    EXPECT_NEAR(flatBounds.x1, 35, 1e-9);
    EXPECT_NEAR(flatBounds.y0, 5, 1e-9);

    struct Row {
        GRect area;
        bool hits;
    };
    const Row rows[] = {
        {{101, 199, 102, 200}, true},   // inside the first glyph
        {{90, 190, 120, 220}, true},    // around the whole text
        {{109, 207, 111, 209}, true},   // across a corner
        {{111, 199, 112, 200}, false},  // past the end
        {{100, 209, 110, 210}, false},  // above
    };
    for (const Row& row : rows)
        EXPECT_EQ(text.HitTest(GQuad(row.area)), row.hits) << row.area.x0 << " " << row.area.y0;

    // Outlines: the Type 3 bars, 1 to 4 across and 7 high at size 10 (the
    // skew of the font matrix leans them: 0.5 across per unit up).
    GOText squares(GBuffer("A A"), squareFont.Get());
    squares.SetFontSize(10);
    EXPECT_TRUE(squares.HitTest(GQuad(GRect{2, 0, 2.5, 0.5})));
    // Beside the bar but inside the glyph's box: the outline decides.
    EXPECT_FALSE(squares.HitTest(GQuad(GRect{0.2, 0, 0.5, 0.1})));
    // The space has no outline: its box counts.
    EXPECT_TRUE(squares.HitTest(GQuad(GRect{5.2, 0, 5.5, 0.1})));
    GPoint from, to;
    ASSERT_TRUE(squares.GetBaseline(from, to));
    EXPECT_NEAR(from.x, 0, 1e-12);
    EXPECT_NEAR(to.x, 15, 1e-12);
    EXPECT_FALSE(GOText().GetBaseline(from, to));
}

TEST_F(GOTextTest, ChangeFontStatuses) {
    struct Row {
        const char* codes;
        GOFontResource* font;
        bool skipMetrics, revert;
        bool result;
        int32_t status;
        GOFontResource* after;
    };
    GADict composite(doc, kGADirect);
    composite.Put(GName("Subtype"), Name(doc, "Type0"));
    GRef<GOFontResource> type0 = GMakeRef<GOFontResource>(composite);
    const std::vector<Row> rows = {
        // The same widths: changed.
        {"AB", squareFont.Get(), false, false, true, 0, squareFont.Get()},
        // No width for C in the narrow font.
        {"AC", narrowFont.Get(), false, false, false, 1, fixedFont.Get()},
        // Narrower by 5 at size 10 for two glyphs: within the tolerance.
        {"AB", narrowFont.Get(), false, true, true, 0, narrowFont.Get()},
        // Four glyphs narrower by 10: changed width, kept or reverted.
        {"ABAB", narrowFont.Get(), false, false, true, 4, narrowFont.Get()},
        {"ABAB", narrowFont.Get(), false, true, false, 4, fixedFont.Get()},
        // A conversion this layer cannot make: status 5, nothing changed.
        {"AB", type0.Get(), false, false, false, 5, fixedFont.Get()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.codes);
        GOText text(GBuffer(row.codes), fixedFont.Get());
        text.SetFontSize(10);
        int32_t status = -1;
        EXPECT_EQ(text.ChangeFont(row.font, row.skipMetrics, row.revert, status), row.result);
        EXPECT_EQ(status, row.status);
        EXPECT_EQ(text.GetFont(), row.after);
        GBuffer codes;
        text.GetCodes(codes);
        EXPECT_EQ(codes, GBuffer(row.codes));
    }
    const std::vector<std::pair<int32_t, std::string>> messages = {
        {0, ""},
        {1, "Missing font metrics"},
        {2, "Could not convert char codes to unicode"},
        {3, "Could not convert unicode to char codes"},
        {4, "text width changed"},
        {5, "Could not change font"},
        {9, ""}};
    for (const auto& [status, message] : messages) {
        GString out;
        GOTextBase::GetChangeFontMessage(status, out);
        EXPECT_EQ(out, GString(message.c_str())) << status;
    }
}

// A replacement among a text clipping group's members reaches the
// content's change mark, so that regeneration keeps it.
// The line and colour setters copy a line or colour state that another text
// shares before changing it; width, cap, join and miter limit move the
// stroked bounds' cache, the outer width maps back through the matrix.
TEST_F(GOTextTest, LineAndColourSettersCopyOnWrite) {
    struct Row {
        const char* name;
        std::function<void(GOText&)> set;
        std::function<bool(const GOText&)> changed;
    };
    const GArray<double> dash = [] {
        GArray<double> a;
        a.Append(3);
        a.Append(1);
        return a;
    }();
    const std::vector<Row> rows = {
        {"width", [](GOText& t) { t.SetLineWidth(4); },
         [](const GOText& t) { return t.GetLineWidth() == 4; }},
        {"cap", [](GOText& t) { t.SetLineCap(2); }, [](const GOText& t) { return t.GetLineCap() == 2; }},
        {"join", [](GOText& t) { t.SetLineJoin(1); }, [](const GOText& t) { return t.GetLineJoin() == 1; }},
        {"miter", [](GOText& t) { t.SetMiterLimit(3); },
         [](const GOText& t) { return t.GetMiterLimit() == 3; }},
        {"dash", [&](GOText& t) { t.SetDash(dash, 2); },
         [](const GOText& t) { return t.GetDashArray().GetCount() == 2 && t.GetDashPhase() == 2; }},
        {"flatness", [](GOText& t) { t.SetFlatness(7); },
         [](const GOText& t) { return t.GetFlatness() == 7; }},
        {"stroke adjustment", [](GOText& t) { t.SetStrokeAdjustment(true); },
         [](const GOText& t) { return t.GetStrokeAdjustment(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GOText text(GBuffer("AB"), fixedFont.Get());
        GOText other(GBuffer("AB"), fixedFont.Get());
        other.SetLineState(text.GetLineState());
        ASSERT_FALSE(row.changed(text));
        row.set(text);
        EXPECT_TRUE(row.changed(text));
        EXPECT_FALSE(row.changed(other));
        EXPECT_NE(text.GetLineState(), other.GetLineState());
    }
    // A stroked text's bounds follow a new width.
    GOText stroked(GBuffer("AB"), fixedFont.Get());
    stroked.SetFontSize(10);
    stroked.SetStroked(true);
    GRect thin, thick;
    stroked.GetBounds(thin, 0);
    stroked.SetLineWidth(4);
    stroked.GetBounds(thick, 0);
    EXPECT_NEAR(thin.x0 - thick.x0, 2 - 0.5, 1e-9);

    // The outer width set and read back, and the plain width under a matrix
    // that flattens the diagonal.
    const std::vector<std::pair<GMatrix, double>> matrices = {
        {GMatrix{2, 0, 0, 2, 5, 5}, 1.5}, {GMatrix{0, 3, -3, 0, 0, 0}, 1}, {GMatrix{1, -1, -1, 1, 0, 0}, 3}};
    for (const auto& [m, plain] : matrices) {
        GOText text(GBuffer("AB"), fixedFont.Get());
        text.SetMatrix(m);
        text.SetOuterLineWidth(3);
        EXPECT_NEAR(text.GetOuterLineWidth(), 3, 1e-12);
        EXPECT_NEAR(text.GetLineWidth(), plain, 1e-12);
    }

    GOText text(GBuffer("AB"), fixedFont.Get());
    GOText other(GBuffer("AB"), fixedFont.Get());
    other.SetColorState(text.GetColorState());
    const GOColorValue* before = other.GetFillColor().GetColorValue();
    text.SetFillColorValue(std::make_unique<GORGBValue>(0.1, 0.2, 0.3));
    text.SetStrokeColor(other.GetFillColor());
    EXPECT_NE(text.GetColorState(), other.GetColorState());
    EXPECT_EQ(other.GetFillColor().GetColorValue(), before);

    // Text knockout (on by default) lives in the transparency part.
    GOText knocked(GBuffer("AB"), fixedFont.Get());
    GOText sharing(GBuffer("AB"), fixedFont.Get());
    sharing.SetTransparencyState(knocked.GetTransparencyState());
    ASSERT_TRUE(knocked.GetTextKnockout());
    knocked.SetTextKnockout(false);
    EXPECT_FALSE(knocked.GetTextKnockout());
    EXPECT_TRUE(sharing.GetTextKnockout());
    EXPECT_NE(knocked.GetTransparencyState(), sharing.GetTransparencyState());
}

TEST_F(GOTextTest, AGroupReportsItsSwappedMembers) {
    struct Replacer : GOVDefault, GOProcessingStrategyDefault {
        using GOVDefault::Visit;
        GExceptionHandler* GetExceptionHandler() override { return nullptr; }
        GOProcessingStrategy* GetProcessingStrategy() override { return this; }
        GOClippingObject* ProcessClippingObject(GOClippingObject* clip, GOVisitor* visitor) override {
            GOProcessingStrategyDefault::ProcessClippingObject(clip, visitor);
            return clip == replaced ? replacement : clip;
        }
        GOClippingObject* replaced = nullptr;
        GOClippingObject* replacement = nullptr;
    };
    TextContent content;
    GRef<GOTextClippingGroup> group = GMakeRef<GOTextClippingGroup>();
    GOText base(GBuffer("A"), fixedFont.Get());
    GRef<GOClipText> a = GMakeRef<GOClipText>(base);
    GRef<GOClipText> b = GMakeRef<GOClipText>(base);
    GRef<GOTextClippingGroup> nested = GMakeRef<GOTextClippingGroup>();
    nested->Add(b.Get(), false);
    group->Add(a.Get(), false);
    group->SetParent(&content);
    content.ClearModified();

    Replacer same;
    group->Accept(&same);
    EXPECT_FALSE(content.IsModified());
    Replacer swapping;
    swapping.replaced = a.Get();
    swapping.replacement = nested.Get();
    group->Accept(&swapping);
    ASSERT_EQ(group->GetCount(), 1);
    EXPECT_EQ(group->GetAt(0), b.Get());
    EXPECT_TRUE(content.IsModified());
}

TEST_F(GOTextTest, TheParserTable) {
    struct Row {
        const char* content;
        // Per text: its strings joined by '|', then its start x.
        std::vector<std::pair<std::string, double>> texts;
        int32_t clipMembers;  // -1 no clip, 0 a clip text alone, n a group of n
    };
    const std::vector<Row> rows = {
        {"BT /F1 10 Tf (A) Tj (B) Tj ET", {{"A|B", 0}}, -1},
        {"BT /F1 10 Tf (A) Tj 10 0 Td (B) Tj ET", {{"A", 0}, {"B", 10}}, -1},
        // The "]" ends the first text; the second starts where it ended.
        {"BT /F1 10 Tf (A) Tj [(A) -100 (B)] TJ ET", {{"A", 0}, {"A|B", 5}}, -1},
        // Numbers after the last string carry to the next string.
        {"BT /F1 10 Tf [(A) -200] TJ (B) Tj ET", {{"A|B", 0}}, -1},
        // A TJ of a string shows it as Tj would.
        {"BT /F1 10 Tf (A) Tj (BC) TJ ET", {{"A|BC", 0}}, -1},
        {"BT /F1 10 Tf 12 TL (A) Tj (B) ' ET", {{"A", 0}, {"B", 0}}, -1},
        {"BT /F1 10 Tf 12 TL 1 2 (B) \" ET", {{"B", 0}}, -1},
        {"BT /F1 10 Tf 4 Tr (A) Tj ET", {{"A", 0}}, 0},
        {"BT /F1 10 Tf 7 Tr (A) Tj ET", {}, 0},
        {"BT /F1 10 Tf 7 Tr (A) Tj 0 5 Td (B) Tj ET", {}, 2},
        {"BT /F1 10 Tf 1 0 0 1 50 60 Tm (A) Tj ET", {{"A", 50}}, -1},
        // A missing ET: the text is finished at the end of the input.
        {"BT /F1 10 Tf (A) Tj", {{"A", 0}}, -1},
        {"BT /F1 10 Tf 4 Tr (A) Tj", {{"A", 0}}, 0},
    };
    for (bool eager : {true, false}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.content) + (eager ? " eager" : " deferred"));
            Feeder feeder({{"F1", fixedFont.Get()}}, eager);
            feeder.Run(row.content);
            const std::vector<GOText*> texts = feeder.Texts();
            ASSERT_EQ(texts.size(), row.texts.size());
            for (size_t i = 0; i < texts.size(); ++i) {
                std::string joined;
                for (int32_t s = 0; s < texts[i]->GetStringCount(); ++s) {
                    GBuffer codes;
                    texts[i]->GetStringCopy(s, codes);
                    joined += (s ? "|" : "") + std::string(codes.GetData(), size_t(codes.GetLength()));
                }
                EXPECT_EQ(joined, row.texts[i].first);
                EXPECT_NEAR(texts[i]->GetStartMatrix().e, row.texts[i].second, 1e-9);
            }
            GOClippingObject* clip = feeder.state.GetClip();
            if (row.clipMembers < 0) {
                EXPECT_EQ(clip, nullptr);
            } else if (row.clipMembers == 0) {
                ASSERT_NE(clip, nullptr);
                EXPECT_TRUE(clip->GetKindSet().Contains(GOObjectKind::kClipText));
            } else {
                ASSERT_NE(clip, nullptr);
                ASSERT_TRUE(clip->GetKindSet().Contains(GOObjectKind::kTextClippingGroup));
                EXPECT_EQ(static_cast<GOTextClippingGroup*>(clip)->GetCount(), row.clipMembers);
            }
        }
    }
}

// Parsing text in fonts without programs of their own measures advances
// alone: a standard font's come from its metrics, a Type 0 font over
// Identity-H needs its writing mode only, and no font file is opened.
TEST_F(GOTextTest, ParsingOpensNoFontFile) {
    auto name = [&](const char* text) { return GAName(doc, GBuffer(text), kGADirect); };
    GADict helvetica(doc, kGADirect);
    helvetica.Put(GName("Type"), name("Font"));
    helvetica.Put(GName("Subtype"), name("Type1"));
    helvetica.Put(GName("BaseFont"), name("Helvetica"));
    GADict type0(doc, kGADirect);
    type0.Put(GName("Type"), name("Font"));
    type0.Put(GName("Subtype"), name("Type0"));
    type0.Put(GName("BaseFont"), name("Arial"));
    type0.Put(GName("Encoding"), name("Identity-H"));
    GADict cid(doc, kGADirect);
    cid.Put(GName("Type"), name("Font"));
    cid.Put(GName("Subtype"), name("CIDFontType2"));
    cid.Put(GName("BaseFont"), name("Arial"));
    GADict info(doc, kGADirect);
    info.Put(GName("Registry"), GAString(doc, GBuffer("Adobe"), kGADirect));
    info.Put(GName("Ordering"), GAString(doc, GBuffer("Identity"), kGADirect));
    info.Put(GName("Supplement"), GANumber(doc, kGADirect, 0));
    cid.Put(GName("CIDSystemInfo"), info);
    GAArray descendants(doc, kGADirect);
    descendants.Append(cid);
    type0.Put(GName("DescendantFonts"), descendants);
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    ASSERT_NE(factory, nullptr);
    const GRef<GOFontResource> standard = factory->GetFontResource(helvetica);
    const GRef<GOFontResource> composite = factory->GetFontResource(type0);
    struct Row {
        const char* content;
        size_t texts;
        // The second text's start: where the first ended.
        double start;
    };
    // Helvetica's "Hello" is 722 + 556 + 222 + 222 + 556 thousandths.
    for (const Row& row : std::vector<Row>{{"BT /F1 12 Tf (Hello) Tj [(dolor) -120 (sit)] TJ ET", 2, 27.336},
                                           {"BT /F2 20 Tf [<0024> -2 <0025>] TJ ET", 1, 0}}) {
        SCOPED_TRACE(row.content);
        const int64_t opened = GFParsedStreamFactory::GetOpenCount();
        Feeder feeder({{"F1", standard.Get()}, {"F2", composite.Get()}}, false);
        feeder.Run(row.content);
        const std::vector<GOText*> texts = feeder.Texts();
        ASSERT_EQ(texts.size(), row.texts);
        if (texts.size() > 1) {
            EXPECT_NEAR(texts[1]->GetStartMatrix().e, row.start, 1e-9);
        }
        EXPECT_EQ(GFParsedStreamFactory::GetOpenCount(), opened);
    }
}

TEST_F(GOTextTest, TheParserAdjustsAndFails) {
    // The adjustment between the strings of a TJ, and the second text's
    // start under deferred measuring: where the first ended.
    Feeder feeder({{"F1", fixedFont.Get()}}, false);
    feeder.Run("BT /F1 10 Tf [(A) -100 (B)] TJ 3 Tc (C) Tj ET BT (D) Tj ET");
    std::vector<GOText*> texts = feeder.Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->GetAdjustment(1), -100);
    EXPECT_NEAR(texts[1]->GetStartMatrix().e, 11, 1e-9);
    // Serials: one per BT, starting at 1.
    EXPECT_EQ(texts[0]->GetSerial(), 1u);
    EXPECT_EQ(texts[1]->GetSerial(), 1u);
    EXPECT_EQ(texts[2]->GetSerial(), 2u);
    EXPECT_EQ(texts[1]->GetCharSpacing(), 3);

    Feeder carried({{"F1", fixedFont.Get()}}, true);
    carried.Run("BT /F1 10 Tf [(A) -200] TJ (B) Tj ET");
    ASSERT_EQ(carried.Texts().size(), 1u);
    EXPECT_EQ(carried.Texts()[0]->GetAdjustment(1), -200);
    double end = 0;
    Origins(*carried.Texts()[0], &end);
    EXPECT_NEAR(end, 12, 1e-9);

    const std::vector<std::pair<const char*, int32_t>> failures = {{"BT (A) Tj ET", 1110007},
                                                                   {"BT [(A)] TJ ET", 1110007},
                                                                   {"BT /F1 10 Tf 5 Td ET", 1110000},
                                                                   {"BT /F1 10 Tf 1 2 3 Tm ET", 1110000}};
    for (const auto& [content, code] : failures) {
        Feeder failing({{"F1", fixedFont.Get()}}, true);
        try {
            failing.Run(content);
            ADD_FAILURE() << content;
        } catch (const GOSimpleException& e) {
            EXPECT_EQ(e.GetCode(), code) << content;
        }
    }
}

// The numbers after a TJ's last string wait for the next string while font,
// size and horizontal scaling stay; under others they move where they
// stand, by the size of their own TJ, as renderers place them.
TEST_F(GOTextTest, TrailingTJNumbersMoveUnderTheirOwnTextState) {
    struct Row {
        const char* between;
        // The first glyph of the last text, and the adjustment before it.
        double x;
        double adjustment;
    };
    const std::vector<Row> rows = {
        {"/F1 20 Tf", 50, 0},
        {"/F2 10 Tf", 50, 0},
        {"/F1 10 Tf", 50, -3000},
        {"", 50, -3000},
        // A positioning operator drops them.
        {"0 0 Td", 10, 0},
    };
    for (bool eager : {true, false}) {
        for (const Row& row : rows) {
            const std::string content =
                std::string("BT /F1 10 Tf 10 100 Td (AB) Tj [-3000] TJ ") + row.between + " (CD) Tj ET";
            SCOPED_TRACE(content + (eager ? " eager" : " deferred"));
            Feeder feeder({{"F1", fixedFont.Get()}, {"F2", squareFont.Get()}}, eager);
            feeder.Run(content);
            const std::vector<GOText*> texts = feeder.Texts();
            ASSERT_FALSE(texts.empty());
            const std::vector<double> xs = Origins(*texts.back());
            ASSERT_EQ(xs.size(), 2u);
            EXPECT_NEAR(xs[0], row.x, 1e-9);
            EXPECT_EQ(texts.back()->GetAdjustment(0), row.adjustment);
        }
    }
}

// Glyph origins against mupdf's trace and run ends against poppler's word
// boxes, on a page with the fixed-width and the skewed Type 3 font. The
// Type 3 glyphs advance by a·w of the font matrix (x = 10, 15, 20), not by
// (a + c)·w.
TEST_F(GOTextTest, OriginsEndsAndQuadsAgreeWithMupdfAndPoppler) {
    const std::string content =
        "BT /F2 10 Tf 10 20 Td (AAB) Tj ET BT /F1 10 Tf 10 50 Td (AB) Tj [(A) -250 (B)] TJ ET";
    const std::string raw =
        "%PDF-1.4\n"
        "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
        "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
        "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 4 0 R "
        "/F2 5 0 R >> >> /Contents 7 0 R >> endobj\n"
        "4 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Courier /FirstChar 32 /LastChar 126 /Widths [" +
        [] {
            std::string widths;
            for (int c = 32; c < 127; ++c) widths += "500 ";
            return widths;
        }() +
        "] >> endobj\n"
        "5 0 obj << /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0.0005 0.001 0 0] /FontBBox [0 0 500 "
        "700] "
        "/FirstChar 65 /LastChar 66 /Widths [500 500] /Encoding << /Type /Encoding /Differences [65 /a /b] "
        ">> "
        "/CharProcs << /a 6 0 R /b 6 0 R >> >> endobj\n"
        "6 0 obj << /Length 34 >> stream\n500 0 0 0 500 700 d1 100 0 300 700 re f\nendstream endobj\n"
        "7 0 obj << /Length " +
        std::to_string(content.size()) + " >> stream\n" + content +
        "\nendstream endobj\ntrailer << /Root 1 0 R >>\n";
    const std::string file = QpdfFixture("text.pdf", raw, "");
    if (file.empty()) return;

    Feeder feeder({{"F1", fixedFont.Get()}, {"F2", squareFont.Get()}}, true);
    feeder.Run(content);
    std::vector<GPoint> ours;
    std::map<double, double> lineEnds;
    for (GOText* text : feeder.Texts()) {
        GOTextIterator it(*text);
        while (it.Next()) ours.push_back({it.GetTextMatrix().e, it.GetTextMatrix().f});
        const GMatrix end = GOSimpleTextParser::ComputeRunEnd(*text);
        lineEnds[end.f] = std::max(lineEnds[end.f], end.e);
    }

    if (tooltest::RequireTool("mutool")) {
        const std::string trace = tooltest::RunCommand("mutool trace '" + file + "' 2>/dev/null");
        const std::regex glyph(R"re(<g [^>]*x="([-0-9.e]+)" y="([-0-9.e]+)")re");
        std::vector<GPoint> theirs;
        for (auto it = std::sregex_iterator(trace.begin(), trace.end(), glyph); it != std::sregex_iterator();
             ++it)
            theirs.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
        ASSERT_EQ(theirs.size(), ours.size()) << trace;
        for (size_t i = 0; i < ours.size(); ++i) {
            EXPECT_NEAR(ours[i].x, theirs[i].x, 1e-3) << i;
            EXPECT_NEAR(ours[i].y, theirs[i].y, 1e-3) << i;
        }
    }
    if (tooltest::RequireTool("mutool")) {
        // Each text's quad lies within the union of mutool's character boxes
        // of its line (y down from the top), widened by the descent of 2 of
        // the fonts at size 10.
        const std::string stext =
            tooltest::RunCommand("mutool draw -F stext -o - '" + file + "' 2>/dev/null");
        const std::regex box(
            R"re(<char [^>]*quad="([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+)"[^>]* c="([^"]*)")re");
        std::vector<GRect> chars;
        for (auto it = std::sregex_iterator(stext.begin(), stext.end(), box); it != std::sregex_iterator();
             ++it) {
            // The spaces mutool puts into TJ gaps show no glyph.
            if ((*it)[9] == " ") continue;
            GRect r{1e9, 1e9, -1e9, -1e9};
            for (int k = 0; k < 4; ++k) {
                const double x = std::stod((*it)[1 + 2 * k]), y = 200 - std::stod((*it)[2 + 2 * k]);
                r.x0 = std::min(r.x0, x), r.x1 = std::max(r.x1, x);
                r.y0 = std::min(r.y0, y), r.y1 = std::max(r.y1, y);
            }
            chars.push_back(r);
        }
        ASSERT_EQ(chars.size(), ours.size()) << stext.substr(0, 2000);
        for (GOText* text : feeder.Texts()) {
            GRect quad;
            text->GetTextBounds(quad, 0);
            const double baseline = text->GetStartMatrix().f;
            GRect line{1e9, 1e9, -1e9, -1e9};
            for (const GRect& r : chars) {
                if (r.y0 > baseline + 1 || r.y1 < baseline - 1) continue;
                line.x0 = std::min(line.x0, r.x0), line.x1 = std::max(line.x1, r.x1);
                line.y0 = std::min(line.y0, r.y0), line.y1 = std::max(line.y1, r.y1);
            }
            SCOPED_TRACE(baseline);
            const double descent = 2;
            // mutool's boxes of the skewed Type 3 glyphs stand upright: their
            // tops lean right by 0.0005 × 700 at size 10.
            const double lean = baseline == 20 ? 3.5 : 0;
            EXPECT_GE(quad.x0, line.x0 - descent - 1e-3);
            EXPECT_LE(quad.x1, line.x1 + lean + descent + 1e-3);
            EXPECT_GE(quad.y0, line.y0 - descent - 1e-3);
            EXPECT_LE(quad.y1, line.y1 + descent + 1e-3);
        }
    }
    if (tooltest::RequireTool("pdftotext")) {
        const std::string words = tooltest::RunCommand("pdftotext -bbox '" + file + "' - 2>/dev/null");
        // Poppler's y runs down from the top of the 200-unit page.
        const std::regex word(
            R"re(<word xMin="[-0-9.]+" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)")re");
        std::map<double, double> theirs;
        for (auto it = std::sregex_iterator(words.begin(), words.end(), word); it != std::sregex_iterator();
             ++it) {
            const double yMax = std::stod((*it)[3]);
            for (const auto& [y, x] : lineEnds) {
                if (200 - yMax <= y + 1e-6 && y <= 200 - std::stod((*it)[1]))
                    theirs[y] = std::max(theirs[y], std::stod((*it)[2]));
            }
        }
        ASSERT_EQ(theirs.size(), lineEnds.size()) << words;
        for (const auto& [y, x] : lineEnds) EXPECT_NEAR(theirs[y], x, 1e-3) << y;
    }
}

}  // namespace
