#pragma once

#include <cstdint>
#include <vector>

class GBuffer;

// How the records of a mesh shading's data (ShadingType 4 to 7) are packed:
// the entries of its stream dictionary and the number of values per vertex.
struct GOMeshLayout {
    int32_t shadingType = 4;
    int32_t bitsPerCoordinate = 0;
    int32_t bitsPerComponent = 0;
    // Types 4, 6 and 7.
    int32_t bitsPerFlag = 0;
    // Type 5.
    int32_t verticesPerRow = 0;
    // Per vertex or corner colour: 1 (the parameter t) with a Function, else
    // the colour space's components.
    int32_t values = 0;
    std::vector<double> decode;

    // GAExWrongObjectType unless BitsPerCoordinate is 1, 2, 4, 8, 12, 16, 24
    // or 32, BitsPerComponent 1, 2, 4, 8, 12 or 16, BitsPerFlag (types 4, 6
    // and 7) 2, 4 or 8, VerticesPerRow (type 5) at least 2, values at least
    // 1, and Decode holds a pair for x, y and every value.
    void Validate() const;
    // The rectangle the coordinates can express, x0, y0, x1, y1: from the
    // first two Decode pairs, a tiny box about the origin when both are 0.
    void GetNaturalBounds(double box[4]) const;
};

// The colour lookups of mesh data, each a scan from the first record that
// keeps only the vertices or the patch at hand. A record that does not fit
// whole in the data ends the scan; a first record's flag counts as 0.
// Values come out as the mesh holds them (the parameter t with a Function).
class GOMeshScan {
public:
    enum Result : int32_t {
        kMissed = 0,
        // values: the last triangle or patch in data order holding the point.
        kInside = 1,
        // values: at the point nearest to p of the triangles' edges.
        kNearest = 2,
    };

    // Types 4 (free-form) and 5 (lattice). With extend, a point that no
    // triangle holds takes the values at the nearest point of an edge.
    // Triangles with all three vertices on one line are skipped.
    static Result TriangleAt(const GOMeshLayout& layout, const GBuffer& data, double x, double y, bool extend,
                             std::vector<double>& values);
    // Types 6 and 7. Patches with a control point that is not finite are
    // skipped; the search of all patches together spends a bounded number
    // of steps per patch (kSearchBudget, kPatchBudget).
    static Result PatchAt(const GOMeshLayout& layout, const GBuffer& data, double x, double y,
                          std::vector<double>& values);

    // The control points of a patch, p(i, j): i the row, running with u;
    // j the column, running with v.
    struct Grid {
        double x[4][4];
        double y[4][4];
    };

    // Row 0 of next from the edge of previous that flag 1, 2 or 3 names.
    static void CopySharedEdge(int32_t flag, const Grid& previous, Grid& next);
    // The first two corner colours that flag 1, 2 or 3 takes over, of n
    // values each: colors holds c0 to c3.
    static void RotateCornerColors(int32_t flag, std::vector<double>& colors, int32_t n);
    // The Coons surface of the grid's boundary at (u, v).
    static double CoonsX(const Grid& grid, double u, double v);
    static double CoonsY(const Grid& grid, double u, double v);
    // The inner points of a Coons patch set to its surface at the thirds.
    static void SetCoonsInterior(Grid& grid);
    // The halves of a cubic Bezier curve at t = 1/2.
    static void HalveCurve(const double in[4], double left[4], double right[4]);
    // quarters[a][b]: u from a/2, v from b/2, half a side each.
    static void SubdividePatch(const Grid& grid, Grid quarters[2][2]);
    // Whether the patch, the sub-square of side size at (u, v), holds p
    // within the tolerance; u and v then name the corner found. Subdivision
    // stops at kMaxDepth, and after budget calls have been spent (the
    // remaining searches answer false).
    static bool FindParameters(const Grid& grid, double& u, double& v, double size, double px, double py,
                               double tolerance, int32_t depth, int64_t& budget);
    // The point of segment ab nearest to p, and its squared distance.
    static double NearestPointOnSegment(double px, double py, double ax, double ay, double bx, double by,
                                        double& nx, double& ny);

    static constexpr int32_t kMaxDepth = 40;
    // Calls of FindParameters a lookup may spend: kSearchBudget, and
    // kPatchBudget more with every patch read. A patch folded onto a curve
    // through p would otherwise have both halves searched at every level;
    // a sound one spends about four calls a level.
    static constexpr int64_t kSearchBudget = 4096;
    static constexpr int64_t kPatchBudget = 64;
};
