/*
 * Finds, for a point, the circle through it in the family that blends from the first circle to the
 * second, and evaluates the functions at that circle's position. GetColorAt solves a quadratic for
 * the position s, scales it to the parameter t and applies the extend flags at the two ends. Load
 * supplies the numbers for this once, while GetCircles, and through it GetNaturalBounds, takes the
 * circles from the dictionary as it stands.
 */
#include "pdf/color/GOShadingImpType3.h"

#include <algorithm>
#include <cmath>

#include "base/core/GName.h"
#include "base/core/GNumericHelpers.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"

namespace {

const GName kCoords("Coords");

}  // namespace

GOShadingImpType3::GOShadingImpType3(const GAObject& object) : GOShadingImp(object) {
    if (object.GetType() != kGADictType) throw GAExWrongObjectType();
}

GOShadingImpType3::~GOShadingImpType3() = default;

void GOShadingImpType3::Load() {
    if (loaded) return;
    LoadAxialEntries(coords, 6, t0, t1, extend0, extend1);
    loaded = true;
}

bool GOShadingImpType3::GetColorAt(const GPoint& p, GOColorNValue& out, bool extend) {
    Load();
    const double x0 = coords[0];
    const double y0 = coords[1];
    const double r0 = coords[2];
    const double x1 = coords[3];
    const double y1 = coords[4];
    const double r1 = coords[5];
    // Squared distance of the centres; zero means concentric circles.
    const double m = (x0 - x1) * (x0 - x1) + (y0 - y1) * (y0 - y1);
    double s;
    if (r0 != r1) {
        const double dr = r1 - r0;
        // The unknown is the radius rho instead of s. Multiplying the circle's equation by dr
        // removes the division from its centre, and kx and ky are what is left without rho. For
        // circles of radius 0 and 10 around the origin and the point (5, 0), kx is 50, the
        // equation is -100 * rho * rho + 2500 = 0, and rho is 5 or -5.
        const double kx = r0 * x1 + dr * p.x - r1 * x0;
        const double ky = r0 * y1 + dr * p.y - r1 * y0;
        double rho1 = 0;
        double rho2 = 0;
        const int32_t roots = GSolveQuadratic(rho1, rho2, m - dr * dr, 2 * ((x0 - x1) * kx + (y0 - y1) * ky),
                                              kx * kx + ky * ky);
        // Every radius solves it: no circle is the one through p.
        if (roots <= 0) return BackgroundAnswer(out);
        // A negative radius is no circle, so such a root is left out; in the example 5 stays and s
        // becomes 0.5.
        const bool valid1 = rho1 >= 0;
        const bool valid2 = roots == 2 && rho2 >= 0;
        if (!valid1 && !valid2) return BackgroundAnswer(out);
        double rho;
        if (valid1 && valid2) {
            // Both branches pick the larger s: rho grows with s when r1 is above r0 and shrinks
            // otherwise.
            rho = r1 > r0 ? std::max(rho1, rho2) : std::min(rho1, rho2);
        } else {
            rho = valid1 ? rho1 : rho2;
        }
        s = (rho - r0) / dr;
    } else if (m == 0) {
        const double ex = p.x - x0;
        const double ey = p.y - y0;
        s = ex * ex + ey * ey < r0 * r0 ? 0 : 1;
    } else {
        const double ex = p.x - x0;
        const double ey = p.y - y0;
        double s1 = 0;
        double s2 = 0;
        // Equal radii leave s itself as the unknown. For radius 1 around (0, 0) and (10, 0), the
        // point (5, 0) gives 0.4 and 0.6, and the larger is taken.
        const int32_t roots =
            GSolveQuadratic(s1, s2, m, 2 * (ex * (x0 - x1) + ey * (y0 - y1)), ex * ex + ey * ey - r0 * r0);
        if (roots <= 0) return BackgroundAnswer(out);
        s = roots == 2 ? std::max(s1, s2) : s1;
    }
    double t = t0 + s * (t1 - t0);
    // NaN would fail both comparisons below and go on to the functions.
    if (std::isnan(t)) return BackgroundAnswer(out);
    if (t < t0) {
        if (!extend0 && !extend) return BackgroundAnswer(out);
        t = t0;
    }
    if (t > t1) {
        if (!extend1 && !extend) return BackgroundAnswer(out);
        t = t1;
    }
    EvaluateAt(t, output);
    SetComponents(out, output);
    return true;
}

void GOShadingImpType3::GetEndColors(GOColorNValue& first, GOColorNValue& last) {
    Load();
    EvaluateAt(t0, output);
    SetComponents(first, output);
    EvaluateAt(t1, output);
    SetComponents(last, output);
}

bool GOShadingImpType3::SetFunction(GOFunction* function) {
    std::vector<double> domain;
    GetDomain(domain);
    if (domain.size() < 2) return false;
    return SetFunctionCovering(function, domain[0], domain[1]);
}

void GOShadingImpType3::GetDomain(std::vector<double>& out) {
    GOShadingImp::GetDomain(out);
    if (out.empty()) out = {0, 1};
}

void GOShadingImpType3::GetUsedComponents(std::vector<uint8_t>& flags, bool withBackground) {
    Load();
    GetUsedComponentsOfFunctions(flags, withBackground && !(extend0 && extend1));
}

bool GOShadingImpType3::GetNaturalBounds(GRect& out) {
    Load();
    GPoint c0;
    GPoint c1;
    double r0 = 0;
    double r1 = 0;
    GetCircles(c0, r0, c1, r1);
    if (GAlmostEqual(false, r0, r1)) return false;
    // An extended larger circle grows without limit, so there are no bounds to give.
    if (r0 > r1 ? extend0 : extend1) return false;
    out = {std::min(c0.x - r0, c1.x - r1), std::min(c0.y - r0, c1.y - r1), std::max(c0.x + r0, c1.x + r1),
           std::max(c0.y + r0, c1.y + r1)};
    if (r0 > r1 ? extend1 : extend0) {
        // The apex is where the radius shrinks to zero. Radius 2 at x 0 and radius 1 at x 10 give
        // (2 * 10 - 1 * 0) / (2 - 1) = 20.
        const double ax = (r0 * c1.x - r1 * c0.x) / (r0 - r1);
        const double ay = (r0 * c1.y - r1 * c0.y) / (r0 - r1);
        out = {std::min(out.x0, ax), std::min(out.y0, ay), std::max(out.x1, ax), std::max(out.y1, ay)};
    }
    return true;
}

void GOShadingImpType3::GetCircles(GPoint& firstCentre, double& firstRadius, GPoint& secondCentre,
                                   double& secondRadius) const {
    const GAArray array = GetDictionary().GetArray(kCoords);
    if (array.GetCount() < 6) throw GAExWrongObjectType();
    firstCentre = {array.GetNumber(0).GetValue(), array.GetNumber(1).GetValue()};
    firstRadius = array.GetNumber(2).GetValue();
    secondCentre = {array.GetNumber(3).GetValue(), array.GetNumber(4).GetValue()};
    secondRadius = array.GetNumber(5).GetValue();
}

void GOShadingImpType3::GetExtend(bool& first, bool& second) {
    Load();
    first = extend0;
    second = extend1;
}

void GOShadingImpType3::SetCoords(const GPoint& firstCentre, double firstRadius, const GPoint& secondCentre,
                                  double secondRadius) {
    const double values[6] = {firstCentre.x,  firstCentre.y,  firstRadius,
                              secondCentre.x, secondCentre.y, secondRadius};
    WriteCoords(values, 6);
}
