#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GPoint.h"
#include "base/core/GRect.h"

// The pieces the hit tests of paths are made of, all in the path's own
// coordinates. A polygon is one subpath, dash, stroke band, join, cap or
// dot; its records normally chain and it is closed from its last end back
// to its first start.

// One record of a hit-test polygon.
struct GOHitEdge {
    // A line kept for the tests; a line whose box misses the test area; a
    // whole cubic (start, c1, c2, end) whose control box misses it.
    enum Kind : uint8_t { kLine = 0, kLineOutside = 1, kCurveOutside = 2 };

    GPoint start;
    GPoint end;
    GPoint c1;
    GPoint c2;
    uint8_t kind = kLine;
    // Read on a polygon's first record: 1 when the polygon stands for a
    // closed figure.
    uint8_t closed = 0;
    // The path segment the record comes from; -1 for the tests' own pieces.
    int32_t source = -1;
};

using GOHitPolygon = GArray<GOHitEdge>;
using GOHitPolygonList = GArray<GOHitPolygon>;

// The most line pieces a curve is cut into, and the most dash pieces one
// stroke test makes before it tests the rest of the stroke as solid: the
// work of a test stays bounded whatever the coordinates and the pattern.
constexpr int32_t kGOMaxCurveSteps = 1024;
constexpr int64_t kGOMaxDashPieces = 100000;

// What the hit tests of the calling thread did since the last reset: the
// dash pieces of the latest stroke test and the largest piece count of one
// curve. Tests and fuzzing read it.
struct GOHitTestWork {
    int64_t dashPieces = 0;
    int32_t largestCurveSteps = 0;
};
GOHitTestWork& GOGetHitTestWork();

// Wang's bound on the line pieces of the cubic for the flattening
// tolerance: at least 2, at most kGOMaxCurveSteps.
int32_t GOCubicSegmentCount(const GPoint& p0, const GPoint& p1, const GPoint& p2, const GPoint& p3,
                            double tolerance);
// Appends n line records from p0 to p3 along the cubic.
void GOFlattenCubic(GOHitPolygon& polygon, const GPoint& p0, const GPoint& p1, const GPoint& p2,
                    const GPoint& p3, int32_t n, int32_t source);

// Rectangle rules of the hit tests: all four zero is empty; the origin
// alone is a tiny square about it.
void GOHitAddPointSlow(GRect& box, const GPoint& p);
inline void GOHitAddPoint(GRect& box, const GPoint& p) {
    // The empty box and the origin's mark are the only ones with x0 <= 0 <= x1
    // and y0 <= 0 <= y1 that need more than minima and maxima.
    if ((box.x0 == 0 || box.x0 == -GRect::kOriginEpsilon) &&
        (box.x1 == 0 || box.x1 == GRect::kOriginEpsilon)) {
        GOHitAddPointSlow(box, p);
        return;
    }
    box.x0 = p.x < box.x0 ? p.x : box.x0;
    box.y0 = p.y < box.y0 ? p.y : box.y0;
    box.x1 = p.x > box.x1 ? p.x : box.x1;
    box.y1 = p.y > box.y1 ? p.y : box.y1;
}
void GOHitUnite(GRect& box, const GRect& other);
// Touching counts.
inline bool GOHitBoxesMeet(const GRect& a, const GRect& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}
