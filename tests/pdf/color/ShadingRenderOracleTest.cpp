// Shadings drawn by mutool and pdftoppm without anti-aliasing: one shading
// fills each page, and the colour at every pixel centre away from the page
// edges is what GetColorAt answers there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../../../fuzz/FunctionFuzzEntries.h"
#include "base/core/GName.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOShadingResource.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/PdfDocTestSupport.h"

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 90;
// Pixels this close to the page edge are left out.
constexpr int kMargin = 2;
// A change of a component a pixel away above which the pixel is taken as
// lying on an edge of the shading.
constexpr double kEdge = 4.0 / 255;

struct Image {
    int width = 0;
    int height = 0;
    std::string samples;
};

// The RGB samples of a binary PPM file; empty when it is not one.
Image ReadPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.compare(0, 2, "P6") != 0) return {};
    size_t at = 2;
    int fields[3] = {0, 0, 0};
    for (int& field : fields) {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])))
            field = field * 10 + (bytes[at++] - '0');
    }
    ++at;
    const size_t size = static_cast<size_t>(fields[0]) * static_cast<size_t>(fields[1]) * 3;
    if (fields[2] != 255 || bytes.size() < at + size) return {};
    return {fields[0], fields[1], bytes.substr(at, size)};
}

class ShadingRenderOracleTest : public PdfDocTest {
protected:
    ShadingRenderOracleTest() : PdfDocTest("vandrel-shadingoracle") {}
};

TEST_F(ShadingRenderOracleTest, RenderersPaintTheColoursAtPoints) {
    // Gentle ramps: the renderers place circles and edges within a fraction
    // of a pixel and step their function tables, so a colour that changes
    // by about one level a pixel keeps their error within the tolerance.
    const std::vector<std::string> shadings = {
        // Function-based over the page: red along x, green along y, blue
        // falling with their product. Every output is bilinear, which the
        // renderers' patches reproduce; pdftoppm paints each patch (the
        // Domain cut six times) flat, so the ramps stay gentle.
        "<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [120 0 0 90 0 0] >>|"
        "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] >>stream\n"
        "{ 2 copy mul 0.4 mul 0.6 exch sub 3 1 roll 0.5 mul 0.2 add exch 0.4 mul 0.3 add exch 3 -1 roll }",
        // Axial along a slanted axis, both ends extended.
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [-100 -60 220 150] /Extend [true true] /Function "
        "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0.2] /C1 [0 0.9 0.8] /N 1 >> >>",
        // Axial with a Domain of its own and a curved function, not
        // extended at its start.
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [10 0 250 0] /Domain [0.2 0.9] /Extend [false "
        "true] "
        "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0.3 1] /C1 [1 0.6 0] /N 2 >> >>",
        // Radial, a point inside a large circle.
        "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [55 40 0 65 45 150] /Extend [true true] /Function "
        "<< /FunctionType 2 /Domain [0 1] /C0 [0.9 0.8 0.3] /C1 [0.5 0.5 0.8] /N 1 >> >>",
        // Radial cone between two circles apart, extended at both ends:
        // white outside the cone.
        "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [20 45 10 90 45 30] /Extend [true true] /Function "
        "<< /FunctionType 2 /Domain [0 1] /C0 [0.5 0.6 0.4] /C1 [0.6 0.55 0.45] /N 1 >> >>",
        // Radial, unextended: white inside the small circle (sh paints no
        // Background).
        "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [60 45 20 60 45 140] "
        "/Function << /FunctionType 2 /Domain [0 1] /C0 [0.9 0.8 0.1] /C1 [0.4 0.7 0.6] /N 1 >> >>",
    };
    auto document = std::make_unique<GODocument>();
    GADoc doc = document->GetGADoc();
    auto object = [&](const std::string& text) {
        return vandrelfuzz::FunctionObject(doc, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    };
    // The expected colour of every pixel centre, three values each, and
    // whether the pixel is away from the shading's edges.
    std::vector<std::vector<double>> expected;
    std::vector<std::vector<bool>> edgeless;
    for (size_t i = 0; i < shadings.size(); ++i) {
        const std::string& text = shadings[i];
        const size_t bar = text.find('|');
        GADict shading(doc, kGAIndirect);
        const GADict parsed(object(text.substr(0, bar)));
        GADictIterator entries(parsed);
        GName key;
        GAObject value;
        while (entries.Next(key, value)) shading.Put(key, value);
        if (bar != std::string::npos) shading.Put(GName("Function"), object(text.substr(bar + 1)));

        GRef<GOShadingResource> resource = GOObjectFactory::GetInstance()->GetShading(shading);
        // The colour at a point, white where the shading paints nothing.
        auto colourAt = [&](double x, double y, double(&rgb)[3]) {
            GOColorNValue colour;
            if (!resource->GetColorAt({x, y}, colour, false) || colour.GetComponentCount() != 3) {
                rgb[0] = rgb[1] = rgb[2] = 1;
                return;
            }
            for (int c = 0; c < 3; ++c) rgb[c] = colour.GetArray()[c];
        };
        std::vector<double> colours;
        std::vector<bool> smooth;
        for (int row = 0; row < kHeight; ++row) {
            for (int column = 0; column < kWidth; ++column) {
                const GPoint p{column + 0.5, kHeight - row - 0.5};
                double centre[3];
                colourAt(p.x, p.y, centre);
                colours.insert(colours.end(), centre, centre + 3);
                // Edges of the shading (the cone's side, a circle without
                // Extend) are left out: a neighbour a pixel away differs.
                bool flat = true;
                for (int dy = -1; dy <= 1 && flat; ++dy) {
                    for (int dx = -1; dx <= 1 && flat; ++dx) {
                        double near[3];
                        colourAt(p.x + dx, p.y + dy, near);
                        for (int c = 0; c < 3; ++c) flat = flat && std::fabs(near[c] - centre[c]) <= kEdge;
                    }
                }
                smooth.push_back(flat);
            }
        }
        edgeless.push_back(smooth);
        expected.push_back(colours);

        document->InsertNewPage(static_cast<int32_t>(i), GRect{0, 0, kWidth, kHeight});
        GRef<GOPage> page = document->GetPage(static_cast<int32_t>(i));
        GADict shadingsDict(doc, kGADirect);
        shadingsDict.Put(GName("Sh0"), shading);
        GADict resources(doc, kGADirect);
        resources.Put(GName("Shading"), shadingsDict);
        GADict pageDict = page->GetDict();
        pageDict.Put(GName("Resources"), resources);
        pageDict.Put(GName("Contents"),
                     GAStream(doc, GADict(doc, kGADirect), GBuffer("/Sh0 sh"), GArray<GAFilter>(), false));
    }
    const std::string path = folder.Native("shadings.pdf");
    doc.Save(GADocSaveParams(0, filetest::P(path), 0, 0));
    const int pages = static_cast<int>(shadings.size());
    GOObjectFactory::GetInstance()->ReleaseDocument(doc);
    doc.Reset();
    document.reset();

    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("mutool") ||
        !tooltest::RequireTool("pdftoppm"))
        TOOLTEST_ORACLE_UNAVAILABLE("qpdf, mutool or pdftoppm missing");
    EXPECT_EQ(tooltest::RunCommand("qpdf --check '" + path + "' >/dev/null 2>&1; echo $?"), "0");
    std::string out;
    ASSERT_TRUE(tooltest::RunTool(
        "mutool draw -q -N -A 0 -r 72 -c rgb -o '" + folder.Native("mu%d.ppm") + "' '" + path + "' 2>&1",
        out))
        << out;
    ASSERT_TRUE(tooltest::RunTool(
        "pdftoppm -r 72 -aaVector no '" + path + "' '" + folder.Native("pp") + "' 2>&1", out))
        << out;
    for (int i = 0; i < pages; ++i) {
        SCOPED_TRACE("shading " + std::to_string(i));
        const std::vector<double>& want = expected[static_cast<size_t>(i)];
        for (const std::string& name :
             {"mu" + std::to_string(i + 1) + ".ppm", "pp-" + std::to_string(i + 1) + ".ppm"}) {
            SCOPED_TRACE(name);
            const Image image = ReadPpm(folder.Native(name));
            ASSERT_EQ(image.width, kWidth);
            ASSERT_EQ(image.height, kHeight);
            double worst = 0;
            int worstAt = 0;
            int compared = 0;
            for (int row = kMargin; row < kHeight - kMargin; ++row) {
                for (int column = kMargin; column < kWidth - kMargin; ++column) {
                    if (!edgeless[static_cast<size_t>(i)][static_cast<size_t>(row * kWidth + column)])
                        continue;
                    ++compared;
                    for (int c = 0; c < 3; ++c) {
                        const size_t at =
                            (static_cast<size_t>(row) * kWidth + static_cast<size_t>(column)) * 3 +
                            static_cast<size_t>(c);
                        const double got = static_cast<unsigned char>(image.samples[at]);
                        const double diff = std::fabs(got - 255 * want[at]);
                        if (diff > worst) {
                            worst = diff;
                            worstAt = static_cast<int>(at);
                        }
                    }
                }
            }
            // Most of the page is compared.
            EXPECT_GE(compared, (kWidth - 2 * kMargin) * (kHeight - 2 * kMargin) * 3 / 4);
            EXPECT_LE(worst, 2.0) << "at sample " << worstAt << " want "
                                  << 255 * want[static_cast<size_t>(worstAt)] << " got "
                                  << int(static_cast<unsigned char>(
                                         image.samples[static_cast<size_t>(worstAt)]))
                                  << " (row " << worstAt / 3 / kWidth << ", column " << worstAt / 3 % kWidth
                                  << ")";
        }
    }
}

}  // namespace
