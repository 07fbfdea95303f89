#include "pdf/content/GQuad.h"

#include <algorithm>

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
