#include "pdf/content/GOPathBase.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/core/GException.h"
#include "base/core/GNumericHelpers.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/content/GQuad.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"

namespace {

// Curves become this many straight pieces for the hit tests.
constexpr int32_t kCurvePieces = 16;

struct Polyline {
    std::vector<GPoint> points;
    bool closed = false;
};

GMatrix SpaceMatrix(const GMatrix& own, int32_t space) {
    switch (space) {
        case GOPathBase::kCTMSpace:
            return own.Then(GOTraversalContext::GetCTM());
        case GOPathBase::kPageSpace:
            return own.Then(GOTraversalContext::GetPageCTM());
        default:
            return own;
    }
}

GPoint Bezier(const GPoint& p0, const GPoint& p1, const GPoint& p2, const GPoint& p3, double t) {
    return {GBezierPoint(t, p0.x, p1.x, p2.x, p3.x), GBezierPoint(t, p0.y, p1.y, p2.y, p3.y)};
}

// Walks the records of a path mapped by m: line(from, to) for every
// straight piece, curve(p0, p1, p2, p3) for every curve, move(at) where a
// subpath starts and close() where one is closed.
template <class Visit>
void Walk(const GPathBuffer& source, const GMatrix& m, Visit&& visit) {
    GPathBuffer path = source;
    path.Transform(m);
    GPathIterator it(path);
    GPoint current, start;
    bool open = false;
    while (it.Next()) {
        switch (it.GetOp()) {
            case GPathBuffer::kMove:
                current = start = it.GetPoint();
                visit.Move(current);
                open = true;
                break;
            case GPathBuffer::kLine:
                if (!open) visit.Move(current);
                visit.Line(current, it.GetPoint());
                current = it.GetPoint();
                open = true;
                break;
            case GPathBuffer::kCurve:
            case GPathBuffer::kCurveV:
            case GPathBuffer::kCurveY: {
                GPoint c1, c2, end;
                if (it.GetOp() == GPathBuffer::kCurve) {
                    it.GetCurvePoints(c1, c2, end);
                } else if (it.GetOp() == GPathBuffer::kCurveV) {
                    it.GetTwoPoints(c2, end);
                    c1 = current;
                } else {
                    it.GetTwoPoints(c1, end);
                    c2 = end;
                }
                if (!open) visit.Move(current);
                visit.Curve(current, c1, c2, end);
                current = end;
                open = true;
                break;
            }
            case GPathBuffer::kClose:
                if (open) visit.Close(current, start);
                current = start;
                open = false;
                break;
            default:
                // A record the buffer does not know ends the geometry.
                return;
        }
    }
}

struct BoundsVisit {
    GRect& box;
    void Move(const GPoint& p) { box.AddPoint(p.x, p.y); }
    void Line(const GPoint&, const GPoint& to) { box.AddPoint(to.x, to.y); }
    void Curve(const GPoint& p0, const GPoint& p1, const GPoint& p2, const GPoint& p3) {
        double x0, y0, x1, y1;
        GBezierBounds(x0, y0, x1, y1, p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
        box.AddPoint(x0, y0);
        box.AddPoint(x1, y1);
    }
    void Close(const GPoint&, const GPoint&) {}
};

struct FlattenVisit {
    std::vector<Polyline>& lines;
    void Move(const GPoint& p) { lines.push_back({{p}, false}); }
    void Line(const GPoint&, const GPoint& to) { lines.back().points.push_back(to); }
    void Curve(const GPoint& p0, const GPoint& p1, const GPoint& p2, const GPoint& p3) {
        for (int32_t i = 1; i <= kCurvePieces; ++i)
            lines.back().points.push_back(Bezier(p0, p1, p2, p3, double(i) / kCurvePieces));
    }
    void Close(const GPoint&, const GPoint&) { lines.back().closed = true; }
};

double Cross(const GPoint& o, const GPoint& a, const GPoint& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool OnSegment(const GPoint& p, const GPoint& a, const GPoint& b) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

bool SegmentsMeet(const GPoint& a, const GPoint& b, const GPoint& c, const GPoint& d) {
    const double d1 = Cross(c, d, a);
    const double d2 = Cross(c, d, b);
    const double d3 = Cross(a, b, c);
    const double d4 = Cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    return (d1 == 0 && OnSegment(a, c, d)) || (d2 == 0 && OnSegment(b, c, d)) ||
           (d3 == 0 && OnSegment(c, a, b)) || (d4 == 0 && OnSegment(d, a, b));
}

double PointSegmentDistance(const GPoint& p, const GPoint& a, const GPoint& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double SegmentDistance(const GPoint& a, const GPoint& b, const GPoint& c, const GPoint& d) {
    if (SegmentsMeet(a, b, c, d)) return 0;
    return std::min({PointSegmentDistance(a, c, d), PointSegmentDistance(b, c, d),
                     PointSegmentDistance(c, a, b), PointSegmentDistance(d, a, b)});
}

// Winding number of the closed polylines about p.
int32_t Winding(const std::vector<Polyline>& lines, const GPoint& p) {
    int32_t winding = 0;
    for (const Polyline& line : lines) {
        const size_t n = line.points.size();
        for (size_t i = 0; i < n; ++i) {
            const GPoint& a = line.points[i];
            const GPoint& b = line.points[(i + 1) % n];
            if (a.y <= p.y) {
                if (b.y > p.y && Cross(a, b, p) > 0) ++winding;
            } else if (b.y <= p.y && Cross(a, b, p) < 0) {
                --winding;
            }
        }
    }
    return winding;
}

bool InQuad(const GQuad& quad, const GPoint& p) {
    std::vector<Polyline> outline = {
        {{quad.points[0], quad.points[1], quad.points[2], quad.points[3]}, true}};
    return Winding(outline, p) != 0;
}

// Each straight piece of the polylines, the closing ones of closed (or,
// for a fill, every) polyline included.
template <class F>
void ForEachSegment(const std::vector<Polyline>& lines, bool closeAll, F&& f) {
    for (const Polyline& line : lines) {
        const size_t n = line.points.size();
        for (size_t i = 0; i + 1 < n; ++i)
            if (f(line.points[i], line.points[i + 1])) return;
        if ((closeAll || line.closed) && n > 1)
            if (f(line.points[n - 1], line.points[0])) return;
    }
}

}  // namespace

GOSubPath::~GOSubPath() = default;

const GOObjectKindSet& GOSubPath::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOContentObject::GetKindSet() | GOObjectKindSet(GOObjectKind::kSubPath);
    return kinds;
}

GOObject* GOSubPath::Clone(GOCloneStrategy* strategy) { return new GOSubPath(*this, strategy); }

void GOSubPath::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->VisitSubPath(this); });
}

GOPathBase::GOPathBase(const GPathBuffer& path) {
    GArray<GPathBuffer> pieces;
    path.SplitSubpaths(pieces);
    for (const GPathBuffer& piece : pieces) AddSubPath(new GOSubPath(piece));
}

GOPathBase::GOPathBase(const GOPathBase& other) {
    for (const GOSubPath* subpath : other.subpaths) AddSubPath(new GOSubPath(subpath->GetPath()));
}

GOPathBase::GOPathBase(const GOPathBase& other, GOCloneStrategy* strategy) {
    for (GOSubPath* subpath : other.subpaths) AddSubPath(static_cast<GOSubPath*>(subpath->Clone(strategy)));
}

GOPathBase::~GOPathBase() {
    while (subpaths.GetCount() > 0) {
        GOSubPath* last = subpaths[subpaths.GetCount() - 1];
        subpaths.RemoveLast();
        delete last;
    }
}

void GOPathBase::AddSubPath(GOSubPath* subpath) {
    try {
        subpaths.Append(subpath);
    } catch (...) {
        delete subpath;
        throw;
    }
}

void GOPathBase::RemoveSubPath(int32_t index) {
    GOSubPath* subpath = subpaths[index];
    subpaths.RemoveAt(index);
    delete subpath;
}

void GOPathBase::SetSubPathParent(GOContent* content) {
    for (GOSubPath* subpath : subpaths) subpath->SetParent(content);
}

void GOPathBase::GetPathBounds(GRect& out, int32_t space) const {
    out = GRect();
    const GMatrix m = SpaceMatrix(GetPathMatrix(), space);
    BoundsVisit visit{out};
    for (const GOSubPath* subpath : subpaths) Walk(subpath->GetPath(), m, visit);
}

bool GOPathBase::HitTestPath(const GQuad& quad, int32_t rule, double width) const {
    const GMatrix m = GetPathMatrix();
    std::vector<Polyline> lines;
    FlattenVisit visit{lines};
    for (const GOSubPath* subpath : subpaths) Walk(subpath->GetPath(), m, visit);
    if (lines.empty()) return false;
    const GPoint* corners = quad.points;
    bool hit = false;
    if (rule == kEvenOdd || rule == kNonZero) {
        auto inside = [&](const GPoint& p) {
            const int32_t winding = Winding(lines, p);
            return rule == kEvenOdd ? (winding & 1) != 0 : winding != 0;
        };
        for (int i = 0; i < 4 && !hit; ++i) hit = inside(corners[i]);
        for (const Polyline& line : lines) {
            for (const GPoint& p : line.points) hit = hit || InQuad(quad, p);
        }
        ForEachSegment(lines, true, [&](const GPoint& a, const GPoint& b) {
            for (int i = 0; i < 4 && !hit; ++i) hit = SegmentsMeet(a, b, corners[i], corners[(i + 1) % 4]);
            return hit;
        });
        if (hit) return true;
    }
    if (width <= 0) return false;
    // The stroke's half width in the outer space, by the matrix's mean scale.
    const double half = width / 2 * std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    ForEachSegment(lines, false, [&](const GPoint& a, const GPoint& b) {
        hit = InQuad(quad, a) || InQuad(quad, b);
        for (int i = 0; i < 4 && !hit; ++i)
            hit = SegmentDistance(a, b, corners[i], corners[(i + 1) % 4]) <= half;
        return hit;
    });
    return hit;
}
