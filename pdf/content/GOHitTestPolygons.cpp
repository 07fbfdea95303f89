#include "pdf/content/GOHitTestPolygons.h"

#include <algorithm>

#include "base/core/GMatrix.h"
#include "pdf/content/GQuad.h"
#include "pdf/processing/GOInvertMatrix.h"

namespace {

double Cross(const GPoint& a, const GPoint& b) { return a.x * b.y - a.y * b.x; }

// Every corner of the box on the inner side of every side of the quad,
// whichever way round the quad runs.
bool QuadContainsBox(const GQuad& quad, double x0, double y0, double x1, double y1) {
    // A flat quad has sides that say nothing; its box still bounds what it holds.
    const GRect bounds = quad.GetBounds();
    if (x0 < bounds.x0 || y0 < bounds.y0 || x1 > bounds.x1 || y1 > bounds.y1) return false;
    const GPoint corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    int32_t sign = 0;
    for (int i = 0; i < 4; ++i) {
        const GPoint& a = quad.points[i];
        const GPoint& b = quad.points[(i + 1) % 4];
        const GPoint side{b.x - a.x, b.y - a.y};
        for (const GPoint& c : corners) {
            const double cross = Cross(side, {c.x - a.x, c.y - a.y});
            if (cross == 0) continue;
            const int32_t s = cross > 0 ? 1 : -1;
            if (sign == 0)
                sign = s;
            else if (s != sign)
                return false;
        }
    }
    return true;
}

}  // namespace

bool GOSegmentCrossesPolygon(double x0, double y0, double x1, double y1, const GOHitEdge* records,
                             int32_t count) {
    const GRect box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    for (int32_t i = 0; i < count; ++i) {
        const GOHitEdge& r = records[i];
        if (r.kind != GOHitEdge::kLine) continue;
        GRect edgeBox;
        GOHitAddPoint(edgeBox, r.start);
        GOHitAddPoint(edgeBox, r.end);
        if (!GOHitBoxesMeet(box, edgeBox)) continue;
        const double ex = r.end.x - r.start.x;
        const double ey = r.end.y - r.start.y;
        const double den = (x0 - x1) * ey - (y0 - y1) * ex;
        if (den == 0) return true;
        const double dx = r.start.x - x0;
        const double dy = r.start.y - y0;
        const double s = (y0 - y1) * dx - (x0 - x1) * dy;
        const double t = dy * ex - dx * ey;
        if (den > 0 ? (0 <= s && s <= den && 0 <= t && t <= den) : (den <= s && s <= 0 && den <= t && t <= 0))
            return true;
    }
    return false;
}

bool GOHitTestPolygons(const GQuad& quad, const GMatrix& m, int32_t mode, GOHitPolygonList& polygons) {
    // 1. An edge whose device box lies inside the quad.
    for (GOHitPolygon& polygon : polygons) {
        if (polygon.IsEmpty()) continue;
        GOHitEdge closing;
        closing.start = polygon[polygon.GetCount() - 1].end;
        closing.end = polygon[0].start;
        polygon.Append(closing);
        for (const GOHitEdge& r : polygon) {
            if (r.kind != GOHitEdge::kLine) continue;
            const GPoint a = m.Apply(r.start);
            const GPoint b = m.Apply(r.end);
            if (QuadContainsBox(quad, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                std::max(a.y, b.y)))
                return true;
        }
    }
    // 2. The quad in user space.
    const GMatrix inverse = GOInvertMatrix(m);
    GPoint q[4];
    for (int i = 0; i < 4; ++i) q[i] = inverse.Apply(quad.points[i]);
    // 3. A side of the quad crossing an edge.
    for (GOHitPolygon& polygon : polygons) {
        if (polygon.IsEmpty()) continue;
        for (int i = 0; i < 4; ++i) {
            const GPoint& a = q[i];
            const GPoint& b = q[(i + 1) % 4];
            if (GOSegmentCrossesPolygon(a.x, a.y, b.x, b.y, polygon.GetData(), polygon.GetCount()))
                return true;
        }
        polygon.RemoveLast();
    }
    // 4. The first corner inside.
    const double tx = q[0].x;
    const double ty = q[0].y;
    bool parity = false;
    int64_t winding = 0;
    for (const GOHitPolygon& polygon : polygons) {
        if (polygon.IsEmpty()) continue;
        bool own = false;
        GPoint p = polygon[polygon.GetCount() - 1].end;
        auto edge = [&](const GPoint& v) {
            if ((p.y >= ty) != (v.y >= ty)) {
                bool meets;
                if ((p.x >= tx) == (v.x >= tx))
                    meets = p.x >= tx;
                else
                    meets = v.x - (p.x - v.x) * (v.y - ty) / (p.y - v.y) >= tx;
                if (meets) {
                    own = !own;
                    winding += p.y < ty ? 1 : -1;
                }
            }
            p = v;
        };
        edge(polygon[0].start);
        for (const GOHitEdge& r : polygon) edge(r.end);
        if (mode != kGOHitNonZero && mode != kGOHitEvenOdd && own) return true;
        parity = parity != own;
    }
    if (mode == kGOHitNonZero) return winding != 0;
    if (mode == kGOHitEvenOdd) return parity;
    return false;
}
