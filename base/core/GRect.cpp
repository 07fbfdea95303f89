#include "base/core/GRect.h"

#include <cmath>
#include <limits>

#include "base/core/GMatrix.h"
#include "base/core/GNumericHelpers.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A product where an infinite factor times 0 gives 0.
double Times(double m, double v) {
    if ((std::isinf(m) && v == 0) || (std::isinf(v) && m == 0)) return 0;
    return m * v;
}

// The sum of three terms, or old when both infinities occur among them.
double Sum(double t1, double t2, double t3, double old) {
    double partial = t1 + t2;
    bool plus = t1 == kInfinity || t2 == kInfinity || t3 == kInfinity || partial == kInfinity;
    bool minus = t1 == -kInfinity || t2 == -kInfinity || t3 == -kInfinity || partial == -kInfinity;
    if (plus && minus) return old;
    if (plus) return kInfinity;
    if (minus) return -kInfinity;
    return partial + t3;
}

}  // namespace

GPoint GMatrix::ApplyExtended(const GPoint& p) const {
    return {Sum(Times(a, p.x), Times(c, p.y), e, p.x), Sum(Times(b, p.x), Times(d, p.y), f, p.y)};
}

GMatrix GMatrix::Then(const GMatrix& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d,       c * o.a + d * o.c,
            c * o.b + d * o.d, e * o.a + f * o.c + o.e, e * o.b + f * o.d + o.f};
}

bool GMatrix::IsEqual(const GMatrix& o) const {
    return GAlmostEqual(false, a, b, c, d, o.a, o.b, o.c, o.d) && GAlmostEqual(false, e, f, o.e, o.f);
}

bool GRect::IsUnbounded() const {
    return x0 == -kInfinity || y0 == -kInfinity || x1 == kInfinity || y1 == kInfinity;
}

void GRect::AddPoint(double x, double y) {
    if (!IsEmpty()) {
        x0 = std::fmin(x0, x);
        y0 = std::fmin(y0, y);
        x1 = std::fmax(x1, x);
        y1 = std::fmax(y1, y);
    } else if (x != 0 || y != 0) {
        *this = {x, y, x, y};
    } else {
        *this = {-kOriginEpsilon, -kOriginEpsilon, kOriginEpsilon, kOriginEpsilon};
    }
}

GRect& GRect::Transform(const GMatrix& m) {
    GPoint corners[4] = {{x0, y0}, {x1, y1}, {x1, y0}, {x0, y1}};
    if (x0 == 0 && y0 == 0) std::swap(corners[0], corners[1]);
    bool extended = IsUnbounded();
    for (int i = 0; i < 4; ++i) {
        GPoint p = extended ? m.ApplyExtended(corners[i]) : m.Apply(corners[i]);
        if (i == 0) {
            *this = {p.x, p.y, p.x, p.y};
        } else {
            AddPoint(p.x, p.y);
        }
    }
    return *this;
}
