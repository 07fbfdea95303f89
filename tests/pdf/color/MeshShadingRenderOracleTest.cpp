// Mesh shadings drawn by mutool and pdftoppm at 72 dpi without
// anti-aliasing: each page paints one mesh over its whole area, and every
// pixel centre 2 px or more inside the mesh shows the colour GetColorAt
// gives there. The meshes are written at every bit width.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../../../fuzz/MeshShadingFuzzEntries.h"
#include "ShadingPageSupport.h"
#include "base/core/GName.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOShadingResource.h"
#include "pdf/document/GODocument.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOObjectFactory.h"
#include "support/PdfDocTestSupport.h"

namespace {

using vandrelfuzz::MeshBits;

constexpr int kSize = 60;

struct MeshPage {
    std::string name;
    GOMeshLayout layout;
    std::string data;
    // With a Function: the vertices carry t.
    bool parametric;
    // MuPDF packs the vertices of types 4 and 5 without padding: it reads
    // them as written only when a vertex fills whole bytes.
    bool mupdf;
    // pdftoppm fills triangles of colour components flat once their
    // corners differ by less than 3/256; it interpolates t per pixel.
    bool poppler;
};

// Colours span 0.35 to 0.65, so that the renderers' flat fills of small
// pieces stay within the tolerance.
constexpr double kLow = 0.35;
constexpr double kHigh = 0.65;
const char kFunction[] =
    " /Function << /FunctionType 2 /Domain [0 1] /C0 [0.35 0.65 0.5] /C1 [0.65 0.35 0.4] /N 1 >>";

GOMeshLayout Layout(int32_t type, int32_t coordinate, int32_t component, int32_t flag, bool parametric) {
    GOMeshLayout layout;
    layout.shadingType = type;
    layout.bitsPerCoordinate = coordinate;
    layout.bitsPerComponent = component;
    layout.bitsPerFlag = type == 5 ? 0 : flag;
    layout.verticesPerRow = type == 5 ? 3 : 0;
    layout.values = parametric ? 1 : 3;
    layout.decode = {0, kSize, 0, kSize};
    for (int32_t k = 0; k < layout.values; ++k) {
        layout.decode.push_back(parametric ? 0 : kLow);
        layout.decode.push_back(parametric ? 1 : kHigh);
    }
    return layout;
}

// Corner colours of the patches whose bilinear blend is affine in (u, v),
// so that the renderers' triangles of a patch interpolate it exactly.
const std::vector<double> kCorners[4] = {
    {kHigh, kLow, kLow}, {kHigh, kHigh, kLow}, {kLow, kHigh, kHigh}, {kLow, kLow, kHigh}};
const std::vector<double> kParameters[3] = {{0}, {0.5}, {1}};

// The fraction of the 2^bits - 1 steps that parts equal whole steps reach.
double Steps(int32_t bits, int32_t parts) {
    const uint64_t top = (uint64_t{1} << bits) - 1;
    return static_cast<double>(top / static_cast<uint64_t>(parts)) / static_cast<double>(top);
}

// Triangles and lattices, of colour components and of t, at every
// coordinate and component width, mostly in whole-byte vertices; patches at
// every coordinate width that can place their points at the thirds, with
// the component and flag widths in turn.
std::vector<MeshPage> Pages() {
    struct Widths {
        int32_t type;
        bool parametric;
        int32_t coordinate;
        int32_t component;
        int32_t flag;
    };
    std::vector<Widths> widths = {
        {4, false, 1, 4, 2},   {4, false, 1, 2, 8},  {4, false, 2, 8, 4},   {4, false, 2, 12, 8},
        {4, false, 4, 2, 2},   {4, false, 4, 12, 4}, {4, false, 8, 16, 8},  {4, false, 12, 4, 4},
        {4, false, 16, 8, 8},  {4, false, 24, 2, 2}, {4, false, 32, 16, 8}, {4, true, 1, 4, 2},
        {4, true, 1, 2, 4},    {4, true, 2, 2, 2},   {4, true, 2, 8, 4},    {4, true, 4, 12, 4},
        {4, true, 4, 16, 8},   {4, true, 8, 4, 4},   {4, true, 12, 12, 4},  {4, true, 16, 8, 8},
        {4, true, 24, 16, 8},  {4, true, 32, 4, 4},  {4, true, 16, 1, 8},   {5, false, 1, 2, 0},
        {5, false, 2, 4, 0},   {5, false, 2, 12, 0}, {5, false, 4, 16, 0},  {5, false, 8, 8, 0},
        {5, false, 12, 16, 0}, {5, false, 16, 8, 0}, {5, false, 24, 16, 0}, {5, false, 32, 8, 0},
        {5, true, 1, 2, 0},    {5, true, 2, 4, 0},   {5, true, 2, 12, 0},   {5, true, 4, 16, 0},
        {5, true, 8, 8, 0},    {5, true, 12, 16, 0}, {5, true, 16, 8, 0},   {5, true, 24, 16, 0},
        {5, true, 32, 8, 0},   {5, true, 8, 1, 0},
    };
    const int32_t components[] = {1, 2, 4, 8, 12, 16};
    const int32_t flags[] = {2, 4, 8};
    int turn = 0;
    for (const int32_t type : {6, 7}) {
        for (const int32_t coordinate : {2, 4, 8, 12, 16, 24, 32}) {
            widths.push_back({type, false, coordinate, components[turn % 6], flags[turn % 3]});
            ++turn;
        }
    }
    std::vector<MeshPage> pages;
    for (const Widths& w : widths) {
        static const char* const kNames[] = {"triangle", "lattice", "Coons", "tensor"};
        MeshPage page{std::string(kNames[w.type - 4]) + (w.parametric ? " of t " : " ") +
                          std::to_string(w.coordinate) + "/" + std::to_string(w.component) + "/" +
                          std::to_string(w.flag),
                      Layout(w.type, w.coordinate, w.component, w.flag, w.parametric),
                      "",
                      w.parametric,
                      true,
                      true};
        MeshBits bits;
        if (w.type == 4) {
            for (int k = 0; k < 3; ++k) {
                vandrelfuzz::PutVertex(bits, page.layout, 0, k == 1 ? kSize : 0, k == 2 ? kSize : 0,
                                       w.parametric ? kParameters[k] : kCorners[k]);
            }
        } else if (w.type == 5) {
            // Three by three vertices, and their positions and values
            // affine in the row and column and written exactly, so that the
            // renderers may split the cells along either diagonal. With
            // 1-bit coordinates the middle ones fall on an edge, and only
            // the degenerate triangles go.
            const double place = w.coordinate == 1 ? 0.5 : Steps(w.coordinate, 2);
            const double tint = Steps(w.component, 2);
            const double mixed = Steps(w.component, 4);
            for (int row = 0; row < 3; ++row) {
                for (int column = 0; column < 3; ++column) {
                    std::vector<double> values = {kLow + (kHigh - kLow) * column * tint,
                                                  kLow + (kHigh - kLow) * row * tint,
                                                  kLow + (kHigh - kLow) * (row + column) * mixed};
                    if (w.parametric) values = {(row + column) * mixed};
                    vandrelfuzz::PutVertex(bits, page.layout, 0, kSize * column * place, kSize * row * place,
                                           values);
                }
            }
        } else {
            vandrelfuzz::PutPatch(bits, page.layout, 0,
                                  vandrelfuzz::RectanglePatch(0, 0, kSize, kSize, w.type == 7),
                                  std::vector<std::vector<double>>(kCorners, kCorners + 4));
        }
        if (w.type <= 5) {
            page.mupdf = (w.flag + 2 * w.coordinate + page.layout.values * w.component) % 8 == 0;
            page.poppler = w.parametric;
        }
        page.data = bits.bytes;
        pages.push_back(page);
    }
    return pages;
}

class MeshShadingRenderOracleTest : public PdfDocTest {
protected:
    MeshShadingRenderOracleTest() : PdfDocTest("vandrel-meshoracle") {}
};

TEST_F(MeshShadingRenderOracleTest, RenderersDrawTheColoursOfTheLookups) {
    const std::vector<MeshPage> pages = Pages();
    auto document = std::make_unique<GODocument>();
    GADoc doc = document->GetGADoc();
    // Per page, the colour of every pixel (row from the top) deep enough in
    // the mesh; -1 elsewhere.
    std::vector<std::vector<double>> expected;
    for (size_t i = 0; i < pages.size(); ++i) {
        const MeshPage& page = pages[i];
        const GOMeshLayout& l = page.layout;
        std::string dict =
            "<< /ShadingType " + std::to_string(l.shadingType) +
            " /ColorSpace /DeviceRGB /BitsPerCoordinate " + std::to_string(l.bitsPerCoordinate) +
            " /BitsPerComponent " + std::to_string(l.bitsPerComponent) +
            (l.shadingType == 5 ? " /VerticesPerRow 3" : " /BitsPerFlag " + std::to_string(l.bitsPerFlag)) +
            " /Decode [";
        for (const double d : l.decode) dict += " " + std::to_string(d);
        dict += std::string("]") + (page.parametric ? kFunction : "") + " >>stream\n" + page.data;
        const GAObject shading =
            vandrelfuzz::FunctionObject(doc, reinterpret_cast<const uint8_t*>(dict.data()), dict.size());
        ASSERT_TRUE(shading.IsValid()) << page.name;
        GRef<GOShadingResource> resource = GOObjectFactory::GetInstance()->GetShading(shading);
        ASSERT_TRUE(resource) << page.name;
        std::vector<double> colors(kSize * kSize * 3, -1);
        for (int row = 0; row < kSize; ++row) {
            for (int column = 0; column < kSize; ++column) {
                const GPoint p{column + 0.5, kSize - row - 0.5};
                GOColorNValue color;
                bool deep = true;
                for (const double dx : {-2.0, 2.0}) {
                    for (const double dy : {-2.0, 2.0})
                        deep = deep && resource->GetColorAt({p.x + dx, p.y + dy}, color, false);
                }
                if (!deep || !resource->GetColorAt(p, color, false)) continue;
                for (int k = 0; k < 3; ++k)
                    colors[static_cast<size_t>((row * kSize + column) * 3 + k)] = color.GetArray()[k];
            }
        }
        expected.push_back(colors);

        shadingpage::AddPage(*document, static_cast<int32_t>(i), GRect{0, 0, kSize, kSize}, shading);
    }
    const std::string path = folder.Native("meshes.pdf");
    doc.Save(GADocSaveParams(0, filetest::P(path), 0, 0));
    GOObjectFactory::GetInstance()->ReleaseDocument(doc);
    doc.Reset();
    document.reset();

    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("mutool") ||
        !tooltest::RequireTool("pdftoppm"))
        TOOLTEST_ORACLE_UNAVAILABLE("qpdf, mutool or pdftoppm missing");
    EXPECT_EQ(tooltest::RunCommand("qpdf --check '" + path + "' >/dev/null 2>&1; echo $?"), "0");
    ASSERT_EQ(shadingpage::Render(path, folder.Native(""), false), "");
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i].name);
        const std::string number = std::to_string(i + 1);
        const std::string padded = std::string(number.size() < 2 ? 1 : 0, '0') + number;
        for (const std::string& file :
             {folder.Native("mu" + number + ".ppm"), folder.Native("pp-" + padded + ".ppm")}) {
            if (!(file.find("/mu") != std::string::npos ? pages[i].mupdf : pages[i].poppler)) continue;
            SCOPED_TRACE(file);
            const shadingpage::Image image = shadingpage::ReadImage(file, false);
            ASSERT_EQ(image.width, kSize);
            ASSERT_EQ(image.height, kSize);
            const std::string& pixels = image.samples;
            double worst = 0;
            int compared = 0;
            for (size_t k = 0; k < pixels.size(); ++k) {
                if (expected[i][k] < 0) continue;
                worst = std::max(worst, std::fabs(static_cast<uint8_t>(pixels[k]) - 255 * expected[i][k]));
                ++compared;
            }
            EXPECT_GT(compared, kSize * kSize / 4);
            EXPECT_LE(worst, 2.0);
        }
    }
}

}  // namespace
