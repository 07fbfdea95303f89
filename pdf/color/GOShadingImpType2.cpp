/*
 * Projects a point on the axis between two end points, turns the position into the function's
 * parameter and evaluates the colour there. Load fills the axis, the parameter ends and the extend
 * flags once, and colour lookup, end colours and bounds start with it. GetAxis and SetCoords work
 * on the dictionary instead, so after SetCoords the two views can differ.
 */
#include "pdf/color/GOShadingImpType2.h"

#include <limits>

#include "base/core/GName.h"
#include "base/core/GNumericHelpers.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"

namespace {

const GName kCoords("Coords");
constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

GOShadingImpType2::GOShadingImpType2(const GAObject& object) : GOShadingImp(object) {
    if (object.GetType() != kGADictType) throw GAExWrongObjectType();
}

GOShadingImpType2::~GOShadingImpType2() = default;

void GOShadingImpType2::Load() {
    if (loaded) return;
    LoadAxialEntries(coords, 4, t0, t1, extend0, extend1);
    // Not reached when LoadAxialEntries throws, so the next call reads again.
    loaded = true;
}

bool GOShadingImpType2::GetColorAt(const GPoint& p, GOColorNValue& out, bool extend) {
    Load();
    if (IsOutsideBox(p)) return false;
    const double dx = coords[2] - coords[0];
    const double dy = coords[3] - coords[1];
    const double length = dx * dx + dy * dy;
    if (!(length > 0)) return BackgroundAnswer(out);
    // s is the projection as a fraction of the axis. For an axis from (0, 0) to (10, 0) and the
    // point (2.5, 7) it is 25 / 100 = 0.25, whatever the y; with t from 0 to 1 that is also t.
    const double s = ((p.x - coords[0]) * dx + (p.y - coords[1]) * dy) / length;
    double t;
    if (s < 0) {
        if (!extend0 && !extend) return BackgroundAnswer(out);
        t = t0;
    } else if (s > 1) {
        if (!extend1 && !extend) return BackgroundAnswer(out);
        t = t1;
    } else if (s >= 0) {
        t = t0 + s * (t1 - t0);
    } else {
        // A NaN s fails all three comparisons and ends here, before it can reach the functions.
        return BackgroundAnswer(out);
    }
    EvaluateAt(t, output);
    SetComponents(out, output);
    return true;
}

void GOShadingImpType2::GetEndColors(GOColorNValue& first, GOColorNValue& last) {
    Load();
    EvaluateAt(t0, output);
    SetComponents(first, output);
    EvaluateAt(t1, output);
    SetComponents(last, output);
}

bool GOShadingImpType2::SetFunction(GOFunction* function) {
    std::vector<double> domain;
    GetDomain(domain);
    if (domain.size() < 2) return false;
    return SetFunctionCovering(function, domain[0], domain[1]);
}

void GOShadingImpType2::GetDomain(std::vector<double>& out) {
    GOShadingImp::GetDomain(out);
    if (out.empty()) out = {0, 1};
}

void GOShadingImpType2::GetUsedComponents(std::vector<uint8_t>& flags, bool withBackground) {
    Load();
    GetUsedComponentsOfFunctions(flags, withBackground && !(extend0 && extend1));
}

bool GOShadingImpType2::GetNaturalBounds(GRect& out) {
    Load();
    const double x0 = coords[0];
    const double y0 = coords[1];
    const double x1 = coords[2];
    const double y1 = coords[3];
    const bool sameX = GAlmostEqual(false, x0, x1);
    const bool sameY = GAlmostEqual(false, y0, y1);
    // Both equal means an axis shrunk to a point, both different a slanted one; neither gives a
    // band with sides parallel to x or y.
    if (sameX == sameY) return false;
    // The band along the axis' own coordinate, open on an extended end.
    auto band = [&](double a, double b, double& low, double& high) {
        // a belongs to the first end and b to the second, whichever is lower. For an axis from y
        // 10 down to 2 with the first end extended, low is 2 and high is infinite.
        const bool firstLow = a <= b;
        low = firstLow ? (extend0 ? -kInfinity : a) : (extend1 ? -kInfinity : b);
        high = firstLow ? (extend1 ? kInfinity : b) : (extend0 ? kInfinity : a);
    };
    if (sameX) {
        out.x0 = -kInfinity;
        out.x1 = kInfinity;
        band(y0, y1, out.y0, out.y1);
    } else {
        out.y0 = -kInfinity;
        out.y1 = kInfinity;
        band(x0, x1, out.x0, out.x1);
    }
    // With both ends extended the band is the whole plane and limits nothing.
    return !(extend0 && extend1);
}

void GOShadingImpType2::GetAxis(GPoint& first, GPoint& second) const {
    const GAArray array = GetDictionary().GetArray(kCoords);
    if (array.GetCount() < 4) throw GAExWrongObjectType();
    first = {array.GetNumber(0).GetValue(), array.GetNumber(1).GetValue()};
    second = {array.GetNumber(2).GetValue(), array.GetNumber(3).GetValue()};
}

void GOShadingImpType2::GetExtend(bool& first, bool& second) {
    Load();
    first = extend0;
    second = extend1;
}

void GOShadingImpType2::SetCoords(const GPoint& first, const GPoint& second) {
    const double values[4] = {first.x, first.y, second.x, second.y};
    WriteCoords(values, 4);
}
