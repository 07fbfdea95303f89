#include "pdf/color/GOMeshScan.h"

#include <algorithm>
#include <cmath>

#include "base/core/GBuffer.h"
#include "base/core/GNumericHelpers.h"
#include "base/core/GPoint.h"
#include "base/io/GBitReader.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/objects/GAException.h"

namespace {

bool IsOneOf(int32_t value, std::initializer_list<int32_t> allowed) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// One field of bits bits mapped onto [low, high].
double ReadValue(GBitReader& reader, int32_t bits, double low, double high) {
    uint32_t raw = 0;
    reader.GetBits(bits, raw);
    const double top = bits >= 32 ? 4294967295.0 : static_cast<double>((uint32_t{1} << bits) - 1);
    return low + (high - low) * static_cast<double>(raw) / top;
}

int64_t RecordBytes(int64_t bits) { return (bits + 7) / 8; }

// Linear interpolation of n values at s from a (s = 0) to b (s = 1).
void Mix(const double* a, const double* b, double s, int32_t n, double* out) {
    for (int32_t k = 0; k < n; ++k) out[k] = a[k] + (b[k] - a[k]) * s;
}

// The three vertices of the triangle at hand, in slots 0 to 2.
struct Triangle {
    double x[3];
    double y[3];
    // n values per slot.
    std::vector<double> values;
    int32_t n;

    explicit Triangle(int32_t n) : x{}, y{}, values(static_cast<size_t>(3 * n)), n(n) {}
    double* Values(int32_t slot) { return values.data() + static_cast<ptrdiff_t>(slot) * n; }
    const double* Values(int32_t slot) const { return values.data() + static_cast<ptrdiff_t>(slot) * n; }

    bool IsDegenerate() const {
        const double cross = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        return !(cross != 0) || !std::isfinite(cross);
    }

    // The values at q, a point of the triangle (scratch: 2n doubles).
    void Interpolate(double qx, double qy, double* out, std::vector<double>& scratch) const {
        for (int32_t s = 0; s < 3; ++s) {
            if (x[s] == qx && y[s] == qy) {
                std::copy(Values(s), Values(s) + n, out);
                return;
            }
        }
        static constexpr int32_t kEdges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        for (const auto& edge : kEdges) {
            const int32_t p = edge[0];
            const int32_t q = edge[1];
            if (y[p] == qy && y[q] == qy && x[q] != x[p]) {
                Mix(Values(p), Values(q), (qx - x[p]) / (x[q] - x[p]), n, out);
                return;
            }
        }
        int32_t order[3] = {0, 1, 2};
        std::stable_sort(order, order + 3, [&](int32_t a, int32_t b) { return y[a] < y[b]; });
        const int32_t low = order[0];
        const int32_t middle = order[1];
        const int32_t high = order[2];
        scratch.resize(static_cast<size_t>(2 * n));
        double* longValues = scratch.data();
        double* shortValues = scratch.data() + n;
        auto along = [&](int32_t a, int32_t b, double* values) {
            const double span = y[b] - y[a];
            const double s = span != 0 ? (qy - y[a]) / span : 0;
            Mix(Values(a), Values(b), s, n, values);
            return x[a] + (x[b] - x[a]) * s;
        };
        const double longX = along(low, high, longValues);
        const double shortX = qy >= y[low] && qy <= y[middle] ? along(low, middle, shortValues)
                                                              : along(middle, high, shortValues);
        // The edges meet at q's row only at a vertex, which q then is.
        const double s = shortX != longX ? (qx - longX) / (shortX - longX) : 0;
        Mix(longValues, shortValues, s, n, out);
    }
};

// The triangle scan's answer so far.
struct TriangleSearch {
    double px;
    double py;
    bool extend;
    int32_t n;
    bool found = false;
    bool near = false;
    double nearest = 1e37;
    std::vector<double> inside;
    std::vector<double> fallback;
    std::vector<double> scratch;

    TriangleSearch(double px, double py, bool extend, int32_t n)
        : px(px),
          py(py),
          extend(extend),
          n(n),
          inside(static_cast<size_t>(n)),
          fallback(static_cast<size_t>(n)) {}

    void Consider(const Triangle& t) {
        if (t.IsDegenerate()) return;
        const GPoint corners[3] = {{t.x[0], t.y[0]}, {t.x[1], t.y[1]}, {t.x[2], t.y[2]}};
        if (GPointInPolygon(corners, 3, px, py)) {
            found = true;
            t.Interpolate(px, py, inside.data(), scratch);
            return;
        }
        if (!extend) return;
        double bestX = 0;
        double bestY = 0;
        double best = 0;
        for (int32_t e = 0; e < 3; ++e) {
            const int32_t a = e;
            const int32_t b = (e + 1) % 3;
            double nx = 0;
            double ny = 0;
            const double d =
                GOMeshScan::NearestPointOnSegment(px, py, t.x[a], t.y[a], t.x[b], t.y[b], nx, ny);
            if (e == 0 || d < best) {
                best = d;
                bestX = nx;
                bestY = ny;
            }
        }
        if (best < nearest) {
            nearest = best;
            near = true;
            t.Interpolate(bestX, bestY, fallback.data(), scratch);
        }
    }

    GOMeshScan::Result Answer(std::vector<double>& values) {
        if (found) {
            values = inside;
            return GOMeshScan::kInside;
        }
        if (extend && near) {
            values = fallback;
            return GOMeshScan::kNearest;
        }
        return GOMeshScan::kMissed;
    }
};

// Reads x, y and n values of a vertex.
void ReadVertex(GBitReader& reader, const GOMeshLayout& layout, double& x, double& y, double* values) {
    const std::vector<double>& d = layout.decode;
    x = ReadValue(reader, layout.bitsPerCoordinate, d[0], d[1]);
    y = ReadValue(reader, layout.bitsPerCoordinate, d[2], d[3]);
    for (int32_t k = 0; k < layout.values; ++k) {
        const size_t at = 4 + 2 * static_cast<size_t>(k);
        values[k] = ReadValue(reader, layout.bitsPerComponent, d[at], d[at + 1]);
    }
}

void ScanFreeForm(const GOMeshLayout& layout, const GBuffer& data, TriangleSearch& search) {
    const int32_t n = layout.values;
    const int64_t size = data.GetLength();
    const int64_t bytes = RecordBytes(layout.bitsPerFlag + 2 * int64_t{layout.bitsPerCoordinate} +
                                      int64_t{n} * layout.bitsPerComponent);
    GMemoryInStream stream(data);
    GBitReader reader(stream);
    Triangle triangle(n);
    int32_t a = 0;
    int32_t b = 1;
    int32_t last = 0;
    // Vertices of a new triangle read so far, 0 outside one.
    int32_t fresh = 0;
    bool first = true;
    for (int64_t at = 0; at < size && bytes <= size - at; at += bytes) {
        uint32_t flag = 0;
        reader.GetBits(layout.bitsPerFlag, flag);
        flag = first ? 0 : flag & 3;
        first = false;
        int32_t slot;
        if (fresh > 0) {
            slot = fresh;
        } else if (flag == 0) {
            slot = 0;
        } else if (flag == 1) {
            slot = a;
            a = b;
            b = last;
        } else {
            slot = b;
            b = last;
        }
        ReadVertex(reader, layout, triangle.x[slot], triangle.y[slot], triangle.Values(slot));
        reader.AlignToByte();
        if (fresh > 0 || flag == 0) {
            if (++fresh < 3) continue;
            fresh = 0;
            a = 0;
            b = 1;
        }
        last = slot;
        search.Consider(triangle);
    }
}

void ScanLattice(const GOMeshLayout& layout, const GBuffer& data, TriangleSearch& search) {
    const int32_t n = layout.values;
    const int64_t size = data.GetLength();
    const int64_t bytes =
        RecordBytes(2 * int64_t{layout.bitsPerCoordinate} + int64_t{n} * layout.bitsPerComponent);
    const size_t stride = 2 + static_cast<size_t>(n);
    GMemoryInStream stream(data);
    GBitReader reader(stream);
    int64_t at = 0;
    // A row as far as whole vertices go: x, y and the values of each. Rows
    // grow as they are read, so their size is bounded by the data.
    auto readRow = [&](std::vector<double>& row) {
        row.clear();
        int32_t count = 0;
        while (count < layout.verticesPerRow && bytes <= size - at) {
            row.resize(row.size() + stride);
            double* v = row.data() + row.size() - stride;
            ReadVertex(reader, layout, v[0], v[1], v + 2);
            reader.AlignToByte();
            at += bytes;
            ++count;
        }
        return count;
    };
    std::vector<double> upper;
    std::vector<double> lower;
    if (readRow(upper) < layout.verticesPerRow) return;
    Triangle triangle(n);
    for (;;) {
        const int32_t lowerCount = readRow(lower);
        if (lowerCount == 0) return;
        int32_t taken = 0;
        auto take = [&](const double* v) {
            const int32_t slot = taken % 3;
            triangle.x[slot] = v[0];
            triangle.y[slot] = v[1];
            std::copy(v + 2, v + 2 + n, triangle.Values(slot));
            if (++taken >= 3) search.Consider(triangle);
        };
        for (int32_t column = 0; column < layout.verticesPerRow; ++column) {
            take(upper.data() + stride * static_cast<size_t>(column));
            if (column >= lowerCount) return;
            take(lower.data() + stride * static_cast<size_t>(column));
        }
        if (lowerCount < layout.verticesPerRow) return;
        upper.swap(lower);
    }
}

// Grid positions in the order of the data; type 7 adds the last four.
constexpr int32_t kPatchOrder[16][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 2},
                                        {3, 1}, {3, 0}, {2, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 1}};

bool IsFinite(const GOMeshScan::Grid& grid) {
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
            if (!std::isfinite(grid.x[i][j]) || !std::isfinite(grid.y[i][j])) return false;
        }
    }
    return true;
}

// The larger v wins, on equal v the larger u.
void Prefer(double& u, double& v, double otherU, double otherV) {
    if (otherV > v || (otherV == v && otherU > u)) {
        u = otherU;
        v = otherV;
    }
}

}  // namespace

void GOMeshLayout::Validate() const {
    const bool patches = shadingType == 6 || shadingType == 7;
    if (!IsOneOf(bitsPerCoordinate, {1, 2, 4, 8, 12, 16, 24, 32}) ||
        !IsOneOf(bitsPerComponent, {1, 2, 4, 8, 12, 16}) || values < 1 ||
        decode.size() < 4 + 2 * static_cast<size_t>(values))
        throw GAExWrongObjectType();
    if (shadingType == 5 ? verticesPerRow < 2 : !IsOneOf(bitsPerFlag, {2, 4, 8})) throw GAExWrongObjectType();
    if (shadingType != 4 && shadingType != 5 && !patches) throw GAExWrongObjectType();
}

void GOMeshLayout::GetNaturalBounds(double box[4]) const {
    if (decode.size() < 4) {
        box[0] = box[1] = box[2] = box[3] = 0;
        return;
    }
    if (decode[0] == 0 && decode[1] == 0 && decode[2] == 0 && decode[3] == 0) {
        // The double below 1.6e-08.
        const double e = 1.5999999999999998e-08;
        box[0] = box[1] = -e;
        box[2] = box[3] = e;
        return;
    }
    box[0] = std::min(decode[0], decode[1]);
    box[1] = std::min(decode[2], decode[3]);
    box[2] = std::max(decode[0], decode[1]);
    box[3] = std::max(decode[2], decode[3]);
}

GOMeshScan::Result GOMeshScan::TriangleAt(const GOMeshLayout& layout, const GBuffer& data, double x, double y,
                                          bool extend, std::vector<double>& values) {
    layout.Validate();
    if (!std::isfinite(x) || !std::isfinite(y)) return kMissed;
    TriangleSearch search(x, y, extend, layout.values);
    if (layout.shadingType == 5) {
        ScanLattice(layout, data, search);
    } else {
        ScanFreeForm(layout, data, search);
    }
    return search.Answer(values);
}

GOMeshScan::Result GOMeshScan::PatchAt(const GOMeshLayout& layout, const GBuffer& data, double x, double y,
                                       std::vector<double>& values) {
    layout.Validate();
    if (!std::isfinite(x) || !std::isfinite(y)) return kMissed;
    const int32_t n = layout.values;
    const bool tensor = layout.shadingType == 7;
    const int64_t size = data.GetLength();
    const std::vector<double>& d = layout.decode;
    GMemoryInStream stream(data);
    GBitReader reader(stream);
    Grid grid{};
    std::vector<double> colors(static_cast<size_t>(4 * n));
    bool found = false;
    bool first = true;
    int64_t budget = kSearchBudget;
    int64_t at = 0;
    while (at < size) {
        uint32_t flag = 0;
        reader.GetBits(layout.bitsPerFlag, flag);
        flag = first ? 0 : flag & 3;
        const int32_t points = (tensor ? 16 : 12) - (flag != 0 ? 4 : 0);
        const int32_t corners = flag != 0 ? 2 : 4;
        const int64_t bytes =
            RecordBytes(layout.bitsPerFlag + points * 2 * int64_t{layout.bitsPerCoordinate} +
                        corners * int64_t{n} * layout.bitsPerComponent);
        if (bytes > size - at) break;
        first = false;
        if (flag != 0) {
            const Grid previous = grid;
            CopySharedEdge(static_cast<int32_t>(flag), previous, grid);
            RotateCornerColors(static_cast<int32_t>(flag), colors, n);
        }
        for (int32_t k = flag != 0 ? 4 : 0; k < (tensor ? 16 : 12); ++k) {
            const int32_t i = kPatchOrder[k][0];
            const int32_t j = kPatchOrder[k][1];
            grid.x[i][j] = ReadValue(reader, layout.bitsPerCoordinate, d[0], d[1]);
            grid.y[i][j] = ReadValue(reader, layout.bitsPerCoordinate, d[2], d[3]);
        }
        for (int32_t c = 4 - corners; c < 4; ++c) {
            for (int32_t k = 0; k < n; ++k) {
                const size_t pair = 4 + 2 * static_cast<size_t>(k);
                colors[static_cast<size_t>(c * n + k)] =
                    ReadValue(reader, layout.bitsPerComponent, d[pair], d[pair + 1]);
            }
        }
        reader.AlignToByte();
        at += bytes;
        if (!tensor) SetCoonsInterior(grid);
        if (!IsFinite(grid)) continue;
        double u = 0;
        double v = 0;
        budget += kPatchBudget;
        if (!FindParameters(grid, u, v, 1, x, y, 1.0 / 16, 0, budget)) continue;
        values.resize(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k) {
            const double c0 = colors[static_cast<size_t>(k)];
            const double c1 = colors[static_cast<size_t>(n + k)];
            const double c2 = colors[static_cast<size_t>(2 * n + k)];
            const double c3 = colors[static_cast<size_t>(3 * n + k)];
            values[static_cast<size_t>(k)] = ((1 - u) * c1 + u * c2) * v + ((1 - u) * c0 + u * c3) * (1 - v);
        }
        found = true;
    }
    return found ? kInside : kMissed;
}

void GOMeshScan::CopySharedEdge(int32_t flag, const Grid& previous, Grid& next) {
    static constexpr int32_t kEdges[3][4][2] = {
        {{0, 3}, {1, 3}, {2, 3}, {3, 3}},
        {{3, 3}, {3, 2}, {3, 1}, {3, 0}},
        {{3, 0}, {2, 0}, {1, 0}, {0, 0}},
    };
    if (flag < 1 || flag > 3) return;
    for (int32_t j = 0; j < 4; ++j) {
        const int32_t* from = kEdges[flag - 1][j];
        next.x[0][j] = previous.x[from[0]][from[1]];
        next.y[0][j] = previous.y[from[0]][from[1]];
    }
}

void GOMeshScan::RotateCornerColors(int32_t flag, std::vector<double>& colors, int32_t n) {
    if (flag < 1 || flag > 3) return;
    // Flag 1 takes over c1 and c2, flag 2 c2 and c3, flag 3 c3 and c0.
    const int32_t firstFrom = flag;
    const int32_t secondFrom = (flag + 1) % 4;
    std::vector<double> first(colors.begin() + firstFrom * n, colors.begin() + (firstFrom + 1) * n);
    std::vector<double> second(colors.begin() + secondFrom * n, colors.begin() + (secondFrom + 1) * n);
    std::copy(first.begin(), first.end(), colors.begin());
    std::copy(second.begin(), second.end(), colors.begin() + n);
}

namespace {

double Coons(const double (&p)[4][4], double u, double v) {
    const double r0 = GBezierPoint(v, p[0][0], p[0][1], p[0][2], p[0][3]);
    const double r3 = GBezierPoint(v, p[3][0], p[3][1], p[3][2], p[3][3]);
    const double c0 = GBezierPoint(u, p[0][0], p[1][0], p[2][0], p[3][0]);
    const double c3 = GBezierPoint(u, p[0][3], p[1][3], p[2][3], p[3][3]);
    const double corners =
        (1 - u) * (1 - v) * p[0][0] + (1 - u) * v * p[0][3] + u * (1 - v) * p[3][0] + u * v * p[3][3];
    return (1 - u) * r0 + u * r3 + (1 - v) * c0 + v * c3 - corners;
}

}  // namespace

double GOMeshScan::CoonsX(const Grid& grid, double u, double v) { return Coons(grid.x, u, v); }

double GOMeshScan::CoonsY(const Grid& grid, double u, double v) { return Coons(grid.y, u, v); }

void GOMeshScan::SetCoonsInterior(Grid& grid) {
    static constexpr int32_t kInner[4][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
    for (const auto& at : kInner) {
        const double u = at[0] / 3.0;
        const double v = at[1] / 3.0;
        const double x = CoonsX(grid, u, v);
        const double y = CoonsY(grid, u, v);
        grid.x[at[0]][at[1]] = x;
        grid.y[at[0]][at[1]] = y;
    }
}

void GOMeshScan::HalveCurve(const double in[4], double left[4], double right[4]) {
    const double p01 = (in[0] + in[1]) / 2;
    const double p12 = (in[1] + in[2]) / 2;
    const double p23 = (in[2] + in[3]) / 2;
    const double p012 = (p01 + p12) / 2;
    const double p123 = (p12 + p23) / 2;
    const double middle = (p012 + p123) / 2;
    left[0] = in[0];
    left[1] = p01;
    left[2] = p012;
    left[3] = middle;
    right[0] = middle;
    right[1] = p123;
    right[2] = p23;
    right[3] = in[3];
}

void GOMeshScan::SubdividePatch(const Grid& grid, Grid quarters[2][2]) {
    // The rows halved in v give 4 x 7 points; the columns of those halved in
    // u give 7 x 7, of which each quarter takes a corner block.
    double x7[7][7];
    double y7[7][7];
    auto halve = [](const double(&p)[4][4], double(&out)[7][7]) {
        double rows[4][7];
        for (int32_t i = 0; i < 4; ++i) {
            double left[4];
            double right[4];
            HalveCurve(p[i], left, right);
            for (int32_t j = 0; j < 4; ++j) rows[i][j] = left[j];
            for (int32_t j = 0; j < 4; ++j) rows[i][3 + j] = right[j];
        }
        for (int32_t j = 0; j < 7; ++j) {
            const double column[4] = {rows[0][j], rows[1][j], rows[2][j], rows[3][j]};
            double left[4];
            double right[4];
            HalveCurve(column, left, right);
            for (int32_t i = 0; i < 4; ++i) out[i][j] = left[i];
            for (int32_t i = 0; i < 4; ++i) out[3 + i][j] = right[i];
        }
    };
    halve(grid.x, x7);
    halve(grid.y, y7);
    for (int32_t a = 0; a < 2; ++a) {
        for (int32_t b = 0; b < 2; ++b) {
            for (int32_t i = 0; i < 4; ++i) {
                for (int32_t j = 0; j < 4; ++j) {
                    quarters[a][b].x[i][j] = x7[3 * a + i][3 * b + j];
                    quarters[a][b].y[i][j] = y7[3 * a + i][3 * b + j];
                }
            }
        }
    }
}

bool GOMeshScan::FindParameters(const Grid& grid, double& u, double& v, double size, double px, double py,
                                double tolerance, int32_t depth, int64_t& budget) {
    if (budget <= 0) return false;
    --budget;
    double minX = grid.x[0][0];
    double maxX = minX;
    double minY = grid.y[0][0];
    double maxY = minY;
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
            minX = std::min(minX, grid.x[i][j]);
            maxX = std::max(maxX, grid.x[i][j]);
            minY = std::min(minY, grid.y[i][j]);
            maxY = std::max(maxY, grid.y[i][j]);
        }
    }
    if (px < minX || px > maxX || py < minY || py > maxY) return false;
    if ((maxX - minX <= tolerance && maxY - minY <= tolerance) || depth >= kMaxDepth) return true;
    Grid quarters[2][2];
    SubdividePatch(grid, quarters);
    const double h = size / 2;
    auto search = [&](int32_t a, int32_t b, double& qu, double& qv) {
        qu = u + a * h;
        qv = v + b * h;
        return FindParameters(quarters[a][b], qu, qv, h, px, py, tolerance, depth + 1, budget);
    };
    double u1 = 0;
    double v1 = 0;
    double u2 = 0;
    double v2 = 0;
    if (search(1, 1, u1, v1)) {
        if (search(0, 1, u2, v2)) Prefer(u1, v1, u2, v2);
    } else if (search(0, 1, u1, v1)) {
    } else if (search(1, 0, u1, v1)) {
        if (search(0, 0, u2, v2)) Prefer(u1, v1, u2, v2);
    } else if (!search(0, 0, u1, v1)) {
        return false;
    }
    u = u1;
    v = v1;
    return true;
}

double GOMeshScan::NearestPointOnSegment(double px, double py, double ax, double ay, double bx, double by,
                                         double& nx, double& ny) {
    const double dx = bx - ax;
    const double dy = by - ay;
    const double length = dx * dx + dy * dy;
    double t = length > 0 ? ((px - ax) * dx + (py - ay) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    if (!std::isfinite(t)) t = 0;
    nx = ax + t * dx;
    ny = ay + t * dy;
    const double ex = px - nx;
    const double ey = py - ny;
    return ex * ex + ey * ey;
}
