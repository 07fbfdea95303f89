#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ColorSpaceTestSupport.h"
#include "PatternTestSupport.h"
#include "base/core/GMatrix.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOPatternColorSpace.h"
#include "pdf/color/GOShadingResource.h"
#include "pdf/color/GOTilingPattern.h"
#include "pdf/content/GOExtGStateResource.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/objects/GAArray.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVisitor.h"

namespace {

using colortest::CodeOf;
using colortest::ColorSpaceTest;
using patterntest::FamilyVisitor;

class GOPatternColorSpaceTest : public ColorSpaceTest {
protected:
    // An indirect pattern dictionary of the text.
    GADict Pattern(const std::string& text) {
        GAObject dict = Obj(text);
        dict.SetStorage(kGAIndirect, Doc());
        return GADict(dict);
    }
    GRef<GOShadingColorSpace> Shading(const std::string& text) {
        return Make<GOShadingColorSpace>(Pattern(text));
    }
};

constexpr const char* kShading =
    "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] "
    "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>";

TEST_F(GOPatternColorSpaceTest, EmptyPatternHasNothingBelow) {
    GRef<GOEmptyPatternColorSpace> name = Make<GOEmptyPatternColorSpace>("/Pattern");
    GRef<GOEmptyPatternColorSpace> array = Make<GOEmptyPatternColorSpace>("[/Pattern]");
    ASSERT_TRUE(name && array);
    EXPECT_EQ(name->GetFamily(), 0x8000);
    GBuffer family;
    name->GetFamilyName(family);
    EXPECT_EQ(family, GBuffer("EmptyPattern"));
    EXPECT_TRUE(name->IsEqual(*array));
    EXPECT_TRUE(array->IsEquivalent(*name));
    EXPECT_FALSE(name->IsUniform());
    EXPECT_TRUE(name->GetKindSet().Contains(GOObjectKind::kEmptyPatternColorSpace));
    EXPECT_TRUE(name->GetKindSet().Contains(GOObjectKind::kPatternColorSpace));
    EXPECT_EQ(CodeOf([&] { name->GetBaseSpace(); }), 1118500);
    EXPECT_EQ(name->CreateDefaultValue(), nullptr);
    EXPECT_EQ(name->ConvertValue(std::make_unique<GOTintValue>(0.5)), nullptr);
    EXPECT_EQ(name->GetMatrix(), GMatrix());
    EXPECT_TRUE(name->GetBBox().IsEmpty());
    EXPECT_EQ(GOColor(name.Get()).CreateBaseColor(), nullptr);

    // The visitor is never called for it.
    FamilyVisitor visitor;
    name->Accept(&visitor);
    array->Accept(&visitor);
    EXPECT_TRUE(visitor.visited.empty());

    GRef<GOShadingColorSpace> shading = Shading(std::string(kShading) + " >>");
    EXPECT_FALSE(name->IsEqual(*shading));
    EXPECT_FALSE(shading->IsEqual(*name));
}

TEST_F(GOPatternColorSpaceTest, ShadingPatternEntries) {
    struct Case {
        const char* matrix;
        GMatrix expected;
    };
    const Case cases[] = {
        {"", GMatrix()},
        {"/Matrix 3", GMatrix()},
        {"/Matrix [2 0 0 2 10 20]", GMatrix{2, 0, 0, 2, 10, 20}},
    };
    for (const Case& c : cases) {
        GRef<GOShadingColorSpace> space = Shading(std::string(kShading) + " " + c.matrix + " >>");
        ASSERT_TRUE(space) << c.matrix;
        EXPECT_EQ(space->GetMatrix(), c.expected) << c.matrix;
    }

    GRef<GOShadingColorSpace> space = Shading(std::string(kShading) + " >>");
    EXPECT_EQ(space->GetFamily(), 0x800);
    GBuffer family;
    space->GetFamilyName(family);
    EXPECT_EQ(family, GBuffer("ShadingPattern"));
    EXPECT_EQ(space->CreateDefaultValue(), nullptr);
    EXPECT_EQ(space->ConvertValue(std::make_unique<GOTintValue>(0.5)), nullptr);
    // The shading of the Shading entry, kept; its colour space and box.
    GOShadingResource* shading = space->GetShading();
    ASSERT_NE(shading, nullptr);
    EXPECT_EQ(space->GetShading(), shading);
    EXPECT_EQ(Factory().GetShading(GADict(space->GetObject()).Get(GName("Shading"))).Get(), shading);
    ASSERT_NE(space->GetBaseSpace(), nullptr);
    EXPECT_EQ(space->GetBaseSpace()->GetFamily(), GOColorSpaceResource::kDeviceRGB);
    EXPECT_EQ(space->GetResolvedSpace()->GetFamily(), GOColorSpaceResource::kDeviceRGB);
    EXPECT_EQ(space->GetBBox(), shading->GetBBox());
    // A pattern colour's colour below is one of the shading's space.
    std::unique_ptr<GOColor> below = GOColor(space.Get()).CreateBaseColor();
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->GetFamily(), GOColorSpaceResource::kDeviceRGB);
    GRef<GOShadingColorSpace> boxed = Shading(
        "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray /BBox [0 0 5 6] /Coords [0 0 1 "
        "0] "
        "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> /Extend [true true] >> >>");
    EXPECT_EQ(boxed->GetBBox(), (GRect{0, 0, 5, 6}));
    // A visit sees the pattern space, then the shading's space through the
    // strategy.
    FamilyVisitor visitor;
    visitor.strategy.AddKinds(GOObjectKindSet(GOObjectKind::kAll));
    space->Accept(&visitor);
    ASSERT_FALSE(visitor.visited.empty());
    EXPECT_EQ(visitor.visited.front(), 0x800);
    // Without ExtGState: null on every call.
    EXPECT_EQ(space->GetExtGState(), nullptr);
    EXPECT_EQ(space->GetExtGState(), nullptr);
    // SetMatrix stores a new array.
    const GMatrix moved{1, 2, 3, 4, 5, 6};
    space->SetMatrix(moved);
    EXPECT_EQ(space->GetMatrix(), moved);
    EXPECT_EQ(GADict(space->GetObject()).Get(GName("Matrix")).GetType(), kGAArrayType);

    GRef<GOShadingColorSpace> withState = Shading(std::string(kShading) + " /ExtGState << /LW 7 >> >>");
    GOExtGStateResource* state = withState->GetExtGState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(withState->GetExtGState(), state);
    // An ExtGState that is no dictionary fails as the object layer does.
    GRef<GOShadingColorSpace> bad = Shading(std::string(kShading) + " /ExtGState 5 >>");
    EXPECT_THROW(bad->GetExtGState(), GAException);

    // Structurally equal dictionaries give equal spaces; the copy is its own.
    GRef<GOShadingColorSpace> twin = Shading(std::string(kShading) + " /ExtGState << /LW 7 >> >>");
    EXPECT_NE(twin.Get(), withState.Get());
    EXPECT_TRUE(twin->IsEqual(*withState));
    EXPECT_TRUE(twin->IsEquivalent(*withState));
    EXPECT_FALSE(twin->IsEqual(*space));
}

TEST_F(GOPatternColorSpaceTest, TransformPatternColorState) {
    GRef<GOShadingColorSpace> shading = Shading(std::string(kShading) + " /Matrix [2 0 0 2 10 20] >>");
    GOColorState state;
    state.SetFillColor(GOColor(shading.Get()));

    // The identity, and a state without pattern spaces, give none.
    EXPECT_EQ(TransformPatternColorState(state, GMatrix()), nullptr);
    GOColorState plain;
    EXPECT_EQ(TransformPatternColorState(plain, GMatrix{2, 0, 0, 2, 0, 0}), nullptr);

    struct Case {
        const char* name;
        GMatrix n;
        GMatrix expected;
    };
    // [2 0 0 2 10 20] followed by the inverse of N.
    const Case cases[] = {
        {"general", GMatrix{2, 0, 0, 4, 6, 8}, GMatrix{1, 0, 0, 0.5, 2, 3}},
        {"rotation", GMatrix{0, 1, -1, 0, 0, 0}, GMatrix{0, -2, 2, 0, 20, -10}},
        // A singular N has no inverse: the identity is taken.
        {"singular", GMatrix{1, 2, 2, 4, 5, 5}, GMatrix{2, 0, 0, 2, 10, 20}},
    };
    for (const Case& c : cases) {
        GRef<GOColorState> moved = TransformPatternColorState(state, c.n);
        ASSERT_TRUE(moved) << c.name;
        GOColorSpaceResource* space = moved->GetFillColor().GetColorSpace();
        ASSERT_NE(space, nullptr) << c.name;
        ASSERT_TRUE(space->GetKindSet().Contains(GOObjectKind::kShadingColorSpace)) << c.name;
        EXPECT_NE(space, shading.Get()) << c.name;
        EXPECT_TRUE(static_cast<GOShadingColorSpace*>(space)->GetMatrix().IsEqual(c.expected)) << c.name;
        // The stroke colour stays as it was; the source pattern too.
        EXPECT_EQ(moved->GetStrokeColor().GetColorSpace(), state.GetStrokeColor().GetColorSpace()) << c.name;
        EXPECT_EQ(shading->GetMatrix(), (GMatrix{2, 0, 0, 2, 10, 20})) << c.name;
    }
}

TEST_F(GOPatternColorSpaceTest, TransformPatternColorStateOfTilingPatterns) {
    GAStream stream = Stream(
        "<< /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
        "/YStep 10 /Matrix [1 0 0 1 5 5] >>",
        "0 0 5 5 re f");
    GRef<GOUncoloredTilingColorSpace> space = GMakeRef<GOUncoloredTilingColorSpace>(
        GOUncoloredTilingColorSpace::MakeArray(stream, Obj("[/Pattern /DeviceRGB]")));
    GOColorState state;
    GArray<double> components;
    for (double v : {0.25, 0.5, 0.75}) components.Append(v);
    state.SetStrokeColor(GOColor(space.Get(), components));

    GRef<GOColorState> moved = TransformPatternColorState(state, GMatrix{2, 0, 0, 2, 0, 0});
    ASSERT_TRUE(moved);
    const GOColor& stroke = moved->GetStrokeColor();
    ASSERT_NE(stroke.GetColorSpace(), nullptr);
    ASSERT_TRUE(stroke.GetColorSpace()->GetKindSet().Contains(GOObjectKind::kUncoloredTilingColorSpace));
    auto* tiling = static_cast<GOUncoloredTilingColorSpace*>(stroke.GetColorSpace());
    EXPECT_NE(tiling, space.Get());
    EXPECT_TRUE(tiling->GetMatrix().IsEqual(GMatrix{0.5, 0, 0, 0.5, 2.5, 2.5}));
    const GArray<double> kept = stroke.GetComponents();
    ASSERT_EQ(kept.GetCount(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(kept[i], components[i]);
    // The original pattern stream keeps its matrix.
    EXPECT_EQ(space->GetMatrix(), (GMatrix{1, 0, 0, 1, 5, 5}));
    EXPECT_NE(tiling->GetPatternResource(), space->GetPatternResource());
}

}  // namespace
