#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../../../fuzz/MeshShadingFuzzEntries.h"
#include "base/core/GBuffer.h"
#include "pdf/color/GOMeshScan.h"
#include "pdf/objects/GAException.h"

namespace {

using vandrelfuzz::MeshBits;
using vandrelfuzz::PutPatch;
using vandrelfuzz::PutVertex;
using vandrelfuzz::RectanglePatch;

const std::vector<double> kRed = {1, 0, 0};
const std::vector<double> kGreen = {0, 1, 0};
const std::vector<double> kBlue = {0, 0, 1};
const std::vector<double> kWhite = {1, 1, 1};

// RGB values over a 100 x 100 square.
GOMeshLayout Layout(int32_t type, int32_t coordinate = 16, int32_t component = 8, int32_t flag = 8) {
    GOMeshLayout layout;
    layout.shadingType = type;
    layout.bitsPerCoordinate = coordinate;
    layout.bitsPerComponent = component;
    layout.bitsPerFlag = type == 5 ? 0 : flag;
    layout.verticesPerRow = type == 5 ? 2 : 0;
    layout.values = 3;
    layout.decode = {0, 100, 0, 100, 0, 1, 0, 1, 0, 1};
    return layout;
}

struct Vertex {
    uint32_t flag;
    double x;
    double y;
    std::vector<double> values;
};

GBuffer Pack(const GOMeshLayout& layout, const std::vector<Vertex>& vertices) {
    MeshBits bits;
    for (const Vertex& v : vertices) PutVertex(bits, layout, v.flag, v.x, v.y, v.values);
    return GBuffer(reinterpret_cast<const uint8_t*>(bits.bytes.data()), static_cast<int>(bits.bytes.size()));
}

GBuffer Bytes(const std::string& bytes) {
    return GBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

void ExpectValues(const std::vector<double>& got, const std::vector<double>& want, double tolerance = 1e-9) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], tolerance) << "value " << k;
}

TEST(GOMeshLayoutTest, ValidationRefusesWidthsAndShortDecode) {
    struct Case {
        const char* what;
        int32_t type;
        int32_t coordinate;
        int32_t component;
        int32_t flag;
        int32_t perRow;
        size_t decode;
        bool valid;
    };
    const Case cases[] = {
        {"usual free-form", 4, 16, 8, 8, 0, 10, true},
        {"usual lattice", 5, 8, 8, 0, 2, 10, true},
        {"usual Coons", 6, 32, 16, 2, 0, 10, true},
        {"usual tensor", 7, 24, 12, 4, 0, 10, true},
        {"coordinate 0", 4, 0, 8, 8, 0, 10, false},
        {"coordinate 3", 4, 3, 8, 8, 0, 10, false},
        {"coordinate 33", 6, 33, 8, 8, 0, 10, false},
        {"coordinate 64", 4, 64, 8, 8, 0, 10, false},
        {"component 0", 4, 8, 0, 8, 0, 10, false},
        {"component 24", 4, 8, 24, 8, 0, 10, false},
        {"component 32", 7, 8, 32, 8, 0, 10, false},
        {"flag 0", 4, 8, 8, 0, 0, 10, false},
        {"flag 1", 6, 8, 8, 1, 0, 10, false},
        {"flag 16", 4, 8, 8, 16, 0, 10, false},
        {"flag of a lattice unread", 5, 8, 8, 99, 2, 10, true},
        {"one vertex per row", 5, 8, 8, 0, 1, 10, false},
        {"Decode one value short", 4, 8, 8, 8, 0, 9, false},
        {"Decode without values", 6, 8, 8, 8, 0, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GOMeshLayout layout = Layout(c.type, c.coordinate, c.component, c.flag);
        layout.verticesPerRow = c.perRow;
        layout.decode.resize(c.decode, 0.5);
        if (c.valid) {
            EXPECT_NO_THROW(layout.Validate());
        } else {
            EXPECT_THROW(layout.Validate(), GAExWrongObjectType);
            std::vector<double> values;
            EXPECT_THROW(GOMeshScan::TriangleAt(layout, GBuffer(), 1, 1, true, values), GAExWrongObjectType);
        }
    }
}

TEST(GOMeshLayoutTest, NaturalBoundsAreTheDecodeRectangle) {
    GOMeshLayout layout = Layout(4);
    layout.decode = {50, -10, 7, 3, 0, 1};
    double box[4];
    layout.GetNaturalBounds(box);
    EXPECT_EQ(box[0], -10);
    EXPECT_EQ(box[1], 3);
    EXPECT_EQ(box[2], 50);
    EXPECT_EQ(box[3], 7);
    layout.decode = {0, 0, 0, 0, 0, 1};
    layout.GetNaturalBounds(box);
    EXPECT_EQ(box[0], -1.5999999999999998e-08);
    EXPECT_EQ(box[3], 1.5999999999999998e-08);
}

TEST(GOMeshScanTest, OneTriangleInterpolatesItsVertexColours) {
    const GOMeshLayout layout = Layout(4);
    const GBuffer data = Pack(layout, {{0, 0, 0, kRed}, {0, 90, 0, kGreen}, {0, 0, 90, kBlue}});
    std::vector<double> values;
    EXPECT_EQ(GOMeshScan::TriangleAt(layout, data, 30, 30, false, values), GOMeshScan::kInside);
    ExpectValues(values, {1.0 / 3, 1.0 / 3, 1.0 / 3}, 1e-4);
    // A vertex gives its own colour exactly, though its coordinates were
    // quantised to 16 bits (a corner need not be inside by the winding
    // rule: then it is its own nearest point).
    const double quantised = 100.0 * std::round(90 * 65535 / 100.0) / 65535;
    EXPECT_NE(GOMeshScan::TriangleAt(layout, data, quantised, 0, true, values), GOMeshScan::kMissed);
    ExpectValues(values, kGreen, 0);
    EXPECT_EQ(GOMeshScan::TriangleAt(layout, data, 80, 80, false, values), GOMeshScan::kMissed);
    // The nearest point of (80, 80) is the middle of the long edge.
    EXPECT_EQ(GOMeshScan::TriangleAt(layout, data, 80, 80, true, values), GOMeshScan::kNearest);
    ExpectValues(values, {0, 0.5, 0.5}, 1e-4);
    // Along a row through two vertices the values run linearly in x.
    EXPECT_NE(GOMeshScan::TriangleAt(layout, data, 45, 0, true, values), GOMeshScan::kMissed);
    ExpectValues(values, {0.5, 0.5, 0}, 1e-4);
}

TEST(GOMeshScanTest, FlagsChooseTheVerticesTheNextTriangleKeeps) {
    const GOMeshLayout layout = Layout(4);
    // A, B, C, then D beside the edge BC (flag 1) or beside AC (flag 2).
    struct Case {
        uint32_t flag;
        double x;
        double y;
        bool inside;
    };
    for (const Case& c : {Case{1, 70, 70, true}, Case{2, 70, 70, false}, Case{2, 5, 88, true}}) {
        SCOPED_TRACE(c.flag);
        const GBuffer data = Pack(layout, {{0, 0, 0, kRed},
                                           {0, 90, 0, kGreen},
                                           {0, 0, 90, kBlue},
                                           {c.flag, c.flag == 1 ? 90.0 : 10.0, 90, kWhite}});
        std::vector<double> values;
        EXPECT_EQ(GOMeshScan::TriangleAt(layout, data, c.x, c.y, false, values) == GOMeshScan::kInside,
                  c.inside);
    }
    // Two triangles over one point: the later one's colour.
    const GBuffer overlap = Pack(layout, {{0, 0, 0, kRed},
                                          {0, 90, 0, kRed},
                                          {0, 0, 90, kRed},
                                          {0, 10, 10, kBlue},
                                          {0, 60, 10, kBlue},
                                          {0, 10, 60, kBlue}});
    std::vector<double> values;
    EXPECT_EQ(GOMeshScan::TriangleAt(layout, overlap, 20, 20, false, values), GOMeshScan::kInside);
    ExpectValues(values, kBlue, 1e-9);
}

TEST(GOMeshScanTest, MalformedFreeFormMeshesReadWhatIsWhole) {
    const GOMeshLayout layout = Layout(4);
    std::vector<double> values;
    // A first flag of 1 counts as 0: A, B and C make the first triangle.
    const GBuffer leading = Pack(layout, {{1, 0, 0, kRed}, {1, 90, 0, kGreen}, {2, 0, 90, kBlue}});
    EXPECT_EQ(GOMeshScan::TriangleAt(layout, leading, 30, 30, false, values), GOMeshScan::kInside);
    ExpectValues(values, {1.0 / 3, 1.0 / 3, 1.0 / 3}, 1e-4);

    // A last record cut after its x: no triangle (B, C, D) with D's y as 0.
    GBuffer cut =
        Pack(layout, {{0, 0, 90, kRed}, {0, 90, 90, kGreen}, {0, 90, 50, kBlue}, {1, 0, 0, kWhite}});
    cut.SetLength(cut.GetLength() - 5);
    EXPECT_EQ(GOMeshScan::TriangleAt(layout, cut, 60, 40, false, values), GOMeshScan::kMissed);
    EXPECT_EQ(GOMeshScan::TriangleAt(layout, cut, 80, 80, false, values), GOMeshScan::kInside);

    // A triangle on a vertical line is skipped, also as the nearest edge.
    const GBuffer flat = Pack(layout, {{0, 0, 0, kRed},
                                       {0, 10, 0, kRed},
                                       {0, 0, 10, kRed},
                                       {0, 60, 40, kGreen},
                                       {0, 60, 60, kBlue},
                                       {0, 60, 50, kWhite}});
    EXPECT_EQ(GOMeshScan::TriangleAt(layout, flat, 61, 45, true, values), GOMeshScan::kNearest);
    ExpectValues(values, kRed, 1e-9);
}

TEST(GOMeshScanTest, ThirtyTwoBitCoordinatesAreReadAtTheirBitPosition) {
    // A 2-bit flag puts every coordinate 2 bits into its byte; Decode maps
    // the raw 32-bit value to itself.
    for (const int32_t flagBits : {2, 4, 8}) {
        SCOPED_TRACE(flagBits);
        GOMeshLayout layout = Layout(4, 32, 16, flagBits);
        layout.decode = {0, 4294967295.0, 0, 4294967295.0, 0, 1, 0, 1, 0, 1};
        const GBuffer data = Pack(
            layout, {{0, 1000, 1000, kRed}, {0, 3000000000.0, 1000, kGreen}, {0, 1000, 3000000000.0, kBlue}});
        std::vector<double> values;
        EXPECT_EQ(GOMeshScan::TriangleAt(layout, data, 1e9, 1e9, false, values), GOMeshScan::kInside);
        ExpectValues(values, {1.0 / 3, 1.0 / 3, 1.0 / 3}, 1e-4);
        const double x = 4294967295.0 * 3000000000.0 / 4294967295.0;
        const double y = 4294967295.0 * 1000.0 / 4294967295.0;
        EXPECT_NE(GOMeshScan::TriangleAt(layout, data, x, y, true, values), GOMeshScan::kMissed);
        ExpectValues(values, kGreen, 0);
        EXPECT_EQ(GOMeshScan::TriangleAt(layout, data, 999, 999, false, values), GOMeshScan::kMissed);
    }
}

TEST(GOMeshScanTest, LatticeStripsShareTheirMiddleRow) {
    // Two vertices per row, three rows at y 0, 50 and 100: four triangles.
    GOMeshLayout layout = Layout(5);
    const GBuffer data = Pack(layout, {{0, 0, 0, kRed},
                                       {0, 100, 0, kRed},
                                       {0, 0, 50, kGreen},
                                       {0, 100, 50, kGreen},
                                       {0, 0, 100, kBlue},
                                       {0, 100, 100, kBlue}});
    struct Case {
        double x;
        double y;
        std::vector<double> want;
    };
    for (const Case& c : {Case{10, 25, {0.5, 0.5, 0}}, Case{90, 25, {0.5, 0.5, 0}},
                          Case{10, 75, {0, 0.5, 0.5}}, Case{90, 75, {0, 0.5, 0.5}}}) {
        std::vector<double> values;
        EXPECT_EQ(GOMeshScan::TriangleAt(layout, data, c.x, c.y, false, values), GOMeshScan::kInside);
        ExpectValues(values, c.want, 1e-2);
    }
    // A last row cut short: the strip ends at the last whole vertex, so the
    // lower left triangle of the second strip stays.
    GBuffer cut = data;
    cut.SetLength(cut.GetLength() - 2);
    std::vector<double> values;
    EXPECT_EQ(GOMeshScan::TriangleAt(layout, cut, 10, 60, false, values), GOMeshScan::kInside);
    EXPECT_EQ(GOMeshScan::TriangleAt(layout, cut, 90, 95, false, values), GOMeshScan::kMissed);
    // Three per row: one strip, (0, 0) (100, 50) (100, 0) first.
    layout.verticesPerRow = 3;
    EXPECT_EQ(GOMeshScan::TriangleAt(layout, data, 90, 10, false, values), GOMeshScan::kInside);
    EXPECT_EQ(GOMeshScan::TriangleAt(layout, data, 10, 25, false, values), GOMeshScan::kMissed);
}

TEST(GOMeshScanTest, PatchesInterpolateTheirCornerColours) {
    for (const int32_t type : {6, 7}) {
        SCOPED_TRACE(type);
        const GOMeshLayout layout = Layout(type);
        MeshBits bits;
        // c0 at p(0,0) = (0, 0), c1 at p(0,3) = (50, 0), c2 at p(3,3) = (50,
        // 50), c3 at p(3,0) = (0, 50).
        PutPatch(bits, layout, 0, RectanglePatch(0, 0, 50, 50, type == 7), {kRed, kGreen, kBlue, kWhite});
        // Beside it, sharing the edge from p(0,3) to p(3,3) (flag 1): its
        // c0 and c1 are the first's c1 and c2.
        // Row 0 of the new patch runs down the shared edge, x = 50.
        std::vector<std::pair<double, double>> next = RectanglePatch(0, 50, 50, 100, type == 7);
        for (auto& [x, y] : next) std::swap(x, y);
        next.erase(next.begin(), next.begin() + 4);
        PutPatch(bits, layout, 1, next, {kRed, kRed});
        const GBuffer data = Bytes(bits.bytes);
        struct Case {
            double x;
            double y;
            std::vector<double> want;
        };
        for (const Case& c : {Case{0.01, 0.01, kRed}, Case{49.9, 0.01, kGreen}, Case{49.9, 49.9, kBlue},
                              Case{0.01, 49.9, kWhite}, Case{25, 25, {0.5, 0.5, 0.5}}, Case{99.9, 0.01, kRed},
                              Case{75, 25, {0.5, 0.25, 0.25}}}) {
            SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
            std::vector<double> values;
            EXPECT_EQ(GOMeshScan::PatchAt(layout, data, c.x, c.y, values), GOMeshScan::kInside);
            ExpectValues(values, c.want, 0.01);
        }
        std::vector<double> values;
        EXPECT_EQ(GOMeshScan::PatchAt(layout, data, 101, 10, values), GOMeshScan::kMissed);

        // The second patch cut by a byte is not read.
        GBuffer cut = data;
        cut.SetLength(cut.GetLength() - 1);
        EXPECT_EQ(GOMeshScan::PatchAt(layout, cut, 75, 25, values), GOMeshScan::kMissed);
        EXPECT_EQ(GOMeshScan::PatchAt(layout, cut, 25, 25, values), GOMeshScan::kInside);
    }
}

TEST(GOMeshScanTest, FirstPatchReadsWholeWhateverItsFlag) {
    for (const int32_t type : {6, 7}) {
        SCOPED_TRACE(type);
        const GOMeshLayout layout = Layout(type);
        MeshBits bits;
        PutPatch(bits, layout, 2, RectanglePatch(0, 0, 50, 50, type == 7), {kRed, kGreen, kBlue, kWhite});
        std::vector<double> values;
        EXPECT_EQ(GOMeshScan::PatchAt(layout, Bytes(bits.bytes), 49.9, 49.9, values), GOMeshScan::kInside);
        ExpectValues(values, kBlue, 0.01);
    }
}

TEST(GOMeshScanTest, CoonsInteriorIsTheSurfaceAtTheThirds) {
    GOMeshScan::Grid grid{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            grid.x[i][j] = 30.0 * j + i * i;
            grid.y[i][j] = 30.0 * i - j * j;
        }
    }
    GOMeshScan::Grid coons = grid;
    GOMeshScan::SetCoonsInterior(coons);
    EXPECT_DOUBLE_EQ(coons.x[1][2], GOMeshScan::CoonsX(grid, 1.0 / 3, 2.0 / 3));
    EXPECT_DOUBLE_EQ(coons.y[2][1], GOMeshScan::CoonsY(grid, 2.0 / 3, 1.0 / 3));
    // On the boundary the surface is the boundary curve.
    EXPECT_DOUBLE_EQ(GOMeshScan::CoonsX(grid, 0, 1), grid.x[0][3]);
    EXPECT_DOUBLE_EQ(GOMeshScan::CoonsY(grid, 1, 0), grid.y[3][0]);

    GOMeshScan::Grid shared{};
    GOMeshScan::CopySharedEdge(3, grid, shared);
    EXPECT_EQ(shared.x[0][0], grid.x[3][0]);
    EXPECT_EQ(shared.x[0][3], grid.x[0][0]);
    std::vector<double> colors = {0, 1, 2, 3};
    GOMeshScan::RotateCornerColors(3, colors, 1);
    EXPECT_EQ(colors[0], 3);
    EXPECT_EQ(colors[1], 0);
}

TEST(GOMeshScanTest, PatchSearchStopsAtItsDepthAndSkipsNonFinitePatches) {
    // Ten decades wider than 40 halvings reach down to 1/16: the search
    // stops at depth 40 on a single path.
    GOMeshScan::Grid grid{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            grid.x[i][j] = 1e30 * j / 3;
            grid.y[i][j] = 1e30 * i / 3;
        }
    }
    double u = 0;
    double v = 0;
    int64_t budget = 1000000;
    EXPECT_TRUE(GOMeshScan::FindParameters(grid, u, v, 1, 0.3e30, 0.7e30, 1.0 / 16, 0, budget));
    EXPECT_GT(budget, 1000000 - 4 * (GOMeshScan::kMaxDepth + 1));
    EXPECT_NEAR(u, 0.7, 1e-6);
    EXPECT_NEAR(v, 0.3, 1e-6);

    // A patch folded onto one curve holds the point at every u: the search
    // ends when its budget is spent.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            grid.x[i][j] = 1e6 * j / 3;
            grid.y[i][j] = 0;
        }
    }
    budget = GOMeshScan::kSearchBudget;
    GOMeshScan::FindParameters(grid, u = 0, v = 0, 1, 0.5e6 + 0.5, 0, 1.0 / 16, 0, budget);
    EXPECT_EQ(budget, 0);

    // Read with an infinite Decode, every x is not a number: the patch is
    // passed over at once.
    GOMeshLayout layout = Layout(6);
    MeshBits bits;
    PutPatch(bits, layout, 0, RectanglePatch(0, 0, 50, 50, false), {kRed, kRed, kRed, kRed});
    const double inf = std::numeric_limits<double>::infinity();
    layout.decode = {-inf, inf, 0, 100, 0, 1, 0, 1, 0, 1};
    std::vector<double> values;
    EXPECT_EQ(GOMeshScan::PatchAt(layout, Bytes(bits.bytes), 0, 0, values), GOMeshScan::kMissed);
}

}  // namespace
