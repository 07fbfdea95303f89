#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <latch>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GAllocator.h"
#include "base/core/GPathBuffer.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOFunction.h"
#include "pdf/content/GOClipPath.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOLineState.h"
#include "pdf/content/GOMatrixState.h"
#include "pdf/content/GOSoftMaskDict.h"
#include "pdf/content/GOTextState.h"
#include "pdf/content/GOTransparencyState.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "support/ContentModelSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

using P = GOGraphicsStateParameters;
using contenttest::Name;

template <class T>
GArray<T> Of(std::initializer_list<T> values) {
    GArray<T> array;
    for (const T& value : values) array.Append(value);
    return array;
}

class GOGraphicStateTest : public PdfDocTest {
protected:
    GOGraphicStateTest() : PdfDocTest("vandrel-graphicstate") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        doc.Open();
    }
    void TearDown() override {
        doc.Close();
        doc.Reset();
        PdfDocTest::TearDown();
    }

    GRef<GOClipPath> Clip(double size) {
        GPathBuffer path;
        path.AppendRect(GRect{0, 0, size, size});
        return GMakeRef<GOClipPath>(path);
    }

    GADoc doc;
};

TEST_F(GOGraphicStateTest, TheParameterBitsAndTheSetsOfTheObjectKinds) {
    const std::vector<std::pair<uint64_t, int>> bits = {{P::FillColor, 0},
                                                        {P::FillColorSpace, 1},
                                                        {P::StrokeColor, 2},
                                                        {P::StrokeColorSpace, 3},
                                                        {P::CharSpacing, 4},
                                                        {P::WordSpacing, 5},
                                                        {P::HorizontalScaling, 6},
                                                        {P::Leading, 7},
                                                        {P::Font, 8},
                                                        {P::FontSize, 9},
                                                        {P::TextRenderMode, 10},
                                                        {P::TextRise, 11},
                                                        {P::TextKnockout, 12},
                                                        {P::LineWidth, 13},
                                                        {P::LineCap, 14},
                                                        {P::LineJoin, 15},
                                                        {P::MiterLimit, 16},
                                                        {P::Dash, 17},
                                                        {P::RenderingIntent, 18},
                                                        {P::StrokeAdjustment, 19},
                                                        {P::BlendMode, 20},
                                                        {P::SoftMask, 21},
                                                        {P::FillAlpha, 22},
                                                        {P::StrokeAlpha, 23},
                                                        {P::AlphaIsShape, 24},
                                                        {P::BlackPointCompensation, 25},
                                                        {P::FillOverprint, 26},
                                                        {P::StrokeOverprint, 27},
                                                        {P::OverprintMode, 28},
                                                        {P::BlackGeneration, 29},
                                                        {P::UndercolorRemoval, 30},
                                                        {P::Transfer, 31},
                                                        {P::Halftone, 32},
                                                        {P::HalftonePhase, 33},
                                                        {P::HalftoneOrigin, 34},
                                                        {P::Flatness, 35},
                                                        {P::Smoothness, 36}};
    uint64_t all = 0;
    for (const auto& [mask, bit] : bits) {
        EXPECT_EQ(mask, 1ull << bit) << bit;
        all |= mask;
    }
    EXPECT_EQ(all, P::kAll);
    EXPECT_EQ(all, 0x1FFFFFFFFFull);

    const std::vector<std::pair<uint64_t, uint64_t>> sets = {
        {GOGraphicState::GetTextParameters(true, true), 0x1FFFFFFFFFull},
        {GOGraphicState::GetTextParameters(false, true), 0x1FFBBFFFFCull},
        {GOGraphicState::GetTextParameters(true, false), 0x1FF7741FF3ull},
        {GOGraphicState::GetTextParameters(false, false), 0x800000FF0ull},
        {GOGraphicState::GetTextStateParameters(), 0xFF0ull},
        {GOGraphicState::GetPathParameters(true, true), 0x1FFFFFE00Full},
        {GOGraphicState::GetPathParameters(false, true), 0x1FFBBFE00Cull},
        {GOGraphicState::GetPathParameters(true, false), 0x1FF7740003ull},
        {GOGraphicState::GetPathParameters(false, false), 0x800000000ull},
        {GOGraphicState::GetImageParameters(false, false), 0x7E7740000ull},
        {GOGraphicState::GetImageParameters(false, true), 0x7E7740000ull & ~0x200000ull},
        {GOGraphicState::GetImageParameters(true, false), 0x7E7740000ull | 0x1010000003ull},
        {GOGraphicState::GetInlineImageParameters(true), 0x17F7740003ull},
        {GOGraphicState::GetInlineImageParameters(false), 0x7E7740000ull},
        {GOGraphicState::GetFormParameters(true), 0x63740000ull},
        {GOGraphicState::GetFormParameters(false), 0ull},
        {GOGraphicState::GetShadingParameters(), 0x17E7740000ull},
        {GOGraphicState::GetTilingPatternParameters(), 0x63740000ull},
    };
    for (size_t i = 0; i < sets.size(); ++i) EXPECT_EQ(sets[i].first, sets[i].second) << "row " << i;
}

TEST_F(GOGraphicStateTest, ADefaultStateReadsTheDefaults) {
    const GOGraphicState state;
    EXPECT_EQ(state.GetClip(), nullptr);
    EXPECT_EQ(state.GetFillColor().GetFamily(), GOColorSpaceResource::kDeviceGray);
    EXPECT_EQ(state.GetFillColor().GetComponents().GetCount(), 1);
    EXPECT_EQ(state.GetFillColor().GetComponents()[0], 0.0);
    EXPECT_EQ(state.GetStrokeColor().GetFamily(), GOColorSpaceResource::kDeviceGray);
    EXPECT_EQ(state.GetCharSpacing(), 0);
    EXPECT_EQ(state.GetWordSpacing(), 0);
    EXPECT_EQ(state.GetHorizontalScaling(), 1.0);
    EXPECT_EQ(state.GetLeading(), 0);
    EXPECT_EQ(state.GetFont(), nullptr);
    EXPECT_EQ(state.GetFontSize(), 0);
    EXPECT_EQ(state.GetTextRise(), 0);
    EXPECT_EQ(state.GetTextRenderMode(), 0);
    EXPECT_FALSE(state.IsStroked());
    EXPECT_EQ(state.GetFillRule(), 0);
    EXPECT_EQ(state.GetLineWidth(), 1.0);
    EXPECT_EQ(state.GetLineCap(), 0);
    EXPECT_EQ(state.GetLineJoin(), 0);
    EXPECT_TRUE(state.GetDashArray().IsEmpty());
    EXPECT_EQ(state.GetDashPhase(), 0);
    EXPECT_EQ(state.GetMiterLimit(), 10.0);
    EXPECT_EQ(state.GetFlatness(), 1.0);
    EXPECT_FALSE(state.GetStrokeAdjustment());
    EXPECT_EQ(state.GetRenderingIntent(), GBuffer());
    EXPECT_EQ(state.GetBlendMode(), GBuffer("Normal"));
    EXPECT_EQ(state.GetSoftMask(), nullptr);
    EXPECT_EQ(state.GetSoftMaskMatrix(), GMatrix());
    EXPECT_EQ(state.GetFillAlpha(), 1.0);
    EXPECT_EQ(state.GetStrokeAlpha(), 1.0);
    EXPECT_FALSE(state.GetAlphaIsShape());
    EXPECT_TRUE(state.GetTextKnockout());
    EXPECT_EQ(state.GetUseBlackPointCompensation(), 1);
    EXPECT_FALSE(state.GetFillOverprint());
    EXPECT_FALSE(state.GetStrokeOverprint());
    EXPECT_EQ(state.GetOverprintMode(), 0);
    EXPECT_EQ(state.GetBlackGeneration(), nullptr);
    EXPECT_EQ(state.GetUndercolorRemoval(), nullptr);
    EXPECT_EQ(state.GetTransferFunction(), nullptr);
    EXPECT_EQ(state.GetHalftone(), nullptr);
    int32_t px = -1, py = -1;
    state.GetHalftonePhase(px, py);
    EXPECT_EQ(px, 0);
    EXPECT_EQ(py, 0);
    EXPECT_TRUE(state.IsHalftoneOriginDefault());
    EXPECT_EQ(state.GetSmoothness(), -1.0);
    EXPECT_EQ(state.GetMatrix(), GMatrix());
}

TEST_F(GOGraphicStateTest, TheRenderModeTable) {
    struct Row {
        int32_t mode;
        bool filled, stroked, clip;
        int32_t readBack;
    };
    // Modes outside 0 to 7 keep the text flags (here the default: filled)
    // and set the clip by mode >= 4.
    const Row rows[] = {{0, true, false, false, 0},
                        {1, false, true, false, 1},
                        {2, true, true, false, 2},
                        {3, false, false, false, 3},
                        {4, true, false, true, 4},
                        {5, false, true, true, 5},
                        {6, true, true, true, 6},
                        {7, false, false, true, 7},
                        {9, true, false, true, 4},
                        {-1, true, false, false, 0},
                        {std::numeric_limits<int32_t>::min(), true, false, false, 0},
                        {std::numeric_limits<int32_t>::max(), true, false, true, 4}};
    for (const Row& row : rows) {
        GOGraphicState state;
        state.SetTextRenderMode(row.mode);
        EXPECT_EQ(state.IsTextFilled(), row.filled) << row.mode;
        EXPECT_EQ(state.IsTextStroked(), row.stroked) << row.mode;
        EXPECT_EQ(state.IsTextClip(), row.clip) << row.mode;
        EXPECT_EQ(state.GetTextRenderMode(), row.readBack) << row.mode;
    }
    // Mode 7 then 9: the flags of 7 stay.
    GOGraphicState state;
    state.SetTextRenderMode(7);
    state.SetTextRenderMode(9);
    EXPECT_EQ(state.GetTextRenderMode(), 7);
}

TEST_F(GOGraphicStateTest, CopiesShareTheSixPartsAndAllocateNothing) {
    GOGraphicState a;
    a.AddClip(Clip(10).Get());
    a.SetLineWidth(2);
    a.SetCharSpacing(1);
    a.SetFillAlpha(0.5);
    a.SetMatrix(GMatrix{2, 0, 0, 2, 0, 0});
    a.SetFillColorValue(GArray<double>{});
    // Warm the calling thread's cache so that an allocation takes a block
    // from it rather than refilling it.
    {
        std::vector<GRef<GOLineState>> warm;
        for (int i = 0; i < 64; ++i) warm.push_back(GMakeRef<GOLineState>());
    }
    const int32_t cached = GAllocator::GetCachedBlocksForTesting();
    std::vector<GOGraphicState> copies;
    copies.reserve(100);
    for (int i = 0; i < 100; ++i) copies.emplace_back(a);
    EXPECT_EQ(GAllocator::GetCachedBlocksForTesting(), cached);
    for (const GOGraphicState& copy : copies) {
        EXPECT_EQ(copy.GetClip(), a.GetClip());
        EXPECT_EQ(copy.GetColorState(), a.GetColorState());
        EXPECT_EQ(copy.GetTextState(), a.GetTextState());
        EXPECT_EQ(copy.GetLineState(), a.GetLineState());
        EXPECT_EQ(copy.GetTransparencyState(), a.GetTransparencyState());
        EXPECT_EQ(copy.GetMatrixState(), a.GetMatrixState());
    }
    // One parameter copies exactly its part (with what the part owns), and
    // only the copy sees it.
    struct Change {
        const char* name;
        std::function<void(GOGraphicState&)> set;
        int changedPart;  // 0 colour, 1 text, 2 line, 3 transparency, 4 matrix
    };
    const std::vector<Change> changes = {
        {"LineWidth", [](GOGraphicState& s) { s.SetLineWidth(3); }, 2},
        {"CharSpacing", [](GOGraphicState& s) { s.SetCharSpacing(4); }, 1},
        {"FillAlpha", [](GOGraphicState& s) { s.SetFillAlpha(0.25); }, 3},
        {"FillColor", [](GOGraphicState& s) { s.SetFillColorValue(Of<double>({0.5})); }, 0},
        {"RenderMode", [](GOGraphicState& s) { s.SetTextRenderMode(1); }, 2},
        {"Matrix",
         [](GOGraphicState& s) {
             s.SetMatrix(GMatrix{1, 0, 0, 1, 5, 5});
         },
         4},
    };
    for (const Change& change : changes) {
        GOGraphicState b(a);
        change.set(b);
        const bool same[5] = {b.GetColorState() == a.GetColorState(), b.GetTextState() == a.GetTextState(),
                              b.GetLineState() == a.GetLineState(),
                              b.GetTransparencyState() == a.GetTransparencyState(),
                              b.GetMatrixState() == a.GetMatrixState()};
        for (int part = 0; part < 5; ++part) EXPECT_EQ(same[part], part != change.changedPart) << change.name;
        EXPECT_EQ(b.GetClip(), a.GetClip());
        // A second change of the now private part changes it in place.
        GOLineState* line = b.GetLineState();
        GOTextState* text = b.GetTextState();
        change.set(b);
        EXPECT_EQ(b.GetLineState(), line) << change.name;
        EXPECT_EQ(b.GetTextState(), text) << change.name;
    }
    EXPECT_EQ(a.GetLineWidth(), 2);
    EXPECT_EQ(a.GetCharSpacing(), 1);
    EXPECT_EQ(a.GetFillAlpha(), 0.5);
    EXPECT_EQ(a.GetTextRenderMode(), 0);
}

TEST_F(GOGraphicStateTest, DefaultPartsAreNeverCountedAndAlwaysCopiedBeforeAChange) {
    const GOGraphicState first;
    GOLineState* line = first.GetLineState();
    ASSERT_TRUE(line->IsImmortal());
    {
        const GOGraphicState second;
        const GOGraphicState third(second);
        EXPECT_EQ(third.GetLineState(), line);
        EXPECT_TRUE(line->IsImmortal());
    }
    GOGraphicState changed;
    changed.SetLineWidth(4);
    EXPECT_NE(changed.GetLineState(), line);
    EXPECT_EQ(changed.GetLineState()->GetRefCount(), 1);
    EXPECT_EQ(GOGraphicState().GetLineWidth(), 1.0);
    // The published default holds the same parts.
    ASSERT_NE(GOGraphicState::GetDefault(), nullptr);
    EXPECT_EQ(GOGraphicState::GetDefault()->GetLineState(), line);
}

TEST_F(GOGraphicStateTest, ConcurrentThreadsMakeAndCopyDefaultStates) {
    constexpr int kThreads = 4;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    std::vector<double> widths(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            double sum = 0;
            for (int i = 0; i < 2000; ++i) {
                GOGraphicState state;
                GOGraphicState copy(state);
                copy.SetLineWidth(t + 2);
                sum += copy.GetLineWidth() + state.GetLineWidth();
            }
            widths[t] = sum;
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(widths[t], 2000.0 * (t + 3));
}

TEST_F(GOGraphicStateTest, AddClipGroupsClipsAndCopiesASharedGroup) {
    GRef<GOClipPath> a = Clip(10);
    GRef<GOClipPath> b = Clip(20);
    GRef<GOClipPath> c = Clip(30);
    GOGraphicState state;
    state.AddClip(a.Get());
    EXPECT_EQ(state.GetClip(), a.Get());
    state.AddClip(b.Get());
    ASSERT_TRUE(state.GetClip()->GetKindSet().Contains(GOObjectKind::kClippingGroup));
    auto* group = static_cast<GOClippingGroup*>(state.GetClip());
    ASSERT_EQ(group->GetCount(), 2);
    EXPECT_EQ(group->GetAt(0), a.Get());
    EXPECT_EQ(group->GetAt(1), b.Get());
    state.AddClip(c.Get());
    EXPECT_EQ(state.GetClip(), group);
    EXPECT_EQ(group->GetCount(), 3);

    // A shared group is copied first; the other holder keeps its members.
    GOGraphicState other(state);
    other.AddClip(a.Get());
    EXPECT_NE(other.GetClip(), group);
    EXPECT_EQ(group->GetCount(), 3);
    EXPECT_EQ(static_cast<GOClippingGroup*>(other.GetClip())->GetCount(), 4);

    // A text clipping group is no plain group: it becomes a member.
    GOGraphicState text;
    GRef<GOTextClippingGroup> glyphs = GMakeRef<GOTextClippingGroup>();
    text.AddClip(glyphs.Get());
    text.AddClip(a.Get());
    ASSERT_NE(text.GetClip(), glyphs.Get());
    auto* outer = static_cast<GOClippingGroup*>(text.GetClip());
    ASSERT_EQ(outer->GetCount(), 2);
    EXPECT_EQ(outer->GetAt(0), glyphs.Get());
}

// Each parameter bit: a state that differs from the default in that bit
// alone is unequal on the bit, equal on every other, and CopyParameters of
// the bit makes a default state equal to it.
TEST_F(GOGraphicStateTest, IsEqualAndCopyParametersBitByBit) {
    GRef<GOColorSpaceResource> rgb = GMakeRef<GODeviceRGBSpace>(Name(doc, "DeviceRGB"));
    GRef<GOFunction> identity = GMakeRef<GOFunction>(Name(doc, "Identity"));
    GADict fontDict(doc, kGADirect);
    fontDict.Put(GName("BaseFont"), Name(doc, "Courier"));
    GRef<GOFontResource> font = GMakeRef<GOFontResource>(fontDict);
    GADict maskDict(doc, kGADirect);
    maskDict.Put(GName("S"), Name(doc, "Luminosity"));
    GRef<GOSoftMaskDict> mask = GMakeRef<GOSoftMaskDict>(maskDict);
    GADict halftone(doc, kGADirect);
    halftone.Put(GName("HalftoneType"), GANumber(doc, kGADirect, 1));
    const GAArray dash = contenttest::Numbers(doc, {3, 1});
    (void)dash;

    const std::vector<std::pair<uint64_t, std::function<void(GOGraphicState&)>>> rows = {
        {P::FillColor, [](GOGraphicState& s) { s.SetFillColorValue(Of<double>({0.5})); }},
        // A new space converts the value into it: the two go together.
        {P::FillColorSpace | P::FillColor, [&](GOGraphicState& s) { s.SetFillColorSpace(rgb.Get()); }},
        {P::StrokeColor, [](GOGraphicState& s) { s.SetStrokeColorValue(Of<double>({0.25})); }},
        {P::StrokeColorSpace | P::StrokeColor, [&](GOGraphicState& s) { s.SetStrokeColorSpace(rgb.Get()); }},
        {P::CharSpacing, [](GOGraphicState& s) { s.SetCharSpacing(1); }},
        {P::WordSpacing, [](GOGraphicState& s) { s.SetWordSpacing(2); }},
        {P::HorizontalScaling, [](GOGraphicState& s) { s.SetHorizontalScaling(0.5); }},
        {P::Leading, [](GOGraphicState& s) { s.SetLeading(12); }},
        {P::Font, [&](GOGraphicState& s) { s.SetFont(font.Get()); }},
        {P::FontSize, [](GOGraphicState& s) { s.SetFontSize(10); }},
        {P::TextRenderMode, [](GOGraphicState& s) { s.SetTextRenderMode(6); }},
        {P::TextRise, [](GOGraphicState& s) { s.SetTextRise(3); }},
        {P::TextKnockout, [](GOGraphicState& s) { s.SetTextKnockout(false); }},
        {P::LineWidth, [](GOGraphicState& s) { s.SetLineWidth(5); }},
        {P::LineCap, [](GOGraphicState& s) { s.SetLineCap(1); }},
        {P::LineJoin, [](GOGraphicState& s) { s.SetLineJoin(2); }},
        {P::MiterLimit, [](GOGraphicState& s) { s.SetMiterLimit(1.5); }},
        {P::Dash,
         [](GOGraphicState& s) {
             s.SetDash(Of<double>({3, 1}), 0.5);
         }},
        {P::RenderingIntent, [](GOGraphicState& s) { s.SetRenderingIntent(GBuffer("Perceptual")); }},
        {P::StrokeAdjustment, [](GOGraphicState& s) { s.SetStrokeAdjustment(true); }},
        {P::BlendMode, [](GOGraphicState& s) { s.SetBlendMode(GBuffer("Multiply")); }},
        {P::SoftMask,
         [&](GOGraphicState& s) {
             s.SetSoftMask(mask.Get(), GMatrix{2, 0, 0, 2, 0, 0});
         }},
        {P::FillAlpha, [](GOGraphicState& s) { s.SetFillAlpha(0.5); }},
        {P::StrokeAlpha, [](GOGraphicState& s) { s.SetStrokeAlpha(0.5); }},
        {P::AlphaIsShape, [](GOGraphicState& s) { s.SetAlphaIsShape(true); }},
        {P::BlackPointCompensation, [](GOGraphicState& s) { s.SetUseBlackPointCompensation(2); }},
        {P::FillOverprint, [](GOGraphicState& s) { s.SetFillOverprint(true); }},
        {P::StrokeOverprint, [](GOGraphicState& s) { s.SetStrokeOverprint(true); }},
        {P::OverprintMode, [](GOGraphicState& s) { s.SetOverprintMode(1); }},
        {P::BlackGeneration, [&](GOGraphicState& s) { s.SetBlackGeneration(identity.Get()); }},
        {P::UndercolorRemoval, [&](GOGraphicState& s) { s.SetUndercolorRemoval(identity.Get()); }},
        {P::Transfer, [&](GOGraphicState& s) { s.SetTransferFunction(identity.Get()); }},
        {P::Halftone, [&](GOGraphicState& s) { s.SetHalftoneObject(halftone); }},
        {P::HalftonePhase, [](GOGraphicState& s) { s.SetHalftonePhase(3, 4); }},
        {P::HalftoneOrigin, [](GOGraphicState& s) { s.SetHalftoneOrigin(1, 2); }},
        {P::Flatness, [](GOGraphicState& s) { s.SetFlatness(0.5); }},
        {P::Smoothness, [](GOGraphicState& s) { s.SetSmoothness(0.1); }},
    };
    ASSERT_EQ(rows.size(), 37u);
    const GOGraphicState plain;
    for (const auto& [bit, set] : rows) {
        GOGraphicState changed;
        set(changed);
        for (int32_t i = 0; i < P::kCount; ++i) {
            if ((bit & (1ull << i)) == 0) continue;
            EXPECT_FALSE(plain.IsEqual(changed, 1ull << i)) << std::hex << bit;
        }
        EXPECT_TRUE(plain.IsEqual(changed, P::kAll & ~bit)) << std::hex << bit;
        GOGraphicState target;
        changed.CopyParameters(bit, target);
        EXPECT_TRUE(target.IsEqual(changed, P::kAll)) << std::hex << bit;
        // Nothing but the bit was written.
        GOGraphicState untouched;
        changed.CopyParameters(P::kAll & ~bit, untouched);
        EXPECT_TRUE(untouched.IsEqual(plain, P::kAll)) << std::hex << bit;
    }
    EXPECT_TRUE(plain.IsEqual(GOGraphicState(), 0));
}

TEST_F(GOGraphicStateTest, ComparisonRules) {
    GOGraphicState a;
    GOGraphicState b;
    // A NaN equals nothing, itself included.
    a.SetCharSpacing(std::nan(""));
    b.SetCharSpacing(std::nan(""));
    EXPECT_FALSE(a.IsEqual(b, P::CharSpacing));
    // Only the first blend mode counts.
    a.SetBlendModes(Of<GBuffer>({GBuffer("Multiply"), GBuffer("Screen")}));
    b.SetBlendMode(GBuffer("Multiply"));
    EXPECT_TRUE(a.IsEqual(b, P::BlendMode));
    // The tolerance is the caller's.
    a.SetFillColorValue(Of<double>({0.5}));
    b.SetFillColorValue(Of<double>({0.5001}));
    EXPECT_FALSE(a.IsEqual(b, P::FillColor));
    EXPECT_TRUE(a.IsEqual(b, P::FillColor, 1e-3));
    // Copying a value without its space keeps the target's space.
    GRef<GOColorSpaceResource> rgb = GMakeRef<GODeviceRGBSpace>(Name(doc, "DeviceRGB"));
    GOGraphicState source;
    source.SetFillColorSpace(rgb.Get());
    source.SetFillColorValue(Of<double>({1, 0, 0}));
    GOGraphicState target;
    source.CopyParameters(P::FillColor, target);
    EXPECT_EQ(target.GetFillColor().GetFamily(), GOColorSpaceResource::kDeviceGray);
    // A transfer list of two changes nothing; a null mask clears the matrix.
    GRef<GOFunction> identity = GMakeRef<GOFunction>(Name(doc, "Identity"));
    GOGraphicState state;
    state.SetTransferFunctions({identity.Get(), identity.Get()});
    EXPECT_EQ(state.GetTransferFunction(), nullptr);
    GADict maskDict(doc, kGADirect);
    GRef<GOSoftMaskDict> mask = GMakeRef<GOSoftMaskDict>(maskDict);
    state.SetMatrix(GMatrix{2, 0, 0, 2, 1, 1});
    state.SetSoftMask(mask.Get());
    EXPECT_EQ(state.GetSoftMaskMatrix(), (GMatrix{2, 0, 0, 2, 1, 1}));
    state.SetSoftMask(nullptr);
    EXPECT_EQ(state.GetSoftMaskMatrix(), GMatrix());
    // Any name selects the default halftone.
    state.SetHalftoneObject(Name(doc, "Default"));
    EXPECT_EQ(state.GetHalftone(), nullptr);
    state.SetHalftoneObject(Name(doc, "Other"));
    EXPECT_EQ(state.GetHalftone(), nullptr);
    // Phases keep their low 16 bits.
    state.SetHalftonePhase(0x12345, -1);
    int32_t x = 0, y = 0;
    state.GetHalftonePhase(x, y);
    EXPECT_EQ(x, 0x2345);
    EXPECT_EQ(y, -1);
}

TEST_F(GOGraphicStateTest, TheLinePartKeepsTheDashAsGiven) {
    GOLineState line;
    EXPECT_EQ(&line.GetDashArray(), &GOLineState().GetDashArray());
    line.SetDash(Of<double>({-3, 0, 2}), 7);
    GOLineState copy(line);
    EXPECT_NE(&copy.GetDashArray(), &line.GetDashArray());
    EXPECT_EQ(copy.GetDashArray().GetCount(), 3);
    EXPECT_EQ(copy.GetDashArray()[0], -3);
    line.SetDash(line.GetDashArray(), 1);
    EXPECT_EQ(line.GetDashArray().GetCount(), 3);
    EXPECT_EQ(line.GetDashPhase(), 1);
    line.SetDash(GArray<double>{}, 2);
    EXPECT_EQ(&line.GetDashArray(), &GOLineState().GetDashArray());
    EXPECT_EQ(line.GetDashPhase(), 2);
    EXPECT_EQ(copy.GetDashArray()[2], 2);

    // Fill codes: 1 after 2 leaves the even-odd bit alone; 3 changes nothing.
    line.SetFillRule(2);
    line.SetFillRule(1);
    EXPECT_EQ(line.GetPaintFlags() & 0x6, 0x2);
    line.SetFillRule(3);
    EXPECT_EQ(line.GetFillRule(), 1);
    line.SetTextFilled(5);
    EXPECT_TRUE(line.IsTextFilled());
    line.SetTextFilled(0);
    EXPECT_FALSE(line.IsTextFilled());

    // A state's own dash, handed back while the part is shared, survives.
    GOGraphicState state;
    state.SetDash(Of<double>({4, 2}), 0);
    GOGraphicState shared(state);
    shared.SetDash(shared.GetDashArray(), 3);
    EXPECT_EQ(shared.GetDashArray().GetCount(), 2);
    EXPECT_EQ(shared.GetDashPhase(), 3);
    EXPECT_EQ(state.GetDashPhase(), 0);
}

TEST_F(GOGraphicStateTest, TheTextPartSharesItsFontUnderAShallowCopy) {
    GADict fontDict(doc, kGADirect);
    GRef<GOFontResource> font = GMakeRef<GOFontResource>(fontDict);
    GOGraphicState state;
    state.SetFont(font.Get());
    const int32_t count = font->GetRefCount();
    GOGraphicState copy(state);
    copy.SetFontSize(12);
    EXPECT_EQ(copy.GetFont(), font.Get());
    EXPECT_EQ(font->GetRefCount(), count + 1);
}

}  // namespace
