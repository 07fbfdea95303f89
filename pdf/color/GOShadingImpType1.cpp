/*
 * Colours a point by mapping it back through Matrix into the Domain rectangle and handing the two
 * coordinates to the functions. GetColorAt drops points outside the box first, then either clamps
 * or falls back on the Background for points outside the Domain. The accessors that need Matrix or
 * Domain go through Load, so no separate call is required before them.
 */
#include "pdf/color/GOShadingImpType1.h"

#include "base/core/GName.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"

namespace {

const GName kMatrix("Matrix");
const GName kDomain("Domain");

}  // namespace

GOShadingImpType1::GOShadingImpType1(const GAObject& object) : GOShadingImp(object) {
    if (object.GetType() != kGADictType) throw GAExWrongObjectType();
}

GOShadingImpType1::~GOShadingImpType1() = default;

void GOShadingImpType1::Load() {
    if (loaded) return;
    const GADict& dict = GetDictionary();
    GMatrix m;
    if (dict.Has(kMatrix)) GAGetMatrix(dict.GetArray(kMatrix), m);
    double d[4] = {0, 1, 0, 1};
    if (dict.Has(kDomain)) {
        const GAArray array = dict.GetArray(kDomain);
        for (int32_t i = 0; i < 4; ++i) d[i] = array.GetNumber(i).GetValue();
    }
    LoadBackground();
    LoadFunctions(dict);
    // The members change from here on, after the reads that can throw, so a failed Load leaves the
    // default Matrix and Domain.
    matrix = m;
    for (int32_t i = 0; i < 4; ++i) domain[i] = d[i];
    loaded = true;
}

GRect GOShadingImpType1::GetDomainRect() {
    Load();
    // Domain lists the x range and then the y range, while the rectangle takes both low sides
    // first, hence the swapped middle indices.
    return {domain[0], domain[2], domain[1], domain[3]};
}

const GMatrix& GOShadingImpType1::GetMatrix() {
    Load();
    return matrix;
}

bool GOShadingImpType1::GetColorAt(const GPoint& p, GOColorNValue& out, bool extend) {
    Load();
    if (IsOutsideBox(p)) return false;
    const GPoint q = MapInverse(matrix, p);
    double u = q.x;
    double v = q.y;
    if (!(domain[0] <= u && u <= domain[1] && domain[2] <= v && v <= domain[3])) {
        if (!extend) return BackgroundAnswer(out);
        // Extending repeats the nearest edge: with Domain 0 2 0 1, a mapped point (3, 0.5) is
        // evaluated at (2, 0.5).
        u = u < domain[0] ? domain[0] : (u > domain[1] ? domain[1] : u);
        v = v < domain[2] ? domain[2] : (v > domain[3] ? domain[3] : v);
    }
    input.resize(2);
    input[0] = u;
    input[1] = v;
    Evaluate(input, output);
    SetComponents(out, output);
    return true;
}

void GOShadingImpType1::GetDomain(std::vector<double>& out) {
    GOShadingImp::GetDomain(out);
    if (out.empty()) out = {0, 1, 0, 1};
}

void GOShadingImpType1::GetUsedComponents(std::vector<uint8_t>& flags, bool withBackground) {
    Load();
    GetUsedComponentsOfFunctions(flags, withBackground);
}

bool GOShadingImpType1::GetNaturalBounds(GRect& out) {
    out = GetDomainRect();
    out.Transform(matrix);
    return true;
}
