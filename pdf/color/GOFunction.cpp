#include "pdf/color/GOFunction.h"

#include <algorithm>
#include <cmath>

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "pdf/color/GOFunctionType0.h"
#include "pdf/color/GOFunctionType4.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

const GName kDomain("Domain");
const GName kRange("Range");
const GName kFunctionType("FunctionType");
const GName kC0("C0");
const GName kC1("C1");
const GName kN("N");
const GName kBounds("Bounds");
const GName kFunctions("Functions");
const GName kEncode("Encode");

bool IsArray(const GAObject& value) { return value.IsValid() && value.GetType() == kGAArrayType; }

GRef<GOFunction> FactoryFunction(const GAObject& object) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    return factory != nullptr ? factory->GetFunction(object) : GOFunction::Create(object);
}

}  // namespace

GOFunction::~GOFunction() = default;

GRef<GOFunction> GOFunction::Create(const GAObject& object) {
    if (!object.IsValid()) throw GAExWrongObjectType();
    const GAObjectType type = object.GetType();
    if (type == kGANameType) {
        const GBuffer name = GAName(object).GetBytes();
        if (name == GBuffer("Identity")) return GMakeRef<GOFunctionIdentity>(object);
        if (name == GBuffer("Default")) return nullptr;
        throw GAExWrongObjectType();
    }
    if (type != kGADictType && type != kGAStreamType) throw GAExWrongObjectType();
    const GADict dict = type == kGAStreamType ? GAStream(object).GetDict() : GADict(object);
    const GANumber number = dict.GetNumber(kFunctionType);
    if (!number.IsInteger()) throw GAExWrongObjectType();
    switch (number.GetInt()) {
        case 0:
            return GMakeRef<GOFunctionType0>(object);
        case 2:
            return GMakeRef<GOFunctionType2>(object);
        case 3:
            return GMakeRef<GOFunctionType3>(object);
        case 4:
            return GMakeRef<GOFunctionType4>(object);
        default:
            throw GAExWrongObjectType();
    }
}

GRef<GOFunction> GOFunction::Clone(GOCloneStrategy* strategy) {
    GAObject copy = object;
    if (strategy == nullptr || !strategy->CloneObject(copy, false) || copy.IsSame(object))
        return GRef<GOFunction>(this);
    GRef<GOFunction> made = FactoryFunction(copy);
    return made ? made : GRef<GOFunction>(this);
}

bool GOFunction::IsIdentity() const {
    return object.IsValid() && object.GetType() == kGANameType &&
           GAName(object).GetBytes() == GBuffer("Identity");
}

void GOFunction::Evaluate(const std::vector<double>&, std::vector<double>& out) { out.clear(); }

GADict GOFunction::GetDict() const {
    if (object.IsValid() && object.GetType() == kGAStreamType) return GAStream(object).GetDict();
    return GADict(object);
}

GAArray GOFunction::NumberArray(const GADoc& doc, const std::vector<double>& values) {
    GAArray array(doc, kGADirect);
    for (double value : values) array.Append(GANumber(doc, kGADirect, value));
    return array;
}

void GOFunction::ReadNumbers(const GAObject& array, std::vector<double>& out) {
    const GAArray values(array);
    const int32_t count = values.GetCount();
    out.clear();
    out.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) out.push_back(values.GetNumber(i).GetValue());
}

void GOFunction::ClipToRange(std::vector<double>& values, size_t from, const std::vector<double>* range) {
    if (range == nullptr) return;
    for (size_t j = 0; from + j < values.size() && 2 * j + 1 < range->size(); ++j) {
        double& y = values[from + j];
        if (y < (*range)[2 * j]) y = (*range)[2 * j];
        if (y > (*range)[2 * j + 1]) y = (*range)[2 * j + 1];
    }
}

void GOFunction::ReplaceObject(const GAObject& replacement) {
    object = replacement;
    domain.reset();
    declaredRange.reset();
    rangeRead = false;
}

const std::vector<double>& GOFunction::GetDomain() {
    if (domain) return *domain;
    std::vector<double> read;
    if (object.IsValid() && (object.GetType() == kGADictType || object.GetType() == kGAStreamType))
        ReadNumbers(GetDict().GetArray(kDomain), read);
    domain = std::move(read);
    return *domain;
}

const std::vector<double>* GOFunction::GetDeclaredRange() {
    if (!rangeRead) {
        if (object.IsValid() && (object.GetType() == kGADictType || object.GetType() == kGAStreamType)) {
            const GADict dict = GetDict();
            if (dict.Has(kRange)) {
                std::vector<double> read;
                ReadNumbers(dict.GetArray(kRange), read);
                declaredRange = std::move(read);
            }
        }
        rangeRead = true;
    }
    return declaredRange ? &*declaredRange : nullptr;
}

std::vector<double> GOFunction::GetRange() {
    const std::vector<double>* range = GetDeclaredRange();
    return range != nullptr ? *range : std::vector<double>();
}

GOFunctionIdentity::~GOFunctionIdentity() = default;

void GOFunctionIdentity::Evaluate(const std::vector<double>& in, std::vector<double>& out) {
    out.assign(in.begin(), in.end());
}

GOFunctionType2::~GOFunctionType2() = default;

void GOFunctionType2::Load() {
    if (loaded) return;
    const GADict dict = GetDict();
    const std::vector<double>& d = GetDomain();
    if (d.size() != 2) throw GAExWrongObjectType();
    const double n = dict.GetNumber(kN).GetValue();
    std::vector<double> first{0};
    std::vector<double> second{1};
    if (IsArray(dict.Get(kC0))) ReadNumbers(dict.Get(kC0), first);
    if (IsArray(dict.Get(kC1))) ReadNumbers(dict.Get(kC1), second);
    if (first.size() != second.size()) throw GAExWrongObjectType();
    const std::vector<double>* declared = GetDeclaredRange();
    if (declared != nullptr && declared->size() < 2 * second.size()) throw GAExWrongObjectType();
    std::vector<double> range;
    range.reserve(2 * second.size());
    const double low = std::pow(d[0], n);
    const double high = std::pow(d[1], n);
    for (size_t j = 0; j < second.size(); ++j) {
        const double y0 = first[j] + low * (second[j] - first[j]);
        const double y1 = first[j] + high * (second[j] - first[j]);
        range.push_back(std::min(y1, y0));
        range.push_back(std::max(y1, y0));
    }
    exponent = n;
    c0 = std::move(first);
    c1 = std::move(second);
    computedRange = std::move(range);
    d0 = d[0];
    d1 = d[1];
    clip = declared;
    Spans();
    loaded = true;
}

void GOFunctionType2::Spans() {
    span.resize(c1.size());
    for (size_t j = 0; j < c1.size(); ++j) span[j] = c1[j] - c0[j];
    power = exponent == 1                                                                 ? kLinear
            : exponent == 2                                                               ? kSquare
            : exponent == 3                                                               ? kCube
            : exponent == 0.5                                                             ? kRoot
            : exponent > 0 && exponent <= GOUnitPower::kMaxExponent && d0 >= 0 && d1 <= 1 ? kUnitBase
                                                                                          : kGeneral;
    unitPower.reset();
}

// Apart from Evaluate, whose other paths then stay small.
void GOFunctionType2::MakeUnitPower() { unitPower = std::make_unique<GOUnitPower>(exponent); }

const std::vector<double>& GOFunctionType2::GetC0() {
    Load();
    return c0;
}

const std::vector<double>& GOFunctionType2::GetC1() {
    Load();
    return c1;
}

double GOFunctionType2::GetExponent() {
    Load();
    return exponent;
}

void GOFunctionType2::WriteArray(const GName& key, const std::vector<double>& values) {
    GADict dict = GetDict();
    dict.Put(key, NumberArray(dict.GetDoc(), values));
}

void GOFunctionType2::Evaluate(const std::vector<double>& in, std::vector<double>& out) {
    if (!loaded) Load();
    if (in.size() != 1) {
        out.clear();
        return;
    }
    const double x = std::min(std::max(in[0], d0), d1);
    double p;
    switch (power) {
        case kLinear:
            p = x;
            break;
        case kSquare:
            p = x * x;
            break;
        case kCube:
            p = x * x * x;
            break;
        case kRoot:
            p = std::sqrt(x);
            break;
        case kUnitBase:
            if (!unitPower) MakeUnitPower();
            if (!unitPower->Power(x, p)) p = std::pow(x, exponent);
            break;
        default:
            p = std::pow(x, exponent);
            break;
    }
    const size_t n = c1.size();
    out.resize(n);
    const double* from = c0.data();
    const double* by = span.data();
    double* to = out.data();
    for (size_t j = 0; j < n; ++j) to[j] = from[j] + p * by[j];
    ClipToRange(out, 0, clip);
}

int32_t GOFunctionType2::GetOutputCount() {
    Load();
    return static_cast<int32_t>(c1.size());
}

std::vector<double> GOFunctionType2::GetRange() {
    Load();
    const std::vector<double>* range = GetDeclaredRange();
    return range != nullptr ? *range : computedRange;
}

bool GOFunctionType2::SetOutputCount(int32_t n) {
    if (!CanSetOutputCount(n)) return false;
    Load();
    c0.resize(static_cast<size_t>(n), 0.0);
    c1.resize(static_cast<size_t>(n), 0.0);
    Spans();
    WriteArray(kC0, c0);
    WriteArray(kC1, c1);
    return true;
}

GOFunctionType3::~GOFunctionType3() = default;

void GOFunctionType3::Load() {
    if (loaded) return;
    // The factory answers this very function for an element naming its own
    // object, whose load is then under way.
    if (loading) throw GOSimpleException(GOExceptionCode::kInvalidFunction);
    struct Guard {
        bool& flag;
        explicit Guard(bool& flag) : flag(flag) { flag = true; }
        ~Guard() { flag = false; }
    } guard(loading);

    const GADict dict = GetDict();
    const std::vector<double>& d = GetDomain();
    if (d.size() != 2) throw GAExWrongObjectType();
    std::vector<double> bounds;
    ReadNumbers(dict.GetArray(kBounds), bounds);
    const GAArray list = dict.GetArray(kFunctions);
    const int32_t k = list.GetCount();
    if (k < 1 || bounds.size() != static_cast<size_t>(k) - 1) throw GAExWrongObjectType();
    std::vector<double> enc;
    if (IsArray(dict.Get(kEncode))) ReadNumbers(dict.Get(kEncode), enc);
    if (enc.size() != 2 * static_cast<size_t>(k)) throw GAExWrongObjectType();

    std::vector<GRef<GOFunction>> subs;
    subs.reserve(static_cast<size_t>(k));
    int32_t deepest = 0;
    for (int32_t i = 0; i < k; ++i) {
        GRef<GOFunction> sub = FactoryFunction(list.Get(i));
        if (!sub) throw GOSimpleException(GOExceptionCode::kInvalidFunction);
        if (sub->GetFunctionType() == kGOFunctionStitching) {
            deepest = std::max(deepest, static_cast<GOFunctionType3*>(sub.Get())->GetDepth());
            if (deepest >= kMaxDepth) throw GOSimpleException(GOExceptionCode::kInvalidFunction);
        }
        subs.push_back(std::move(sub));
    }
    const int32_t m = subs[0]->GetOutputCount();
    std::vector<double> range(2 * static_cast<size_t>(m));
    for (int32_t j = 0; j < m; ++j) {
        range[2 * j] = HUGE_VAL;
        range[2 * j + 1] = -HUGE_VAL;
    }
    for (const GRef<GOFunction>& sub : subs) {
        if (sub->GetOutputCount() != m) throw GOSimpleException(GOExceptionCode::kInvalidFunction);
        const std::vector<double> r = sub->GetRange();
        if (r.size() < 2 * static_cast<size_t>(m)) throw GOSimpleException(GOExceptionCode::kInvalidFunction);
        for (int32_t j = 0; j < m; ++j) {
            range[2 * j] = std::min(range[2 * j], r[2 * j]);
            range[2 * j + 1] = std::max(range[2 * j + 1], r[2 * j + 1]);
        }
    }
    const std::vector<double>* declared = GetDeclaredRange();
    if (declared != nullptr && declared->size() < 2 * static_cast<size_t>(m)) throw GAExWrongObjectType();

    points.clear();
    points.push_back(d[0]);
    points.insert(points.end(), bounds.begin(), bounds.end());
    points.push_back(d[1]);
    firstEmpty = !bounds.empty() && bounds.front() == d[0];
    lastEmpty = points[points.size() - 2] == d[1];
    encode = std::move(enc);
    functions = std::move(subs);
    computedRange = std::move(range);
    clip = declared;
    depth = deepest + 1;
    loaded = true;
}

const std::vector<GRef<GOFunction>>& GOFunctionType3::GetFunctions() {
    Load();
    return functions;
}

int32_t GOFunctionType3::GetDepth() {
    Load();
    return depth;
}

void GOFunctionType3::Evaluate(const std::vector<double>& in, std::vector<double>& out) {
    if (!loaded) Load();
    if (in.empty()) {
        out.clear();
        return;
    }
    const double d0 = points.front();
    const double d1 = points.back();
    double x = in[0];
    if (x > d1) x = d1;
    if (x < d0) x = d0;
    const size_t k = functions.size();
    size_t i = 0;
    double t;
    if (firstEmpty && x == d0) {
        t = encode[0];
    } else {
        while (i + 1 < k && !(x < points[i + 1])) ++i;
        if (lastEmpty && x == d1) {
            t = encode[2 * i];
        } else {
            const double e0 = encode[2 * i];
            const double e1 = encode[2 * i + 1];
            const double span = points[i + 1] - points[i];
            t = span != 0 ? e0 + (x - points[i]) * (e1 - e0) / span : e0;
        }
    }
    scratchIn.assign(1, t);
    // The subfunction writes the caller's output directly: the input it
    // reads is this function's own copy, and a nested call of this function
    // does not happen, as a function never contains itself.
    functions[i]->Evaluate(scratchIn, out);
    ClipToRange(out, 0, clip);
}

int32_t GOFunctionType3::GetOutputCount() {
    Load();
    return functions[0]->GetOutputCount();
}

int32_t GOFunctionType3::GetRangeSize() {
    Load();
    return functions[0]->GetRangeSize();
}

std::vector<double> GOFunctionType3::GetRange() {
    Load();
    const std::vector<double>* range = GetDeclaredRange();
    return range != nullptr ? *range : computedRange;
}

bool GOFunctionType3::CanSetOutputCount(int32_t n) {
    Load();
    for (const GRef<GOFunction>& sub : functions) {
        if (!sub->CanSetOutputCount(n)) return false;
    }
    return true;
}

bool GOFunctionType3::SetOutputCount(int32_t n) {
    if (!CanSetOutputCount(n)) return false;
    for (const GRef<GOFunction>& sub : functions) sub->SetOutputCount(n);
    return true;
}
