#include "pdf/content/GQuad.h"

#include <algorithm>

#include "pdf/processing/GOInvertMatrix.h"
#include "pdf/processing/GOTraversalContext.h"

GRect GQuad::GetBounds() const {
    GRect bounds{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const GPoint& p : points) {
        bounds.x0 = std::min(bounds.x0, p.x);
        bounds.y0 = std::min(bounds.y0, p.y);
        bounds.x1 = std::max(bounds.x1, p.x);
        bounds.y1 = std::max(bounds.y1, p.y);
    }
    return bounds;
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
