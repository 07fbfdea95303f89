#include "pdf/content/GQuad.h"

#include "base/core/GNumericHelpers.h"
#include "pdf/processing/GOInvertMatrix.h"
#include "pdf/processing/GOTraversalContext.h"

GRect GQuad::GetBounds() const {
    GRect bounds;
    for (const GPoint& p : points) bounds.AddPoint(p.x, p.y);
    return bounds;
}

namespace {

// The sign of the cross product of edge a-b with a-p: 1 left, -1 right, 0 on
// the line.
int32_t SideOf(const GPoint& a, const GPoint& b, const GPoint& p) {
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

}  // namespace

bool GQuad::Contains(const GQuad& other) const {
    // The inner side of every edge is the side of the quad's turning.
    int32_t inner = 0;
    for (int32_t edge = 0; edge < 4; ++edge) {
        const GPoint& a = points[edge];
        const GPoint& b = points[(edge + 1) % 4];
        for (const GPoint& corner : other.points) {
            const int32_t side = SideOf(a, b, corner);
            if (side == 0) return false;
            if (inner == 0) inner = side;
            if (side != inner) return false;
        }
    }
    return true;
}

bool GQuad::ContainsRect(const GRect& rect) const {
    const GPoint corners[4] = {
        {rect.x0, rect.y0}, {rect.x1, rect.y0}, {rect.x1, rect.y1}, {rect.x0, rect.y1}};
    for (const GPoint& c : corners) {
        int32_t negative = 0;
        for (int32_t edge = 0; edge < 4; ++edge) {
            const GPoint& a = points[edge];
            const GPoint& b = points[(edge + 1) % 4];
            const double cross = (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x);
            negative += cross < 0;
        }
        if (negative != 0 && negative != 4) return false;
    }
    return true;
}

bool GQuad::IntersectsEdges(const GQuad& other) const {
    for (int32_t i = 0; i < 4; ++i) {
        const GPoint& p1 = points[i];
        const GPoint& p2 = points[(i + 1) % 4];
        for (int32_t j = 0; j < 4; ++j) {
            const GPoint& q1 = other.points[j];
            const GPoint& q2 = other.points[(j + 1) % 4];
            double x = 0;
            double y = 0;
            if (GSegmentIntersection(x, y, p1.x, p1.y, p2.x, p2.y, q1.x, q1.y, q2.x, q2.y) == 0) return true;
        }
    }
    return false;
}

namespace {

void MapBack(GPoint (&points)[4], const GMatrix& m) {
    if (!GOIsInvertible(m)) return;
    const GMatrix inverse = GOInvertMatrix(m);
    for (GPoint& p : points) p = inverse.Apply(p);
}

}  // namespace

void GQuad::MapFromUserSpace() { MapBack(points, GOTraversalContext::GetCTM()); }

void GQuad::MapFromPageSpace() { MapBack(points, GOTraversalContext::GetPageCTM()); }
