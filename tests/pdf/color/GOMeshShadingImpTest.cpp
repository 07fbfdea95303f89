#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../fuzz/MeshShadingFuzzEntries.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOMeshShadingImp.h"
#include "pdf/objects/GAException.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/PdfDocTestSupport.h"

namespace {

using vandrelfuzz::MeshBits;
using vandrelfuzz::PutPatch;
using vandrelfuzz::PutVertex;

const char kRGBTriangles[] =
    "<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 /BitsPerFlag 8 "
    "/Decode [0 100 0 100 0 1 0 1 0 1]";
const char kFunction[] = " /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0.5 0.25] /N 1 >>";

class GOMeshShadingImpTest : public PdfDocTest {
protected:
    GOMeshShadingImpTest() : PdfDocTest("vandrel-meshshading") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        scratch = std::make_unique<vandrelfuzz::FactoryDoc>();
    }
    void TearDown() override {
        scratch.reset();
        PdfDocTest::TearDown();
    }

    // The factory's shading of a stream of the dictionary text and data.
    GRef<GOShadingResource> Shading(const std::string& dict, const std::string& bytes) {
        const std::string text = dict + " >>stream\n" + bytes;
        const GAObject object = vandrelfuzz::FunctionObject(
            scratch->doc, reinterpret_cast<const uint8_t*>(text.data()), text.size());
        return GOObjectFactory::GetInstance()->GetShading(object);
    }

    // One triangle of (0, 0), (90, 0), (0, 90) with values a, b and c.
    static std::string Triangle(const GOMeshLayout& layout, const std::vector<double>& a,
                                const std::vector<double>& b, const std::vector<double>& c) {
        MeshBits bits;
        PutVertex(bits, layout, 0, 0, 0, a);
        PutVertex(bits, layout, 0, 90, 0, b);
        PutVertex(bits, layout, 0, 0, 90, c);
        return bits.bytes;
    }

    static GOMeshLayout Layout(int32_t values) {
        GOMeshLayout layout;
        layout.bitsPerCoordinate = 16;
        layout.bitsPerComponent = 8;
        layout.bitsPerFlag = 8;
        layout.values = values;
        layout.decode = {0, 100, 0, 100, 0, 1, 0, 1, 0, 1};
        return layout;
    }

    std::unique_ptr<vandrelfuzz::FactoryDoc> scratch;
};

TEST_F(GOMeshShadingImpTest, LoadRefusesWhatPdfDoesNotAllow) {
    struct Case {
        const char* dict;
        bool loads;
    };
    const Case cases[] = {
        {"<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 /BitsPerFlag 8 "
         "/Decode [0 1 0 1 0 1 0 1 0 1]",
         true},
        {"<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 3 /BitsPerComponent 8 /BitsPerFlag 8 "
         "/Decode [0 1 0 1 0 1 0 1 0 1]",
         false},
        {"<< /ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 64 /BitsPerComponent 8 /BitsPerFlag 8 "
         "/Decode [0 1 0 1 0 1 0 1 0 1]",
         false},
        {"<< /ShadingType 7 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 32 /BitsPerFlag 8 "
         "/Decode [0 1 0 1 0 1 0 1 0 1]",
         false},
        {"<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 1 "
         "/Decode [0 1 0 1 0 1 0 1 0 1]",
         false},
        {"<< /ShadingType 5 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /VerticesPerRow "
         "1 "
         "/Decode [0 1 0 1 0 1 0 1 0 1]",
         false},
        {"<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
         "/Decode [0 1 0 1 0 1 0 1 0]",
         false},
        // With a Function one pair for t is enough.
        {"<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
         "/Decode [0 1 0 1 0 1] /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >>",
         true},
        {"<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
         "/Decode [0 1 0 1 0 1 0 1 0 1]",
         false},
        {"<< /ShadingType 6 /ColorSpace /DeviceCMYK /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 2 "
         "/Decode [0 1 0 1 0 1 0 1 0 1]",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dict);
        GRef<GOShadingResource> shading = Shading(c.dict, "");
        ASSERT_TRUE(shading);
        ASSERT_NE(shading->GetImp(), nullptr);
        GOColorNValue color;
        if (c.loads) {
            EXPECT_FALSE(shading->GetColorAt({0.5, 0.5}, color, false));
            continue;
        }
        // Nothing is kept of a failed load: the next call fails again.
        EXPECT_THROW(shading->GetColorAt({0.5, 0.5}, color, false), GAException);
        EXPECT_THROW(shading->GetColorAt({0.5, 0.5}, color, true), GAException);
        EXPECT_THROW(shading->GetImp()->GetBBox(), GAException);
    }
}

TEST_F(GOMeshShadingImpTest, RecordsCarryComponentsOrTheParameter) {
    // 8-byte records in DeviceRGB; 6 with a Function.
    GRef<GOShadingResource> rgb =
        Shading(kRGBTriangles, Triangle(Layout(3), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    auto* imp = static_cast<GOMeshShadingImp*>(rgb->GetImp());
    EXPECT_EQ(imp->GetData().GetLength(), 24);
    GOColorNValue color;
    ASSERT_TRUE(rgb->GetColorAt({30, 30}, color, false));
    ASSERT_EQ(color.GetComponentCount(), 3);
    for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(color.GetArray()[k], 1.0 / 3, 1e-3);

    GRef<GOShadingResource> parametric =
        Shading(std::string(kRGBTriangles) + kFunction, Triangle(Layout(1), {0}, {0.5}, {1}));
    imp = static_cast<GOMeshShadingImp*>(parametric->GetImp());
    EXPECT_EQ(imp->GetData().GetLength(), 18);
    ASSERT_TRUE(parametric->GetColorAt({30, 30}, color, false));
    ASSERT_EQ(color.GetComponentCount(), 3);
    EXPECT_NEAR(color.GetArray()[0], 0.5, 3e-3);
    EXPECT_NEAR(color.GetArray()[1], 0.25, 3e-3);
    EXPECT_NEAR(color.GetArray()[2], 0.125, 3e-3);
}

TEST_F(GOMeshShadingImpTest, PointsNoTriangleHoldsGetBackgroundOrExtension) {
    const std::string data = Triangle(Layout(3), {1, 0, 0}, {1, 0, 0}, {0, 0, 1});
    GOColorNValue color;
    GRef<GOShadingResource> plain = Shading(kRGBTriangles, data);
    EXPECT_FALSE(plain->GetColorAt({90, 90}, color, false));
    ASSERT_TRUE(plain->GetColorAt({90, 90}, color, true));
    EXPECT_NEAR(color.GetArray()[0], 0.5, 1e-2);
    EXPECT_NEAR(color.GetArray()[2], 0.5, 1e-2);

    GRef<GOShadingResource> background =
        Shading(std::string(kRGBTriangles) + " /Background [0.2 0.4 0.6]", data);
    ASSERT_TRUE(background->GetColorAt({90, 90}, color, false));
    EXPECT_EQ(color.GetArray()[1], 0.4);

    // No triangle at all: extend gives zeros of the space's components.
    GRef<GOShadingResource> empty = Shading(kRGBTriangles, "");
    ASSERT_TRUE(empty->GetColorAt({1, 1}, color, true));
    ASSERT_EQ(color.GetComponentCount(), 3);
    EXPECT_EQ(color.GetArray()[0], 0);
    EXPECT_FALSE(empty->GetColorAt({1, 1}, color, false));
}

TEST_F(GOMeshShadingImpTest, BoundsTypesAndEndColours) {
    GRef<GOShadingResource> boxed = Shading(std::string(kRGBTriangles) + " /BBox [200 50 10 10]", "");
    const GRect box = boxed->GetBBox();
    EXPECT_EQ(box.x0, 10);
    EXPECT_EQ(box.y0, 10);
    EXPECT_EQ(box.x1, 100);
    EXPECT_EQ(box.y1, 50);
    GRef<GOShadingResource> point = Shading(
        "<< /ShadingType 5 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
        "/VerticesPerRow 2 /Decode [0 0 0 0 0 1]",
        "");
    EXPECT_EQ(point->GetBBox().x1, 1.5999999999999998e-08);
    EXPECT_EQ(point->GetShadingType(), 5);

    for (const int32_t type : {6, 7}) {
        SCOPED_TRACE(type);
        GRef<GOShadingResource> patches =
            Shading("<< /ShadingType " + std::to_string(type) +
                        " /ColorSpace /DeviceCMYK /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 2 "
                        "/Decode [0 10 0 10 0 1 0 1 0 1 0 1]",
                    "");
        EXPECT_EQ(patches->GetShadingType(), type);
        GOColorNValue first;
        GOColorNValue last;
        patches->GetEndColors(first, last);
        ASSERT_EQ(first.GetComponentCount(), 4);
        ASSERT_EQ(last.GetComponentCount(), 4);
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(first.GetArray()[k], 0);
            EXPECT_EQ(last.GetArray()[k], 1);
        }
        // Empty data: the Background answer, also with extend.
        EXPECT_FALSE(patches->GetColorAt({5, 5}, first, true));
    }

    // A patch through the resource, with a Function.
    GOMeshLayout layout = Layout(1);
    layout.shadingType = 6;
    layout.decode = {0, 100, 0, 100, 0, 1};
    MeshBits bits;
    PutPatch(bits, layout, 0, vandrelfuzz::RectanglePatch(0, 0, 100, 100, false), {{0}, {1}, {1}, {0}});
    GRef<GOShadingResource> coons = Shading(
        "<< /ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 "
        "/BitsPerFlag 8 /Decode [0 100 0 100 0 1]" +
            std::string(kFunction),
        bits.bytes);
    GOColorNValue color;
    ASSERT_TRUE(coons->GetColorAt({75, 20}, color, false));
    EXPECT_NEAR(color.GetArray()[0], 0.75, 1e-2);
    EXPECT_NEAR(color.GetArray()[1], 0.375, 1e-2);
}

}  // namespace
