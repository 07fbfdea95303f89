/*
 * Compares doubles within a tolerance, finds real roots of polynomials up to degree four, answers
 * plane-geometry and cubic Bézier questions and does 128-bit arithmetic on 64-bit halves. The
 * functions are free and share no state; results go out through references or the return value.
 * The comparison overloads pack their arguments into arrays for one common routine. Each solver
 * from the quadratic up passes an equation with a zero leading coefficient down one degree, and
 * the quartic also uses the cubic and quadratic solvers as steps. The Bézier bounds rest on the
 * quadratic solver.
 */
#include "base/core/GNumericHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoThirdsPi = 2.0943951023931953;
constexpr double kFourThirdsPi = 4.1887902047863905;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;

bool AllClose(const double* a, const double* b, int n, double t) {
    for (int i = 0; i < n; ++i) {
        // Equal infinities have to pass here, because their difference is NaN and would fail the
        // test below.
        if (a[i] == b[i]) continue;
        if (!(std::fabs(a[i] - b[i]) <= t)) return false;
    }
    return true;
}

bool AllRelativelyClose(const double* a, const double* b, int n, double t) {
    for (int i = 0; i < n; ++i) {
        if (a[i] == b[i] && std::isinf(a[i])) continue;
        double ratio = std::fabs(a[i] - b[i]) / std::max(std::fabs(a[i]), std::fabs(b[i]));
        // A NaN ratio (both values 0) counts as too far apart.
        if (!(ratio <= t)) return false;
    }
    return true;
}

// The absolute test must hold for every pair, or else the relative one for every pair; the two are
// not mixed. At tolerance 1.6e-05, 1000000 and 1000001 differ by 1 and fail the first, but their
// ratio of about 1e-6 passes the second.
bool Compare(bool relative, const double* a, const double* b, int n, double t) {
    for (int i = 0; i < n; ++i) {
        if (std::isnan(a[i]) || std::isnan(b[i])) return false;
    }
    if (AllClose(a, b, n, t)) return true;
    return relative && AllRelativelyClose(a, b, n, t);
}

// The logarithm needs a positive argument, so the sign is put back afterwards: -8 gives 2, then
// -2. For 0 the logarithm is minus infinity and exp brings it back to 0.
double CubeRoot(double v) {
    double r = std::exp(std::log(std::fabs(v)) / 3);
    return v < 0 ? -r : r;
}

}  // namespace

bool GAlmostEqual(bool relative, double a, double b, double t) { return Compare(relative, &a, &b, 1, t); }

bool GAlmostEqual(bool relative, double a1, double a2, double b1, double b2, double t) {
    double a[] = {a1, a2};
    double b[] = {b1, b2};
    return Compare(relative, a, b, 2, t);
}

bool GAlmostEqual(bool relative, double a1, double a2, double a3, double b1, double b2, double b3, double t) {
    double a[] = {a1, a2, a3};
    double b[] = {b1, b2, b3};
    return Compare(relative, a, b, 3, t);
}

bool GAlmostEqual(bool relative, double a1, double a2, double a3, double a4, double b1, double b2, double b3,
                  double b4, double t) {
    double a[] = {a1, a2, a3, a4};
    double b[] = {b1, b2, b3, b4};
    return Compare(relative, a, b, 4, t);
}

int32_t GSolveLinear(double& r, double a, double b) {
    if (a == 0) return b == 0 ? -1 : 0;
    r = -b / a;
    return 1;
}

int32_t GSolveQuadratic(double& r1, double& r2, double a, double b, double c) {
    if (a == 0) {
        if (b == 0) return c == 0 ? -1 : 0;
        r1 = -c / b;
        return 1;
    }
    // Without a constant term x factors out, leaving 0 and -b / a.
    if (c == 0) {
        r1 = 0;
        r2 = -b / a;
        return 2;
    }
    double disc = b * b - 4 * a * c;
    if (disc < 0) return 0;
    // A double root is written twice and counted as 2, so a count of 2 does not mean two different
    // roots.
    if (disc == 0) {
        r1 = r2 = -b / (2 * a);
        return 2;
    }
    double root = std::sqrt(disc);
    r1 = (-b + root) / (2 * a);
    r2 = (-b - root) / (2 * a);
    return 2;
}

int32_t GSolveCubic(double& r1, double& r2, double& r3, double a, double b, double c, double d) {
    if (a == 0) return GSolveQuadratic(r1, r2, b, c, d);
    if (d == 0) {
        r1 = 0;
        return GSolveQuadratic(r2, r3, a, b, c) > 0 ? 3 : 1;
    }
    // Substituting x = y + s removes the square term and leaves y^3 + p*y + q = 0; the sign of h
    // then tells the cases apart. For x^3 - 6x^2 + 11x - 6, s is 2, p is -1, q is 0 and h is
    // -1/27, so the cosine branch gives 3, 1 and 2, in that order and not sorted.
    double s = -b / (3 * a);
    double p = c / a - b * b / (3 * a * a);
    double q = 2 * b * b * b / (27 * a * a * a) - b * c / (3 * a * a) + d / a;
    double h = q * q / 4 + p * p * p / 27;
    if (h < 0) {
        // A negative h implies a negative p, so both square roots have positive arguments. The
        // clamp keeps rounding from pushing k outside the domain of acos.
        double k = std::clamp(-(q / 2) * std::sqrt(-27 / (p * p * p)), -1.0, 1.0);
        double theta = std::acos(k);
        double m = 2 * std::sqrt(-p / 3);
        r1 = m * std::cos(theta / 3) + s;
        r2 = m * std::cos(theta / 3 + kTwoThirdsPi) + s;
        r3 = m * std::cos(theta / 3 + kFourThirdsPi) + s;
        return 3;
    }
    // Here at least two roots coincide. With p = -3 and q = 2, u is -1 and the roots before the
    // shift are -2, 1 and 1.
    if (h == 0) {
        double u = q == 0 ? 0 : CubeRoot(-q / 2);
        r1 = 2 * u + s;
        r2 = r3 = s - u;
        return 3;
    }
    double w = std::sqrt(q * q + 4 * p * p * p / 27);
    r1 = s + CubeRoot((w - q) / 2) + CubeRoot((-q - w) / 2);
    return 1;
}

int32_t GSolveQuartic(double& r1, double& r2, double& r3, double& r4, double a, double b, double c, double d,
                      double e) {
    if (a == 0) return GSolveCubic(r1, r2, r3, b, c, d, e);
    // Zero is a root, and the remaining cubic supplies the others after it.
    if (e == 0) {
        r1 = 0;
        int32_t n = GSolveCubic(r2, r3, r4, a, b, c, d);
        return n < 0 ? n : n + 1;
    }
    // As in the cubic, x = y + s removes the second-highest power, leaving y^4 + p*y^2 + q*y + r.
    double s = -b / (4 * a);
    double a2 = a * a;
    double p = c / a - 3 * b * b / (8 * a2);
    double q = d / a - b * c / (2 * a2) + b * b * b / (8 * a2 * a);
    double r = e / a - b * d / (4 * a2) + b * b * c / (16 * a2 * a) - 3 * b * b * b * b / (256 * a2 * a2);
    double roots[4];
    int32_t n = 0;
    if (q == 0) {
        double z[2];
        int32_t nz = 0;
        if (r == 0) {
            z[0] = 0;
            z[1] = -p;
            nz = 2;
        } else {
            double disc = p * p - 4 * r;
            if (disc >= 0) {
                z[0] = (-p + std::sqrt(disc)) / 2;
                z[1] = (-p - std::sqrt(disc)) / 2;
                nz = 2;
            }
        }
        // The z values are squares of y, so a negative one has no real root. With p = -5 and r = 4
        // they are 4 and 1, giving 2, -2, 1 and -1.
        for (int32_t i = 0; i < nz; ++i) {
            if (z[i] >= 0) {
                roots[n++] = std::sqrt(z[i]);
                roots[n++] = -std::sqrt(z[i]);
            }
        }
    } else {
        double z1 = 0;
        double z2 = 0;
        double z3 = 0;
        // The quartic is split into (y^2 + 2uy + m)(y^2 - 2uy + n), where z = u^2 solves this
        // cubic. Its roots multiply to q^2 / 64, so with q nonzero a positive one exists to take
        // the square root of and divide by. For p = -2, q = 16, r = -15, z is 1, m is -3 and n is
        // 5; only the first factor has real roots, 1 and -3.
        int32_t nz = GSolveCubic(z1, z2, z3, 1, p / 2, (p * p - 4 * r) / 16, -q * q / 64);
        double z = nz == 1 ? z1 : (z1 >= 0 ? z1 : (z2 >= 0 ? z2 : z3));
        double u = std::sqrt(z);
        double base = p / 2 + 2 * u * u;
        double y1 = 0;
        double y2 = 0;
        if (GSolveQuadratic(y1, y2, 1, 2 * u, base - q / (4 * u)) == 2) {
            roots[n++] = y1;
            roots[n++] = y2;
        }
        if (GSolveQuadratic(y1, y2, 1, -2 * u, base + q / (4 * u)) == 2) {
            roots[n++] = y1;
            roots[n++] = y2;
        }
    }
    double* out[] = {&r1, &r2, &r3, &r4};
    for (int32_t i = 0; i < n; ++i) *out[i] = roots[i] + s;
    return n;
}

int32_t GSegmentIntersection(double& x, double& y, double x1, double y1, double x2, double y2, double x3,
                             double y3, double x4, double y4) {
    double dx1 = x2 - x1;
    double dy1 = y2 - y1;
    double dx2 = x4 - x3;
    double dy2 = y4 - y3;
    double denom = dx1 * dy2 - dy1 * dx2;
    // Parallel directions leave x and y unwritten; the second cross product tells whether the
    // third point lies on the first line.
    if (denom == 0) {
        double cross = (x3 - x1) * dy1 - (y3 - y1) * dx1;
        return cross == 0 ? 3 : 2;
    }
    // ua and ub are positions along the two segments, 0 at the start and 1 at the end, so touching
    // at an end point still counts as meeting. (0,0)-(2,2) and (0,2)-(2,0) give 0.5 for both and
    // meet at (1,1).
    double ua = ((x3 - x1) * dy2 - (y3 - y1) * dx2) / denom;
    double ub = ((x3 - x1) * dy1 - (y3 - y1) * dx1) / denom;
    x = x1 + ua * dx1;
    y = y1 + ua * dy1;
    return (ua >= 0 && ua <= 1 && ub >= 0 && ub <= 1) ? 0 : 1;
}

// Counts the edges that cross a ray running right from the point, +1 upwards and -1 downwards. An
// end level with the ray counts as above it, so a vertex shared by two edges is not counted twice.
// Starting p at the last point closes the polygon.
bool GPointInPolygon(const GPoint* points, int32_t count, double x, double y) {
    if (count < 1) return false;
    int32_t winding = 0;
    const GPoint* p = &points[count - 1];
    for (int32_t i = 0; i < count; ++i) {
        const GPoint* q = &points[i];
        bool pUp = y <= p->y;
        bool qUp = y <= q->y;
        if (pUp != qUp) {
            bool counts;
            if ((p->x >= x) == (q->x >= x)) {
                counts = x <= p->x;
            } else {
                // The two ends lie on different sides of y, so the divisor cannot be zero.
                double crossing = p->x + (y - p->y) * (q->x - p->x) / (q->y - p->y);
                counts = x <= crossing;
            }
            if (counts) winding += pUp ? -1 : 1;
        }
        p = q;
    }
    return winding != 0;
}

namespace {

// One bit for each side of the rectangle the point lies beyond; 0 means inside or on an edge.
int OutCode(double x, double y, double left, double bottom, double right, double top) {
    int code = 0;
    if (x < left) {
        code |= 1;
    } else if (x > right) {
        code |= 2;
    }
    if (y < bottom) {
        code |= 4;
    } else if (y > top) {
        code |= 8;
    }
    return code;
}

// A shared bit puts both ends beyond the same side, which is a miss; an end with code 0 is a hit.
// Otherwise only a is moved. For the rectangle 0 to 2, (-1,1)-(3,1) has codes 1 and 2; a moves to
// (0,1), its code becomes 0 and the segment hits.
bool SegmentHitsRect(GPoint a, GPoint b, double left, double bottom, double right, double top) {
    int codeA = OutCode(a.x, a.y, left, bottom, right, top);
    int codeB = OutCode(b.x, b.y, left, bottom, right, top);
    for (int guard = 0; guard < 8; ++guard) {
        if (codeA & codeB) return false;
        if (codeB == 0 || codeA == 0) return true;
        // Move the start onto the edge its code names, in the order 1, 2, 8, 4.
        double x = a.x;
        double y = a.y;
        if (codeA & 1) {
            y = a.y + (b.y - a.y) * (left - a.x) / (b.x - a.x);
            x = left;
        } else if (codeA & 2) {
            y = a.y + (b.y - a.y) * (right - a.x) / (b.x - a.x);
            x = right;
        } else if (codeA & 8) {
            x = a.x + (b.x - a.x) * (top - a.y) / (b.y - a.y);
            y = top;
        } else {
            x = a.x + (b.x - a.x) * (bottom - a.y) / (b.y - a.y);
            y = bottom;
        }
        a = {x, y};
        codeA = OutCode(x, y, left, bottom, right, top);
    }
    return codeA == 0;
}

}  // namespace

// The last point is not joined to the first, and fewer than two points never hit.
bool GPolylineIntersectsRect(const GPoint* points, int32_t count, double left, double bottom, double right,
                             double top) {
    for (int32_t i = 0; i + 1 < count; ++i) {
        if (SegmentHitsRect(points[i], points[i + 1], left, bottom, right, top)) return true;
    }
    return false;
}

// Sums the cross products of neighbouring points; the absolute value makes the direction of travel
// irrelevant. A square of side 2 sums to 8 and gives 4.
double GPolygonArea(const GPoint* points, int32_t count) {
    if (count < 3) return 0;
    double sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        const GPoint& p = points[i];
        const GPoint& q = points[(i + 1) % count];
        sum += p.x * q.y - q.x * p.y;
    }
    return std::fabs(sum) / 2;
}

double GBezierPoint(double t, double k0, double k1, double k2, double k3) {
    double u = 1 - t;
    return u * u * u * k0 + 3 * u * u * t * k1 + 3 * u * t * t * k2 + t * t * t * k3;
}

void GBezierBounds(double& minX, double& minY, double& maxX, double& maxY, double x0, double y0, double x1,
                   double y1, double x2, double y2, double x3, double y3) {
    minX = std::min(x0, x3);
    maxX = std::max(x0, x3);
    minY = std::min(y0, y3);
    maxY = std::max(y0, y3);
    const double ks[2][4] = {{x0, x1, x2, x3}, {y0, y1, y2, y3}};
    for (int axis = 0; axis < 2; ++axis) {
        const double* k = ks[axis];
        // These are the coefficients of the derivative divided by 3, whose roots are the possible
        // extremes. Values 0, 1, 1, 0 give 0, -2 and 1, so t is 0.5 and the maximum 0.75. A
        // constant axis makes the solver answer -1, the loop is skipped and the end points stand.
        double alpha = 3 * (k[1] - k[2]) + (k[3] - k[0]);
        double beta = 2 * (k[0] - 2 * k[1] + k[2]);
        double gamma = k[1] - k[0];
        double roots[2];
        int32_t n = GSolveQuadratic(roots[0], roots[1], alpha, beta, gamma);
        for (int32_t i = 0; i < n; ++i) {
            double t = roots[i];
            if (!(t >= 0 && t <= 1)) continue;
            double v = GBezierPoint(t, k[0], k[1], k[2], k[3]);
            double& lo = axis == 0 ? minX : minY;
            double& hi = axis == 0 ? maxX : maxY;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
}

void GBezierDerivative(double& dx, double& dy, double t, double x0, double y0, double x1, double y1,
                       double x2, double y2, double x3, double y3) {
    // The four weights add up to 0, so moving the whole curve does not change its derivative.
    double w0 = -(1 - t) * (1 - t);
    double w1 = 1 - 4 * t + 3 * t * t;
    double w2 = 2 * t - 3 * t * t;
    double w3 = t * t;
    dx = 3 * (w0 * x0 + w1 * x1 + w2 * x2 + w3 * x3);
    dy = 3 * (w0 * y0 + w1 * y1 + w2 * y2 + w3 * y3);
}

bool GArcToBezier(double& c1x, double& c1y, double& c2x, double& c2y, double cx, double cy, double sx,
                  double sy, double ex, double ey) {
    double start = std::atan2(sy - cy, sx - cx);
    double end = std::atan2(ey - cy, ex - cx);
    double sweep = end - start;
    if (sweep < 0) sweep += kTwoPi;
    if (sweep > kTwoPi) sweep -= kTwoPi;
    if (sweep > kHalfPi) return false;
    // The handle length grows with the sweep and the radius, which is measured at the start point.
    // From (1,0) to (0,1) about the origin k is about 0.5523, giving (1, 0.5523) and (0.5523, 1).
    double k = 4.0 / 3.0 * std::tan(sweep / 4) * std::hypot(sx - cx, sy - cy);
    c1x = sx + k * std::cos(start + kHalfPi);
    c1y = sy + k * std::sin(start + kHalfPi);
    c2x = ex + k * std::cos(end - kHalfPi);
    c2y = ey + k * std::sin(end - kHalfPi);
    return true;
}

namespace {

using U128 = unsigned __int128;

U128 Join(uint64_t high, uint64_t low) { return (U128{high} << 64) | low; }

}  // namespace

// The divisor must not be 0. The remainder is below the divisor and so fits in 64 bits.
uint64_t GUInt128Mod(uint64_t high, uint64_t low, uint64_t divisor) {
    return static_cast<uint64_t>(Join(high, low) % divisor);
}

void GUInt128ShiftLeft(int32_t count, uint64_t high, uint64_t low, uint64_t& outHigh, uint64_t& outLow) {
    // Only the low six bits of count take effect: 64 shifts by 0 and 65 by 1.
    U128 v = Join(high, low) << (count & 63);
    outHigh = static_cast<uint64_t>(v >> 64);
    outLow = static_cast<uint64_t>(v);
}

void GUInt128ShiftRight(int32_t count, uint64_t high, uint64_t low, uint64_t& outHigh, uint64_t& outLow) {
    U128 v = Join(high, low) >> (count & 63);
    outHigh = static_cast<uint64_t>(v >> 64);
    outLow = static_cast<uint64_t>(v);
}

bool GUInt128LessEqual(uint64_t aHigh, uint64_t aLow, uint64_t bHigh, uint64_t bLow) {
    return Join(aHigh, aLow) <= Join(bHigh, bLow);
}

void GUInt128Subtract(uint64_t aHigh, uint64_t aLow, uint64_t bHigh, uint64_t bLow, uint64_t& outHigh,
                      uint64_t& outLow) {
    // The borrow passes from the low half to the high one, and a result below zero wraps modulo
    // 2^128.
    U128 v = Join(aHigh, aLow) - Join(bHigh, bLow);
    outHigh = static_cast<uint64_t>(v >> 64);
    outLow = static_cast<uint64_t>(v);
}
