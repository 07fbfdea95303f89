#include "pdf/content/GOHitTestPath.h"

#include <algorithm>
#include <cmath>

#include "base/core/GMatrix.h"
#include "base/core/GNumericHelpers.h"
#include "base/core/GPathBuffer.h"
#include "pdf/content/GOHitTestPolygons.h"
#include "pdf/content/GOHitTestStroke.h"
#include "pdf/content/GOLineState.h"
#include "pdf/content/GOPath.h"
#include "pdf/content/GOSubPath.h"
#include "pdf/content/GQuad.h"
#include "pdf/processing/GOInvertMatrix.h"

namespace {

bool Inside(const GRect& area, const GPoint& p) {
    return area.x0 <= p.x && p.x <= area.x1 && area.y0 <= p.y && p.y <= area.y1;
}

bool SamePoint(const GPoint& a, const GPoint& b) { return GAlmostEqual(false, a.x, a.y, b.x, b.y); }

GOHitEdge Line(const GPoint& from, const GPoint& to, uint8_t kind, int32_t source) {
    GOHitEdge edge;
    edge.start = from;
    edge.end = to;
    edge.kind = kind;
    edge.source = source;
    return edge;
}

// The curve of the record at the iterator, from current.
GOHitEdge Curve(const GPathIterator& it, const GPoint& current, int32_t source) {
    GOHitEdge edge;
    edge.kind = GOHitEdge::kCurveOutside;
    edge.source = source;
    edge.start = current;
    if (it.GetOp() == GPathBuffer::kCurve) {
        it.GetCurvePoints(edge.c1, edge.c2, edge.end);
    } else if (it.GetOp() == GPathBuffer::kCurveV) {
        it.GetTwoPoints(edge.c2, edge.end);
        edge.c1 = current;
    } else {
        it.GetTwoPoints(edge.c1, edge.end);
        edge.c2 = edge.end;
    }
    return edge;
}

// The subpath's polygon against the test area; false when nothing of it
// is near the area. segment numbers the path's segments across subpaths.
bool AddSubPath(const GOSubPath& subpath, const GRect& area, double tolerance, int32_t& segment,
                GOHitPolygon& polygon) {
    bool found = false;
    bool justMoved = false;
    GRect box;
    GPoint current;
    GPathIterator it(subpath.GetRecords());
    while (it.Next()) {
        const uint8_t op = it.GetOp();
        switch (op) {
            case GPathBuffer::kMove:
                current = it.GetPoint();
                GOHitAddPoint(box, current);
                justMoved = true;
                continue;
            case GPathBuffer::kRect: {
                const GPoint o = it.GetPoint();
                const GPoint s = it.GetRectSize();
                const GRect rect{std::min(o.x, o.x + s.x), std::min(o.y, o.y + s.y), std::max(o.x, o.x + s.x),
                                 std::max(o.y, o.y + s.y)};
                GOHitUnite(box, rect);
                const bool meets = GOHitBoxesMeet(rect, area);
                found = found || meets;
                const uint8_t kind = meets ? GOHitEdge::kLine : GOHitEdge::kLineOutside;
                const GPoint corners[4] = {o, {o.x + s.x, o.y}, {o.x + s.x, o.y + s.y}, {o.x, o.y + s.y}};
                for (int i = 0; i < 3; ++i) {
                    GOHitEdge edge = Line(corners[i], corners[i + 1], kind, segment + i + 1);
                    edge.closed = 1;
                    polygon.Append(edge);
                }
                segment += 3;
                current = o;
                break;
            }
            case GPathBuffer::kLine: {
                ++segment;
                const GPoint p = it.GetPoint();
                if (SamePoint(p, current)) {
                    if (Inside(area, p)) {
                        polygon.Append(Line(current, p, GOHitEdge::kLine, segment));
                        found = true;
                    }
                    current = p;
                    // A zero-length line keeps the pen where it was moved to.
                    continue;
                }
                GOHitAddPoint(box, p);
                GRect lineBox;
                GOHitAddPoint(lineBox, current);
                GOHitAddPoint(lineBox, p);
                const bool meets = GOHitBoxesMeet(lineBox, area);
                found = found || meets;
                polygon.Append(Line(current, p, meets ? GOHitEdge::kLine : GOHitEdge::kLineOutside, segment));
                current = p;
                break;
            }
            case GPathBuffer::kCurve:
            case GPathBuffer::kCurveV:
            case GPathBuffer::kCurveY: {
                ++segment;
                const GOHitEdge curve = Curve(it, current, segment);
                GOAddHitCurve(tolerance, polygon, box, found, curve, area);
                current = curve.end;
                break;
            }
            case GPathBuffer::kClose:
                if (justMoved && Inside(area, current)) {
                    polygon.Append(Line(current, current, GOHitEdge::kLine, segment));
                    found = true;
                }
                if (!polygon.IsEmpty()) polygon[0].closed = 1;
                break;
            default:
                break;
        }
        justMoved = false;
    }
    return found || GOHitBoxesMeet(box, area);
}

}  // namespace

void GOAddHitCurve(double tolerance, GOHitPolygon& polygon, GRect& subpathBox, bool& found,
                   const GOHitEdge& curve, const GRect& area) {
    GRect box;
    for (const GPoint& p : {curve.start, curve.c1, curve.c2, curve.end}) GOHitAddPoint(box, p);
    GOHitUnite(subpathBox, box);
    if (GOHitBoxesMeet(box, area)) {
        const int32_t n = GOCubicSegmentCount(curve.start, curve.c1, curve.c2, curve.end, tolerance);
        GOFlattenCubic(polygon, curve.start, curve.c1, curve.c2, curve.end, n, curve.source);
        found = true;
        return;
    }
    GOHitEdge whole = curve;
    whole.kind = GOHitEdge::kCurveOutside;
    polygon.Append(whole);
}

void GOSubPathToHitPolygon(const GOSubPath& subpath, GOHitPolygon& out) {
    bool onlyPoints = false;
    GPoint current;
    GPathIterator it(subpath.GetRecords());
    while (it.Next()) {
        switch (it.GetOp()) {
            case GPathBuffer::kMove:
                current = it.GetPoint();
                onlyPoints = true;
                break;
            case GPathBuffer::kRect: {
                const GPoint o = it.GetPoint();
                const GPoint s = it.GetRectSize();
                const GPoint corners[4] = {o, {o.x + s.x, o.y}, {o.x + s.x, o.y + s.y}, {o.x, o.y + s.y}};
                for (int i = 0; i < 3; ++i) {
                    GOHitEdge edge = Line(corners[i], corners[i + 1], GOHitEdge::kLine, -1);
                    edge.closed = 1;
                    out.Append(edge);
                }
                current = o;
                onlyPoints = false;
                break;
            }
            case GPathBuffer::kLine: {
                const GPoint p = it.GetPoint();
                if (!SamePoint(p, current)) onlyPoints = false;
                out.Append(Line(current, p, GOHitEdge::kLine, -1));
                current = p;
                break;
            }
            case GPathBuffer::kCurve:
            case GPathBuffer::kCurveV:
            case GPathBuffer::kCurveY: {
                const GOHitEdge curve = Curve(it, current, -1);
                out.Append(curve);
                current = curve.end;
                onlyPoints = false;
                break;
            }
            case GPathBuffer::kClose:
                if (onlyPoints) out.Append(Line(current, current, GOHitEdge::kLine, -1));
                if (!out.IsEmpty()) out[0].closed = 1;
                break;
            default:
                break;
        }
    }
}

bool GOHitTestSubPaths(const GQuad& quad, const GOSubPath* const* subpaths, int32_t count, const GMatrix& m,
                       int32_t fillRule, const GOLineState* stroke, double tolerance) {
    if (fillRule == 0 && stroke == nullptr) return false;
    const double h = stroke != nullptr ? GOStrokeReach(*stroke) : 0;
    GRect area = quad.GetBounds().Transform(GOInvertMatrix(m));
    area = {area.x0 - h, area.y0 - h, area.x1 + h, area.y1 + h};
    GOHitPolygonList polygons;
    int32_t segment = 0;
    for (int32_t i = 0; i < count; ++i) {
        polygons.Append(GOHitPolygon());
        GOHitPolygon& polygon = polygons[polygons.GetCount() - 1];
        if (!AddSubPath(*subpaths[i], area, tolerance, segment, polygon)) polygons.RemoveLast();
    }
    if (polygons.IsEmpty()) return false;
    if (fillRule != 0 && GOHitTestPolygons(quad, m, fillRule == 1 ? kGOHitEvenOdd : kGOHitNonZero, polygons))
        return true;
    if (stroke != nullptr) return GOHitTestStroke(tolerance, quad, m, *stroke, polygons);
    return false;
}

bool GOHitTestPath(const GQuad& quad, const GOPath& path, double tolerance) {
    const GArray<GOSubPath*>& subpaths = path.GetSubPaths();
    return GOHitTestSubPaths(quad, subpaths.GetData(), subpaths.GetCount(), path.GetMatrix(),
                             path.GetFillRule(), path.IsStroked() ? &path.GetLineState() : nullptr,
                             tolerance);
}
