#include "pdf/content/GOHitPolygon.h"

#include <algorithm>
#include <cmath>

GOHitTestWork& GOGetHitTestWork() {
    thread_local GOHitTestWork work;
    return work;
}

int32_t GOCubicSegmentCount(const GPoint& p0, const GPoint& p1, const GPoint& p2, const GPoint& p3,
                            double tolerance) {
    const double mx = std::max(std::fabs(p0.x - 2 * p1.x + p2.x), std::fabs(p1.x - 2 * p2.x + p3.x));
    const double my = std::max(std::fabs(p0.y - 2 * p1.y + p2.y), std::fabs(p1.y - 2 * p2.y + p3.y));
    const double n = std::floor(std::sqrt(0.75 * (mx + my) / tolerance)) + 1;
    // NaN compares false on both sides and ends as the least count.
    int32_t count = 2;
    if (n >= kGOMaxCurveSteps)
        count = kGOMaxCurveSteps;
    else if (n > 2)
        count = static_cast<int32_t>(n);
    GOHitTestWork& work = GOGetHitTestWork();
    work.largestCurveSteps = std::max(work.largestCurveSteps, count);
    return count;
}

void GOFlattenCubic(GOHitPolygon& polygon, const GPoint& p0, const GPoint& p1, const GPoint& p2,
                    const GPoint& p3, int32_t n, int32_t source) {
    // Power form, evaluated by Horner's rule.
    const GPoint k1{3 * (p1.x - p0.x), 3 * (p1.y - p0.y)};
    const GPoint k2{3 * p0.x - 6 * p1.x + 3 * p2.x, 3 * p0.y - 6 * p1.y + 3 * p2.y};
    const GPoint k3{3 * p1.x - p0.x - 3 * p2.x + p3.x, 3 * p1.y - p0.y - 3 * p2.y + p3.y};
    const double step = 1.0 / n;
    GOHitEdge edge;
    edge.source = source;
    edge.start = p0;
    double t = step;
    for (int32_t i = 1; i < n; ++i, t += step) {
        edge.end = {p0.x + t * (k1.x + t * (k2.x + t * k3.x)), p0.y + t * (k1.y + t * (k2.y + t * k3.y))};
        polygon.Append(edge);
        edge.start = edge.end;
    }
    edge.end = p3;
    polygon.Append(edge);
}

namespace {

// The square that marks a box holding the origin alone stands for that
// point once the box grows.
bool IsOriginMark(const GRect& box) {
    return box.x0 == -GRect::kOriginEpsilon && box.y0 == -GRect::kOriginEpsilon &&
           box.x1 == GRect::kOriginEpsilon && box.y1 == GRect::kOriginEpsilon;
}

}  // namespace

void GOHitAddPointSlow(GRect& box, const GPoint& p) {
    if (box.IsEmpty()) {
        box.AddPoint(p.x, p.y);
        return;
    }
    if (IsOriginMark(box)) {
        if (p.x == 0 && p.y == 0) return;
        box = {std::fmin(0.0, p.x), std::fmin(0.0, p.y), std::fmax(0.0, p.x), std::fmax(0.0, p.y)};
        return;
    }
    box.x0 = std::fmin(box.x0, p.x);
    box.y0 = std::fmin(box.y0, p.y);
    box.x1 = std::fmax(box.x1, p.x);
    box.y1 = std::fmax(box.y1, p.y);
}

void GOHitUnite(GRect& box, const GRect& other) {
    if (other.IsEmpty()) return;
    if (box.IsEmpty()) {
        box = other;
        return;
    }
    if (IsOriginMark(other)) {
        GOHitAddPoint(box, {0, 0});
        return;
    }
    if (IsOriginMark(box)) {
        box = other;
        GOHitAddPoint(box, {0, 0});
        return;
    }
    box.x0 = std::min(box.x0, other.x0);
    box.y0 = std::min(box.y0, other.y0);
    box.x1 = std::max(box.x1, other.x1);
    box.y1 = std::max(box.y1, other.y1);
}
