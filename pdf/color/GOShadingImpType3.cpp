#include "pdf/color/GOShadingImpType3.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/core/GName.h"
#include "base/core/GNumericHelpers.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"

GOShadingImpType3::GOShadingImpType3(const GAObject& object) : GOShadingImpParametric(object, 6) {}

GOShadingImpType3::~GOShadingImpType3() = default;

bool GOShadingImpType3::GetColorAt(const GPoint& p, GOColorNValue& out, bool extend) {
    Load();
    const double x0 = coords[0];
    const double y0 = coords[1];
    const double r0 = coords[2];
    const double x1 = coords[3];
    const double y1 = coords[4];
    const double r1 = coords[5];
    const double m = (x0 - x1) * (x0 - x1) + (y0 - y1) * (y0 - y1);
    // The parameters of the circles through p, the larger one first.
    double candidates[2];
    int32_t count = 0;
    if (r0 != r1) {
        const double dr = r1 - r0;
        const double kx = r0 * x1 + dr * p.x - r1 * x0;
        const double ky = r0 * y1 + dr * p.y - r1 * y0;
        double rho1 = 0;
        double rho2 = 0;
        const int32_t roots = GSolveQuadratic(rho1, rho2, m - dr * dr, 2 * ((x0 - x1) * kx + (y0 - y1) * ky),
                                              kx * kx + ky * ky);
        // Every radius solves it (roots -1): no circle is the one through p.
        // Of two radii the larger gives the larger parameter when the
        // circles grow, the smaller when they shrink.
        if (roots == 2 && (r1 > r0) == (rho2 > rho1)) std::swap(rho1, rho2);
        for (int32_t i = 0; i < roots; ++i) {
            const double rho = i == 0 ? rho1 : rho2;
            if (rho >= 0) candidates[count++] = (rho - r0) / dr;
        }
    } else if (m == 0) {
        const double ex = p.x - x0;
        const double ey = p.y - y0;
        candidates[count++] = ex * ex + ey * ey < r0 * r0 ? 0 : 1;
    } else {
        const double ex = p.x - x0;
        const double ey = p.y - y0;
        double s1 = 0;
        double s2 = 0;
        const int32_t roots =
            GSolveQuadratic(s1, s2, m, 2 * (ex * (x0 - x1) + ey * (y0 - y1)), ex * ex + ey * ey - r0 * r0);
        if (roots == 2 && s2 > s1) std::swap(s1, s2);
        for (int32_t i = 0; i < roots; ++i) candidates[count++] = i == 0 ? s1 : s2;
    }
    // The first circle painted: within the Domain, or past an extended end.
    // A larger circle past an end that is not extended paints nothing, so a
    // smaller one through p may still.
    bool found = false;
    double t = t0;
    for (int32_t i = 0; i < count && !found; ++i) {
        t = t0 + candidates[i] * (t1 - t0);
        if (std::isnan(t)) continue;
        if (t < t0) {
            if (!extend0 && !extend) continue;
            t = t0;
        }
        if (t > t1) {
            if (!extend1 && !extend) continue;
            t = t1;
        }
        found = true;
    }
    if (!found) return BackgroundAnswer(out);
    EvaluateAt(t, output);
    SetComponents(out, output);
    return true;
}

bool GOShadingImpType3::GetNaturalBounds(GRect& out) {
    Load();
    GPoint c0;
    GPoint c1;
    double r0 = 0;
    double r1 = 0;
    GetCircles(c0, r0, c1, r1);
    if (GAlmostEqual(false, r0, r1)) return false;
    if (r0 > r1 ? extend0 : extend1) return false;
    out = {std::min(c0.x - r0, c1.x - r1), std::min(c0.y - r0, c1.y - r1), std::max(c0.x + r0, c1.x + r1),
           std::max(c0.y + r0, c1.y + r1)};
    if (r0 > r1 ? extend1 : extend0) {
        const double ax = (r0 * c1.x - r1 * c0.x) / (r0 - r1);
        const double ay = (r0 * c1.y - r1 * c0.y) / (r0 - r1);
        out = {std::min(out.x0, ax), std::min(out.y0, ay), std::max(out.x1, ax), std::max(out.y1, ay)};
    }
    return true;
}

void GOShadingImpType3::GetCircles(GPoint& firstCentre, double& firstRadius, GPoint& secondCentre,
                                   double& secondRadius) const {
    double values[6];
    ReadCoords(values);
    firstCentre = {values[0], values[1]};
    firstRadius = values[2];
    secondCentre = {values[3], values[4]};
    secondRadius = values[5];
}

void GOShadingImpType3::SetCoords(const GPoint& firstCentre, double firstRadius, const GPoint& secondCentre,
                                  double secondRadius) {
    const double values[6] = {firstCentre.x,  firstCentre.y,  firstRadius,
                              secondCentre.x, secondCentre.y, secondRadius};
    WriteCoords(values);
}
