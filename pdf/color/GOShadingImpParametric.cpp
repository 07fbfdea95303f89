/*
 * Turns the dictionary of a shading with one parameter into numbers and answers questions about
 * its ends, its Domain and its colour components. Load copies the entries into the members once,
 * and the getters that need them call it first. SetFunction and GetDomain go to the dictionary
 * instead, so they work without Load; WriteCoords changes the dictionary and leaves coords as
 * loaded.
 */
#include "pdf/color/GOShadingImpParametric.h"

#include <memory>

#include "base/core/GName.h"
#include "pdf/color/GFunction.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOFunction.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"

namespace {

const GName kCoords("Coords");
const GName kExtend("Extend");
const GName kDomain("Domain");

}  // namespace

GOShadingImpParametric::GOShadingImpParametric(const GAObject& object, int32_t count)
    : GOShadingImp(object), count(count) {
    if (object.GetType() != kGADictType) throw GAExWrongObjectType();
}

GOShadingImpParametric::~GOShadingImpParametric() = default;

void GOShadingImpParametric::Load() {
    if (loaded) return;
    const GADict& dict = GetDictionary();
    LoadBackground();
    ReadCoords(coords);
    extend0 = extend1 = false;
    if (dict.Has(kExtend)) {
        const GAArray extend = dict.GetArray(kExtend);
        extend0 = extend.GetBool(0).GetValue();
        extend1 = extend.GetBool(1).GetValue();
    }
    t0 = 0;
    t1 = 1;
    if (dict.Has(kDomain)) {
        const GAArray domain = dict.GetArray(kDomain);
        t0 = domain.GetNumber(0).GetValue();
        t1 = domain.GetNumber(1).GetValue();
    }
    LoadFunctions(dict);
    // Set last, so that an exception from a read above makes the next call start over instead of
    // using half the entries.
    loaded = true;
}

void GOShadingImpParametric::GetExtend(bool& first, bool& second) {
    Load();
    first = extend0;
    second = extend1;
}

void GOShadingImpParametric::GetEndColors(GOColorNValue& first, GOColorNValue& last) {
    Load();
    EvaluateAt(t0, output);
    SetComponents(first, output);
    // SetComponents has to take output before this second evaluation, which writes into the same
    // buffer.
    EvaluateAt(t1, output);
    SetComponents(last, output);
}

bool GOShadingImpParametric::SetFunction(GOFunction* function) {
    std::vector<double> domain;
    GetDomain(domain);
    std::unique_ptr<GFunction> adapter = GetFunction();
    if (function == nullptr || !adapter || domain.size() < 2) return false;
    if (adapter->GetInputCount() != function->GetInputCount() ||
        adapter->GetOutputCount() != function->GetOutputCount())
        return false;
    const std::vector<double>& covers = function->GetDomain();
    // The covering test is written positively and then negated, so a NaN bound is refused too.
    // With a Domain of 0 1, a function over 0 2 passes and one over 0.5 1 fails.
    if (covers.size() < 2 || !(covers[0] <= domain[0] && domain[1] <= covers[1])) return false;
    SetFunctionObject(function);
    return true;
}

void GOShadingImpParametric::GetDomain(std::vector<double>& domain) {
    GOShadingImp::GetDomain(domain);
    if (domain.empty()) domain = {0, 1};
}

void GOShadingImpParametric::GetUsedComponents(std::vector<uint8_t>& flags, bool withBackground) {
    Load();
    GetUsedComponentsOfFunctions(flags, withBackground && !(extend0 && extend1));
}

void GOShadingImpParametric::WriteCoords(const double* values) {
    GAArray array = GetDictionary().GetArray(kCoords);
    array.RemoveAll();
    const GADoc doc = GetDictionary().GetDoc();
    for (int32_t i = 0; i < count; ++i) array.Append(GANumber(doc, kGADirect, values[i]));
}

void GOShadingImpParametric::ReadCoords(double* values) const {
    const GAArray array = GetDictionary().GetArray(kCoords);
    // Checked before the loop, so values is not touched when the array is too short.
    if (array.GetCount() < count) throw GAExWrongObjectType();
    for (int32_t i = 0; i < count; ++i) values[i] = array.GetNumber(i).GetValue();
}
