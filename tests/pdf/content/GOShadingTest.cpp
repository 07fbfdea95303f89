#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "../../../fuzz/FunctionFuzzEntries.h"
#include "base/core/GName.h"
#include "base/core/GPathBuffer.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOShadingResource.h"
#include "pdf/content/GOClipPath.h"
#include "pdf/content/GOContentElements.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/PdfDocTestSupport.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

class GOShadingTest : public PdfDocTest {
protected:
    GOShadingTest() : PdfDocTest("vandrel-shading") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        doc.Open();
    }
    void TearDown() override {
        GOObjectFactory::GetInstance()->ReleaseDocument(doc);
        doc.Close();
        doc.Reset();
        PdfDocTest::TearDown();
    }

    GAObject Object(const std::string& text) {
        return vandrelfuzz::FunctionObject(doc, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    // A copy of the text's array or dictionary as an indirect object.
    GAObject Indirect(const std::string& text) {
        const GAObject direct = Object(text);
        GADeepCloneStrategy deep;
        if (direct.GetType() == kGAArrayType) {
            GAArray made(doc, kGAIndirect);
            GACopyArrayElements(GAArray(direct), made, deep);
            return made;
        }
        GADict made(doc, kGAIndirect);
        GACopyDictEntries(GADict(direct), made, deep);
        return made;
    }
    // A gray axial shading from 0 at x = 0 to 1 at x = 10, of an indirect
    // object.
    GRef<GOShadingResource> Axial(const std::string& more = "") {
        return GOObjectFactory::GetInstance()->GetShading(Indirect(
            "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 10 0] /Function << /FunctionType 2 "
            "/Domain [0 1] /C0 [0] /C1 [1] /N 1 >> " +
            more + " >>"));
    }
    static double GrayAt(const GOShading& shading, double x, double y) {
        GOColorNValue value;
        if (!shading.GetColorAt({x, y}, value, false)) return std::nan("");
        return value.GetArray()[0];
    }

    GADoc doc;
};

TEST_F(GOShadingTest, ColourAtAPointOfContentSpace) {
    GRef<GOShadingResource> resource = Axial();
    GOShading shading(resource.Get(), GOGraphicState());
    shading.SetMatrix(GMatrix{2, 0, 0, 2, 10, 10});
    // (20, 20) is (5, 5) of the shading.
    EXPECT_NEAR(GrayAt(shading, 20, 20), 0.5, 1e-12);
    shading.SetMatrix(GMatrix{0, 2, -2, 0, 0, 0});
    EXPECT_NEAR(GrayAt(shading, -4, 3), 0.15, 1e-12);
    // A singular matrix leaves the point as it is.
    shading.SetMatrix(GMatrix{0, 0, 0, 0, 0, 0});
    EXPECT_NEAR(GrayAt(shading, 3, 0), 0.3, 1e-12);
    shading.SetMatrix(GMatrix{1, 2, 2, 4, 0, 0});
    EXPECT_NEAR(GrayAt(shading, 3, 0), 0.3, 1e-12);
}

TEST_F(GOShadingTest, BoundsFollowTheBoxAndTheClip) {
    const GRect none;
    struct Case {
        const char* name;
        std::string more;
        GRect clip;
        GRect bounds;
    };
    const std::vector<Case> cases = {
        {"a finite band under the matrix", "/BBox [0 0 10 5]", none, {10, 10, 30, 20}},
        {"unbounded without a clip", "", none, {10, -kInf, 30, kInf}},
        {"unbounded met with the clip", "", {0, 0, 50, 50}, {10, 0, 30, 50}},
        {"a finite box keeps its bounds inside a clip", "/BBox [0 0 10 5]", {0, 0, 50, 50}, {10, 10, 30, 20}},
        {"an unbounded band beside the clip gives the clip", "", {40, 0, 50, 50}, {40, 0, 50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRef<GOShadingResource> resource = Axial(c.more);
        GOShading shading(resource.Get(), GOGraphicState());
        shading.SetMatrix(GMatrix{2, 0, 0, 2, 10, 10});
        if (!c.clip.IsEmpty()) {
            GPathBuffer path;
            path.AppendRect(c.clip);
            shading.SetClip(GMakeRef<GOClipPath>(path).Get());
        }
        GRect bounds;
        shading.GetBounds(bounds, 0);
        EXPECT_EQ(bounds, c.bounds);
    }
}

TEST_F(GOShadingTest, SetColorSpaceCopiesASharedShading) {
    GRef<GOShadingResource> resource = Axial();
    GOShading first(resource.Get(), GOGraphicState());
    GOShading second(resource.Get(), GOGraphicState());
    GRef<GOColorSpaceResource> calGray =
        GOObjectFactory::GetInstance()->GetColorSpace(Object("[/CalGray << /WhitePoint [0.95 1 1.09] >>]"));
    ASSERT_TRUE(first.SetColorSpace(calGray.Get()));
    EXPECT_NE(first.GetShadingResource(), resource.Get());
    EXPECT_EQ(first.GetColorSpace()->GetFamily(), GOColorSpaceResource::kCalGray);
    EXPECT_EQ(second.GetColorSpace()->GetFamily(), GOColorSpaceResource::kDeviceGray);
    EXPECT_NEAR(GrayAt(first, 5, 0), 0.5, 1e-12);
}

// Replaces one colour space by another wherever it is offered.
class ReplacingVisitor : public GOVisitor {
public:
    ReplacingVisitor(GOColorSpaceResource* replaced, GOColorSpaceResource* replacement)
        : replaced(replaced), replacement(replacement) {}
    void Visit(GOColorSpaceResource& space) override {
        ++spaces;
        if (&space == replaced) strategy.ResourceReplaced(&space, replacement, false);
    }
    void Visit(GOShadingResource&) override { ++resources; }
    void Visit(GOShading&) override { ++elements; }
    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    GExceptionHandler* GetExceptionHandler() override { return nullptr; }

    GOProcessingStrategyDefault strategy;
    GOColorSpaceResource* replaced;
    GOColorSpaceResource* replacement;
    int spaces = 0;
    int resources = 0;
    int elements = 0;
};

TEST_F(GOShadingTest, AcceptReplacesTheColourSpaceOfASelectedShading) {
    GAArray original(Indirect("[/CalGray << /WhitePoint [0.95 1 1.09] >>]"));
    GAArray other(Indirect("[/CalGray << /WhitePoint [0.9642 1 0.8249] /Gamma 2.2 >>]"));
    GRef<GOShadingResource> resource = Axial();
    GADict(resource->GetObject()).Put(GName("ColorSpace"), original);
    GRef<GOColorSpaceResource> before = GOObjectFactory::GetInstance()->GetColorSpace(original);
    GRef<GOColorSpaceResource> after = GOObjectFactory::GetInstance()->GetColorSpace(other);
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        GOShading shading(resource.Get(), GOGraphicState());
        if (selected) shading.Push(1);
        ReplacingVisitor visitor(before.Get(), after.Get());
        shading.Accept(&visitor);
        EXPECT_EQ(visitor.elements, 1);
        EXPECT_EQ(visitor.resources, 1);
        EXPECT_EQ(visitor.spaces, 1);
        EXPECT_EQ(shading.GetShadingResource() != resource.Get(), selected);
        EXPECT_EQ(shading.GetColorSpace()->GetObject().IsSame(other), selected);
        // The resource the other users hold keeps its space.
        EXPECT_TRUE(resource->GetColorSpace()->GetObject().IsSame(original));
    }
}

}  // namespace
