#include "pdf/content/GOHitTestStroke.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/core/GMatrix.h"
#include "base/core/GNumericHelpers.h"
#include "pdf/content/GOHitTestPolygons.h"
#include "pdf/content/GOLineState.h"
#include "pdf/content/GQuad.h"
#include "pdf/processing/GOInvertMatrix.h"

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
// Quarter-circle control distance over the radius.
constexpr double kArc = 0.552284749831;
// What an "on" length of 0 becomes, so that caps still make dots.
constexpr double kLeastDash = 1e-6;
// How closely curves are measured for the pattern.
constexpr double kLengthTolerance = 1e-4;
// The largest coordinate of the lead-in piece of a closed dashed subpath.
constexpr double kLeadIn = 1e-5;
// Halvings of a lead-in before it is given up (beyond the double range).
constexpr int32_t kMaxHalvings = 2100;
// Depth of the curve-length subdivision: 1024 pieces.
constexpr int32_t kMaxLengthDepth = 10;

GPoint operator+(const GPoint& a, const GPoint& b) { return {a.x + b.x, a.y + b.y}; }
GPoint operator-(const GPoint& a, const GPoint& b) { return {a.x - b.x, a.y - b.y}; }
GPoint operator*(const GPoint& a, double s) { return {a.x * s, a.y * s}; }
// Overflow gives infinity, which the callers treat as no length.
double Length(const GPoint& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

bool AlmostSame(const GPoint& a, const GPoint& b) { return GAlmostEqual(false, a.x, a.y, b.x, b.y); }

GOHitEdge Piece(const GPoint& from, const GPoint& to, int32_t source = -1) {
    GOHitEdge edge;
    edge.start = from;
    edge.end = to;
    edge.source = source;
    return edge;
}

GOHitPolygon& NewPolygon(GOHitPolygonList& list) {
    list.Append(GOHitPolygon());
    return list[list.GetCount() - 1];
}

// A polygon through the points.
void AddPolygon(GOHitPolygonList& list, std::initializer_list<GPoint> points) {
    GOHitPolygon& polygon = NewPolygon(list);
    const GPoint* p = points.begin();
    for (size_t i = 0; i + 1 < points.size(); ++i) polygon.Append(Piece(p[i], p[i + 1]));
}

// A piece whose control polygon exceeds its chord by at most the
// tolerance counts the mean of the two (Gravesen's estimate, whose error
// falls sixteenfold with each split where the polygon's falls fourfold),
// so the tolerance need not shrink with the pieces.
double LengthAt(const GPoint (&c)[4], double tolerance, int32_t depth) {
    const double polygon = Length(c[1] - c[0]) + Length(c[2] - c[1]) + Length(c[3] - c[2]);
    const double chord = Length(c[3] - c[0]);
    if (!(polygon - chord > tolerance) || depth >= kMaxLengthDepth) return (polygon + chord) / 2;
    GPoint left[4], right[4];
    GOSplitCubic(c, left, right);
    return LengthAt(left, tolerance, depth + 1) + LengthAt(right, tolerance, depth + 1);
}

// The dash pattern as the test reads it: empty for a solid line.
struct Pattern {
    std::vector<double> elements;
    // The length after which the pattern's state repeats.
    double cycle = 0;
    double phase = 0;

    Pattern(const GArray<double>& array, double dashPhase) {
        bool allZero = true;
        for (double v : array) {
            if (!(v >= 0) || !std::isfinite(v)) return;
            allZero = allZero && v == 0;
        }
        if (allZero) return;
        elements.assign(array.begin(), array.end());
        while (elements.size() >= 2 && elements[elements.size() - 1] == 0 &&
               elements[elements.size() - 2] == 0)
            elements.resize(elements.size() - 2);
        double sum = 0;
        for (size_t i = 0; i < elements.size(); ++i) {
            if (i % 2 == 0 && elements[i] == 0) elements[i] = kLeastDash;
            sum += elements[i];
        }
        cycle = elements.size() % 2 == 1 ? 2 * sum : sum;
        if (!std::isfinite(cycle) || cycle <= 0) {
            elements.clear();
            return;
        }
        phase = std::isfinite(dashPhase) ? std::fmod(dashPhase, cycle) : 0;
        if (phase < 0) phase += cycle;
    }
    bool IsSolid() const { return elements.empty(); }
    size_t Count() const { return elements.size(); }
};

// Cuts the path polygons into dashes.
class Dasher {
public:
    Dasher(const Pattern& pattern, const GRect& area) : pattern(pattern), area(area) {}

    void Run(GOHitPolygonList& paths, GOHitPolygonList& dashes) {
        for (GOHitPolygon& polygon : paths) {
            if (polygon.IsEmpty()) continue;
            if (capped) {
                dashes.Append(polygon);
                continue;
            }
            Subpath(polygon, dashes);
        }
    }

private:
    // One step through the pattern; false once the steps are used up.
    bool Step() {
        e = (e + 1) % pattern.Count();
        left = pattern.elements[e];
        on = !on;
        GOHitTestWork& work = GOGetHitTestWork();
        if (++work.dashPieces >= kGOMaxDashPieces) capped = true;
        return !capped;
    }

    void Close(GOHitPolygonList& dashes) {
        if (!open) return;
        open = false;
        const int32_t last = dashes.GetCount() - 1;
        GRect box;
        for (const GOHitEdge& r : dashes[last]) {
            GOHitAddPoint(box, r.start);
            GOHitAddPoint(box, r.end);
        }
        if (GOHitBoxesMeet(box, area)) return;
        dashes.RemoveLast();
        if (last == first) first = -1;
    }

    void Open(GOHitPolygonList& dashes) {
        NewPolygon(dashes);
        open = true;
        if (first < 0 && !madeAny) first = dashes.GetCount() - 1;
        madeAny = true;
    }

    void Subpath(GOHitPolygon& polygon, GOHitPolygonList& dashes) {
        const bool closed = polygon[0].closed != 0;
        const GPoint start = polygon[0].start;
        const GPoint lastEnd = polygon[polygon.GetCount() - 1].end;
        if (closed && !(GAlmostEqual(false, lastEnd.x, start.x) && GAlmostEqual(false, lastEnd.y, start.y)))
            polygon.Append(Piece(lastEnd, start));
        e = 0;
        on = true;
        double p = pattern.phase;
        // The phase is below the cycle, so this takes at most two rounds.
        while (p > pattern.elements[e]) {
            p -= pattern.elements[e];
            e = (e + 1) % pattern.Count();
            on = !on;
        }
        left = pattern.elements[e] - p;
        const bool onAtStart = on;
        first = -1;
        madeAny = false;
        open = false;
        GPoint ps = start;
        GPoint prev = start;
        // Past the last record near the test area the pattern matters no more.
        int32_t count = polygon.GetCount();
        while (count > 0 && polygon[count - 1].kind != GOHitEdge::kLine) --count;
        for (int32_t i = 0; i < count; ++i) {
            const GOHitEdge& r = polygon[i];
            const GPoint P = r.end;
            if (r.kind == GOHitEdge::kLine) {
                if (on && !open) Open(dashes);
                const GPoint d = P - prev;
                const double len = Length(d);
                double rest = len;
                while (left < rest) {
                    rest -= left;
                    const GPoint B = P - d * (rest / len);
                    if (on) {
                        dashes[dashes.GetCount() - 1].Append(Piece(ps, B, r.source));
                        Close(dashes);
                    } else {
                        Open(dashes);
                    }
                    ps = B;
                    if (!Step()) {
                        Solid(polygon, i, ps, dashes);
                        return;
                    }
                }
                if (on) {
                    dashes[dashes.GetCount() - 1].Append(Piece(ps, P, r.source));
                    ps = P;
                }
                left -= rest;
            } else {
                double len = r.kind == GOHitEdge::kCurveOutside
                                 ? GOCubicLength({r.start, r.c1, r.c2, r.end}, kLengthTolerance)
                                 : Length(P - prev);
                if (!std::isfinite(len)) len = 0;
                if (len > left) {
                    len -= left;
                    if (!Step()) {
                        Solid(polygon, i + 1, P, dashes);
                        return;
                    }
                    // Whole cycles leave the pattern where it was.
                    if (len > pattern.cycle) len = std::fmod(len, pattern.cycle);
                    while (len > left) {
                        len -= left;
                        if (!Step()) {
                            Solid(polygon, i + 1, P, dashes);
                            return;
                        }
                    }
                }
                left -= len;
                ps = P;
            }
            prev = P;
        }
        if (on && open && !dashes[dashes.GetCount() - 1].IsEmpty()) Close(dashes);
        if (closed && onAtStart && first >= 0 && madeAny)
            LeadIn(polygon[polygon.GetCount() - 1], dashes[first]);
    }

    // A tiny piece along the closing segment in front of the first dash, so
    // that the start gets a join and not only a cap.
    static void LeadIn(const GOHitEdge& last, GOHitPolygon& dash) {
        GPoint r = last.start - last.end;
        if (!std::isfinite(r.x) || !std::isfinite(r.y)) return;
        for (int32_t i = 0; i < kMaxHalvings && (std::fabs(r.x) > kLeadIn || std::fabs(r.y) > kLeadIn); ++i)
            r = r * 0.5;
        if (r.x == 0 && r.y == 0) return;
        dash.InsertAt(0, Piece(last.end + r, last.end, last.source));
    }

    // The rest of the polygon from record index on, from the point from,
    // undashed; what lies outside the test area breaks it.
    void Solid(const GOHitPolygon& polygon, int32_t index, const GPoint& from, GOHitPolygonList& dashes) {
        Close(dashes);
        GPoint ps = from;
        bool piece = false;
        for (int32_t i = index; i < polygon.GetCount(); ++i) {
            const GOHitEdge& r = polygon[i];
            if (r.kind != GOHitEdge::kLine) {
                piece = false;
                ps = r.end;
                continue;
            }
            if (!piece) NewPolygon(dashes);
            piece = true;
            dashes[dashes.GetCount() - 1].Append(Piece(ps, r.end, r.source));
            ps = r.end;
        }
    }

    const Pattern& pattern;
    const GRect& area;
    size_t e = 0;
    double left = 0;
    bool on = true;
    bool open = false;
    bool capped = false;
    bool madeAny = false;
    int32_t first = -1;
};

// Outlines the stroke piece by piece (bands, caps, joins, dots) and tests
// each piece as it is made: a point is in the stroke when it is in one of
// them, so no more than one piece is ever held, and the first hit ends the
// work.
class Outliner {
public:
    Outliner(const GOLineState& line, double h, double tolerance, const GQuad& quad, const GMatrix& m)
        : cap(line.GetLineCap()),
          join(line.GetLineJoin()),
          miterLimit(line.GetMiterLimit()),
          h(h),
          tolerance(tolerance),
          quad(quad),
          m(m) {
        if (cap == 1 || join == 1) MakeDot();
        capReach = h * (cap == 2 ? kSqrt2 : 1.0);
        joinReach = h * (join == 0 ? std::max(1.0, miterLimit) : 1.0);
        const GMatrix inverse = GOInvertMatrix(m);
        for (const GPoint& p : quad.points) GOHitAddPoint(reach, inverse.Apply(p));
    }

    bool IsHit() const { return hit; }

    // Whether the square of half side r about p meets the quad's box: a
    // piece that lies in it and misses the box is never built.
    bool Near(const GPoint& p, double r) const {
        return GOHitBoxesMeet({p.x - r, p.y - r, p.x + r, p.y + r}, reach);
    }

    void Add(const GOHitPolygon& source) {
        if (hit) return;
        std::vector<GOHitEdge> r(source.begin(), source.end());
        const GPoint s0 = r[0].start;
        if (std::all_of(r.begin(), r.end(), [&](const GOHitEdge& x) { return x.end == s0; })) {
            if (cap == 1 && Near(s0, h)) {
                AddDotTo(NewPolygon(outline), s0);
                Flush();
            }
            return;
        }
        const bool closed = r[0].closed != 0;
        if (closed && !AlmostSame(r.back().end, s0)) r.push_back(Piece(r.back().end, s0));
        const size_t n = r.size();
        std::vector<GPoint> dirs(n), normals(n);
        for (size_t i = 0; i < n; ++i) {
            GPoint d = r[i].end - r[i].start;
            if (d.x == 0 && d.y == 0 && n >= 2) {
                if (i == 0) {
                    for (size_t j = 1; j < n; ++j)
                        if (!(r[j].start == r[j].end)) {
                            d = r[j].end - r[j].start;
                            break;
                        }
                } else if (i == n - 1) {
                    for (size_t j = n - 1; j-- > 0;)
                        if (!(r[j].start == r[j].end)) {
                            d = r[j].end - r[j].start;
                            break;
                        }
                }
            }
            const double len = Length(d);
            const double s = len > 0 ? h / len : 0;
            dirs[i] = d;
            normals[i] = {d.y * s, -d.x * s};
        }
        for (size_t i = 0; i < n && !hit; ++i) {
            // What lies outside the test area is never outlined.
            if (r[i].kind != GOHitEdge::kLine) continue;
            const GPoint S = r[i].start;
            const GPoint E = r[i].end;
            const GPoint& nrm = normals[i];
            GRect band;
            for (const GPoint& p : {S + nrm, S - nrm, E - nrm, E + nrm}) GOHitAddPoint(band, p);
            if (GOHitBoxesMeet(band, reach)) Emit({S + nrm, S - nrm, E - nrm, E + nrm});
            const double len = Length(dirs[i]);
            const double s = len > 0 ? h / len : 0;
            if (!closed) {
                if (i == 0 && Near(S, capReach))
                    GOAddStrokeCap(outline, S, S + nrm, S - nrm, cap, dirs[i], s, tolerance);
                if (i == n - 1 && Near(E, capReach))
                    GOAddStrokeCap(outline, E, E - nrm, E + nrm, cap, dirs[i] * -1.0, s, tolerance);
                Flush();
            }
            if (i >= 1)
                Join(r[i - 1], dirs[i - 1], normals[i - 1], r[i], dirs[i], nrm);
            else if (closed && n >= 2)
                Join(r[n - 1], S - r[n - 1].start, normals[n - 1], r[i], dirs[i], nrm);
        }
    }

private:
    void MakeDot() {
        const double k = kArc * h;
        const GPoint arcs[4][4] = {{{h, 0}, {h, k}, {k, h}, {0, h}},
                                   {{0, h}, {-k, h}, {-h, k}, {-h, 0}},
                                   {{-h, 0}, {-h, -k}, {-k, -h}, {0, -h}},
                                   {{0, -h}, {k, -h}, {h, -k}, {h, 0}}};
        const int32_t n = GOCubicSegmentCount(arcs[0][0], arcs[0][1], arcs[0][2], arcs[0][3], 1.0);
        for (const auto& a : arcs) GOFlattenCubic(dot, a[0], a[1], a[2], a[3], n, -1);
        if (!dot.IsEmpty()) dot[0].closed = 1;
    }

    // A polygon through the points, tested at once.
    void Emit(std::initializer_list<GPoint> points) {
        AddPolygon(outline, points);
        Flush();
    }

    void Flush() {
        if (!hit && MayMeet()) hit = GOHitTestPolygons(quad, m, kGOHitAnyPiece, outline);
        outline.SetSize(0);
    }

    // Whether a piece's box meets the quad's box in user space: a piece
    // that misses it can neither hold an edge in the quad, nor cross a
    // side, nor hold a corner.
    bool MayMeet() const {
        for (const GOHitPolygon& polygon : outline) {
            if (polygon.IsEmpty()) continue;
            GRect box;
            for (const GOHitEdge& r : polygon) {
                GOHitAddPoint(box, r.start);
                GOHitAddPoint(box, r.end);
            }
            if (GOHitBoxesMeet(box, reach)) return true;
        }
        return false;
    }

    void AddDotTo(GOHitPolygon& polygon, const GPoint& at) {
        for (GOHitEdge r : dot) {
            r.start = r.start + at;
            r.end = r.end + at;
            polygon.Append(r);
        }
    }

    void Join(const GOHitEdge& previous, const GPoint& dp, const GPoint& np, const GOHitEdge& current,
              const GPoint& d, const GPoint& nrm) {
        if (previous.kind != GOHitEdge::kLine) return;
        const GPoint J = current.start;
        if (!Near(J, joinReach)) return;
        const GPoint Pv = previous.start;
        const GPoint E = current.end;
        GPoint X, Y;
        if ((E.x - J.x) * (Pv.y - J.y) > (Pv.x - J.x) * (E.y - J.y)) {
            X = J + np;
            Y = J + nrm;
        } else {
            X = J - np;
            Y = J - nrm;
        }
        if (previous.source == current.source) {
            Emit({J, X, Y});
            return;
        }
        switch (join) {
            case 2:
                Emit({J, X, Y});
                return;
            case 1:
                RoundJoin(J, X, Y, dp, d);
                return;
            case 0:
                MiterJoin(J, X, Y, Pv, E, dp, d);
                return;
            default:
                return;
        }
    }

    void RoundJoin(const GPoint& J, const GPoint& X, const GPoint& Y, const GPoint& dp, const GPoint& d) {
        BuildRoundJoin(J, X, Y, dp, d);
        Flush();
    }

    void BuildRoundJoin(const GPoint& J, const GPoint& X, const GPoint& Y, const GPoint& dp,
                        const GPoint& d) {
        if (AlmostSame(X, J) || AlmostSame(Y, J) || AlmostSame(X, Y)) return;
        GOHitPolygon& polygon = NewPolygon(outline);
        if (GOAddRoundWedge(tolerance, J, X, Y, polygon, true)) return;
        if (GOAddRoundWedge(tolerance, J, Y, X, polygon, true)) return;
        GPoint m = ((X - J) + (Y - J)) * 0.5;
        double lm = Length(m);
        // Near a full turn back the two offsets all but cancel and their sum
        // points anywhere; the outer bisector is then the way the incoming
        // record ran, which the difference of the two unit directions gives
        // at any turn.
        const double ldp = Length(dp);
        const double ld = Length(d);
        if (lm < 1e-6 * Length(X - J) && ldp > 0 && ld > 0) {
            m = dp * (1 / ldp) - d * (1 / ld);
            lm = Length(m);
        }
        if (lm != 0) {
            const GPoint mid = J + m * (Length(X - J) / lm);
            if (GOAddRoundWedge(tolerance, J, X, mid, polygon, true)) {
                if (GOAddRoundWedge(tolerance, J, mid, Y, polygon, false)) return;
            } else if (GOAddRoundWedge(tolerance, J, Y, mid, polygon, true)) {
                if (GOAddRoundWedge(tolerance, J, mid, X, polygon, false)) return;
            }
        }
        AddDotTo(polygon, J);
    }

    void MiterJoin(const GPoint& J, const GPoint& X, const GPoint& Y, const GPoint& Pv, const GPoint& E,
                   const GPoint& dp, const GPoint& d) {
        if (!(miterLimit > 1)) {
            Emit({J, X, Y});
            return;
        }
        GPoint T;
        if (Pv.x == J.x) {
            T = {X.x, Y.y + (d.y / d.x) * (X.x - Y.x)};
        } else if (J.x == E.x) {
            T = {Y.x, X.y + (dp.y / dp.x) * (Y.x - X.x)};
        } else {
            const double mp = dp.y / dp.x;
            const double mc = d.y / d.x;
            T.x = (mp * X.x + (Y.y - X.y) - mc * Y.x) / (mp - mc);
            T.y = X.y + (T.x - X.x) * mp;
        }
        const GPoint tj = T - J;
        const double limit = miterLimit * h;
        if (limit * limit > tj.x * tj.x + tj.y * tj.y)
            Emit({J, X, T, Y});
        else
            Emit({J, X, Y});
    }

    int32_t cap;
    int32_t join;
    double miterLimit;
    double h;
    double tolerance;
    const GQuad& quad;
    const GMatrix& m;
    GOHitPolygonList outline;
    GOHitPolygon dot;
    // The quad's box in user space.
    GRect reach;
    // How far a cap and a join reach from their point.
    double capReach = 0;
    double joinReach = 0;
    bool hit = false;
};

}  // namespace

void GOSplitCubic(const GPoint (&c)[4], GPoint (&left)[4], GPoint (&right)[4]) {
    const GPoint p01 = (c[0] + c[1]) * 0.5;
    const GPoint p12 = (c[1] + c[2]) * 0.5;
    const GPoint p23 = (c[2] + c[3]) * 0.5;
    const GPoint p012 = (p01 + p12) * 0.5;
    const GPoint p123 = (p12 + p23) * 0.5;
    const GPoint mid = (p012 + p123) * 0.5;
    left[0] = c[0];
    left[1] = p01;
    left[2] = p012;
    left[3] = mid;
    right[0] = mid;
    right[1] = p123;
    right[2] = p23;
    right[3] = c[3];
}

double GOStrokeReach(const GOLineState& line) {
    double factor = 1;
    if (line.GetLineJoin() == 0) factor = std::max(factor, line.GetMiterLimit());
    if (line.GetLineCap() == 2) factor = std::max(factor, kSqrt2);
    return std::fabs(line.GetLineWidth()) * 0.5 * factor;
}

double GOCubicLength(const GPoint (&cubic)[4], double tolerance) { return LengthAt(cubic, tolerance, 0); }

bool GOAddRoundWedge(double tolerance, const GPoint& centre, const GPoint& start, const GPoint& end,
                     GOHitPolygon& polygon, bool withRadius) {
    GPoint c1, c2;
    if (!GArcToBezier(c1.x, c1.y, c2.x, c2.y, centre.x, centre.y, start.x, start.y, end.x, end.y))
        return false;
    if (withRadius) polygon.Append(Piece(centre, start));
    const int32_t n = GOCubicSegmentCount(start, c1, c2, end, tolerance);
    GOFlattenCubic(polygon, start, c1, c2, end, n, -1);
    return true;
}

void GOAddStrokeCap(GOHitPolygonList& outline, const GPoint& p, const GPoint& a, const GPoint& b, int32_t cap,
                    const GPoint& d, double s, double tolerance) {
    GOHitPolygon& polygon = NewPolygon(outline);
    const GPoint q = d * s;
    if (cap == 2) {
        for (const auto& [from, to] : {std::pair{a, a - q}, std::pair{a - q, b - q}, std::pair{b - q, b}}) {
            GOHitEdge edge = Piece(from, to);
            edge.closed = 1;
            polygon.Append(edge);
        }
    } else if (cap == 1) {
        const GPoint kq = q * kArc;
        const GPoint side{kq.y, -kq.x};
        const GPoint tip = p - q;
        const int32_t n = GOCubicSegmentCount(a, a - kq, tip + side, tip, tolerance);
        GOFlattenCubic(polygon, a, a - kq, tip + side, tip, n, -1);
        GOFlattenCubic(polygon, tip, tip - side, b - kq, b, n, -1);
        if (!polygon.IsEmpty()) polygon[0].closed = 1;
    }
}

bool GOHitTestStroke(double tolerance, const GQuad& quad, const GMatrix& m, const GOLineState& line,
                     GOHitPolygonList& paths) {
    GOGetHitTestWork().dashPieces = 0;
    const double h = std::fabs(line.GetLineWidth()) * 0.5;
    const GMatrix inverse = GOInvertMatrix(m);
    const bool roundCap = line.GetLineCap() == 1;
    if (!roundCap) {
        for (GOHitPolygon& polygon : paths) {
            for (int32_t i = polygon.GetCount(); i-- > 0;) {
                const GOHitEdge& r = polygon[i];
                if (r.kind != GOHitEdge::kCurveOutside && AlmostSame(r.start, r.end)) {
                    // The closed mark rides on the first record.
                    if (i == 0 && polygon.GetCount() > 1) polygon[1].closed = r.closed;
                    polygon.RemoveAt(i);
                }
            }
        }
    }
    const double reach = GOStrokeReach(line);
    GRect area = quad.GetBounds().Transform(inverse);
    area = {area.x0 - reach, area.y0 - reach, area.x1 + reach, area.y1 + reach};

    GOHitPolygonList dashed;
    GOHitPolygonList* pieces = &paths;
    const Pattern pattern(line.GetDashArray(), line.GetDashPhase());
    if (!line.GetDashArray().IsEmpty() && !pattern.IsSolid()) {
        Dasher(pattern, area).Run(paths, dashed);
        pieces = &dashed;
    }
    bool any = false;
    for (const GOHitPolygon& polygon : *pieces) any = any || !polygon.IsEmpty();
    if (!any) return false;

    Outliner outliner(line, h, tolerance, quad, m);
    for (const GOHitPolygon& polygon : *pieces)
        if (!polygon.IsEmpty()) outliner.Add(polygon);
    return outliner.IsHit();
}
