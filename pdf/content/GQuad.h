#pragma once

#include <cstdint>

#include "base/core/GPoint.h"
#include "base/core/GRect.h"

// A quadrilateral of four points, for hit tests; closed is 1 for a closed
// one.
struct GQuad {
    GQuad() = default;
    // (x0, y0), (x1, y0), (x1, y1), (x0, y1), closed.
    explicit GQuad(const GRect& rect)
        : closed(1), points{{rect.x0, rect.y0}, {rect.x1, rect.y0}, {rect.x1, rect.y1}, {rect.x0, rect.y1}} {}

    // The smallest rectangle holding the four points, taken in order by
    // GRect::AddPoint: four points at the origin give its tiny box, never
    // the empty rectangle.
    GRect GetBounds() const;
    // Every corner of rect lies inside the quad or on its edges, whichever
    // way the quad turns.
    bool ContainsRect(const GRect& rect) const;
    // Every corner of other lies strictly on the same side of each of this
    // quad's four edges, taken in order around it.
    bool Contains(const GQuad& other) const;
    // An edge of this quad crosses an edge of other (parallel and collinear
    // edges count as not crossing).
    bool IntersectsEdges(const GQuad& other) const;
    // Map the points back through the inverse of the traversal context's
    // CTM (user space) or of its page matrix (page space); a matrix without
    // an inverse leaves them as they are.
    void MapFromUserSpace();
    void MapFromPageSpace();

    int32_t closed = 0;
    GPoint points[4];
};
