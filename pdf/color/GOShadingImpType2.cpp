#include "pdf/color/GOShadingImpType2.h"

#include <limits>

#include "base/core/GName.h"
#include "base/core/GNumericHelpers.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

GOShadingImpType2::GOShadingImpType2(const GAObject& object) : GOShadingImpParametric(object, 4) {}

GOShadingImpType2::~GOShadingImpType2() = default;

bool GOShadingImpType2::GetColorAt(const GPoint& p, GOColorNValue& out, bool extend) {
    Load();
    if (IsOutsideBox(p)) return false;
    const double dx = coords[2] - coords[0];
    const double dy = coords[3] - coords[1];
    const double length = dx * dx + dy * dy;
    if (!(length > 0)) return BackgroundAnswer(out);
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
        return BackgroundAnswer(out);
    }
    EvaluateAt(t, output);
    SetComponents(out, output);
    return true;
}

bool GOShadingImpType2::GetNaturalBounds(GRect& out) {
    Load();
    const double x0 = coords[0];
    const double y0 = coords[1];
    const double x1 = coords[2];
    const double y1 = coords[3];
    const bool sameX = GAlmostEqual(false, x0, x1);
    const bool sameY = GAlmostEqual(false, y0, y1);
    if (sameX == sameY) return false;
    // The band along the axis' own coordinate, open on an extended end.
    auto band = [&](double a, double b, double& low, double& high) {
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
    return !(extend0 && extend1);
}

void GOShadingImpType2::GetAxis(GPoint& first, GPoint& second) const {
    double values[4];
    ReadCoords(values);
    first = {values[0], values[1]};
    second = {values[2], values[3]};
}

void GOShadingImpType2::SetCoords(const GPoint& first, const GPoint& second) {
    const double values[4] = {first.x, first.y, second.x, second.y};
    WriteCoords(values);
}
