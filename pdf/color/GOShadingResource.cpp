/*
 * Gives shadings of different types one face: the resource picks an implementation by ShadingType,
 * forwards calls to it and answers with neutral values when there is none. The implementation base
 * reads colour space, Background, functions and box from the dictionary on first use and keeps
 * them, so a setter has to replace both the entry and the kept value. Colours come from Evaluate,
 * which fills a vector from the functions, and SetComponents, which passes it to the caller's
 * colour. The input and scratch buffers are members, so two evaluations on one shading must not
 * overlap.
 */
#include "pdf/color/GOShadingResource.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/core/GException.h"
#include "base/core/GMatrix.h"
#include "base/core/GName.h"
#include "base/core/GNumericHelpers.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOFunction.h"
#include "pdf/color/GOFunctionType0.h"
#include "pdf/color/GOMeshShadingImp.h"
#include "pdf/color/GOShadingImpType1.h"
#include "pdf/color/GOShadingImpType2.h"
#include "pdf/color/GOShadingImpType3.h"
#include "pdf/color/GShadingFunctionAdapter.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAStream.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

const GName kShadingType("ShadingType");
const GName kColorSpace("ColorSpace");
const GName kBackground("Background");
const GName kBBox("BBox");
const GName kFunction("Function");
const GName kDomain("Domain");
const GName kCoords("Coords");

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Mesh shadings are streams, so their entries are found in the stream's dictionary; the other
// types are plain dictionaries.
GADict DictOf(const GAObject& object) {
    if (object.GetType() == kGAStreamType) return GAStream(object).GetDict();
    return GADict(object);
}

GRef<GOFunction> FactoryFunction(const GAObject& object) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    return factory != nullptr ? factory->GetFunction(object) : GOFunction::Create(object);
}

// The value of no colour of a family, or NaN when the family has none.
double NeutralValue(int32_t family) {
    // No ink is 0 for tints and CMYK, and white is 1 for gray. NaN for the rest makes
    // GetUsedComponentsOfFunctions count each component as used.
    switch (family) {
        case GOColorSpaceResource::kSeparation:
        case GOColorSpaceResource::kDeviceN:
        case GOColorSpaceResource::kDeviceCMYK:
            return 0;
        case GOColorSpaceResource::kDeviceGray:
            return 1;
        default:
            return std::numeric_limits<double>::quiet_NaN();
    }
}

double Clamp(double value, const std::vector<double>* range, size_t i) {
    if (range == nullptr || range->size() < 2 * i + 2) return value;
    // std::clamp needs a low bound not above the high one, which the inner min ensures: a reversed
    // pair 1 0 becomes 0 0, so the result is 0.
    return std::clamp(value, std::min((*range)[2 * i], (*range)[2 * i + 1]), (*range)[2 * i + 1]);
}

}  // namespace

// The common part of every shading type.

GOShadingImp::GOShadingImp(const GAObject& object) : object(object), dict(DictOf(object)) {}

GOShadingImp::~GOShadingImp() = default;

// Ends for a type that does not evaluate its own: the lightest colour first and the darkest last.
// Three additive components run from 1 1 1 to 0 0 0, four subtractive ones from 0 0 0 0 to 1 1 1
// 1. A space that is not uniform gives no components.
void GOShadingImp::GetEndColors(GOColorNValue& first, GOColorNValue& last) {
    GOColorSpaceResource* space = GetColorSpace();
    auto* uniform = dynamic_cast<GOUniformColorSpace*>(space);
    const int32_t count = uniform != nullptr ? uniform->GetComponentCount() : 0;
    const bool additive = GOColorSpaceResource::IsAdditiveSpace(*space);
    const std::vector<double> ones(size_t(std::max(count, 0)), 1.0);
    const std::vector<double> zeros(size_t(std::max(count, 0)), 0.0);
    SetComponents(first, additive ? ones : zeros);
    SetComponents(last, additive ? zeros : ones);
}

// Does not return null: a missing factory, a missing entry, an object-layer exception and a
// resource of another kind end in the same kShadingNoColorSpace exception. The kept reference
// holds the returned space until it is replaced.
GOColorSpaceResource* GOShadingImp::GetColorSpace() {
    if (colorSpace) return colorSpace.Get();
    constexpr int32_t kNoSpace = GOExceptionCode::kShadingNoColorSpace;
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) throw GOSimpleException(kNoSpace);
    GRef<GOColorSpaceResource> space;
    try {
        const GAObject entry = GetColorSpaceObject();
        if (entry.IsValid()) space = factory->GetColorSpace(entry);
    } catch (const GException&) {
        throw GOSimpleException(kNoSpace);
    }
    if (!space || !space->GetKindSet().Contains(GOObjectKind::kColorSpaceResource))
        throw GOSimpleException(kNoSpace);
    colorSpace = space;
    return colorSpace.Get();
}

// Changes the space and, when the component count differs, the number of function outputs with it.
// False is the answer for a null space or for functions that cannot take the new count; a failure
// to write the entry is an exception.
bool GOShadingImp::SetColorSpace(GOColorSpaceResource* space) {
    if (space == nullptr) return false;
    auto* current = dynamic_cast<GOUniformColorSpace*>(GetColorSpace());
    auto* next = dynamic_cast<GOUniformColorSpace*>(space);
    const int32_t had = current != nullptr ? current->GetComponentCount() : 0;
    const int32_t wants = next != nullptr ? next->GetComponentCount() : 0;
    if (had != wants) {
        std::unique_ptr<GFunction> adapter = GetFunction();
        // Asked before anything is written, so a refusal here leaves dictionary and functions as
        // they were. A non-null adapter also means that the list is not empty, which back() below
        // relies on.
        if (!adapter || !adapter->CanSetOutputCount(wants)) return false;
        // Only the last function changes its outputs; it may be shared with
        // other shadings and tint transforms, so it changes as a copy of
        // its own in the shading's document.
        GOFunction* last = GetFunctions().back().Get();
        GAObject copy = last->GetObject();
        if (copy.GetType() == kGADictType || copy.GetType() == kGAStreamType) {
            GADeepCloneStrategy deep;
            copy.Clone(deep, dict.GetDoc());
            const GAObject entry = dict.Get(kFunction);
            if (entry.GetType() == kGAArrayType) {
                // The array may be shared too: a new one of the same
                // functions but the last.
                const GAArray shared(entry);
                GAArray array(dict.GetDoc(), kGADirect);
                for (int32_t i = 0; i + 1 < shared.GetCount(); ++i) {
                    // A direct function has one place: it is copied.
                    GAObject function = shared.Get(i);
                    GAImportInto(function, dict.GetDoc(), false);
                    array.Append(function);
                }
                array.Append(copy);
                dict.Put(kFunction, array);
            } else {
                dict.Put(kFunction, copy);
            }
            // Emptied because LoadFunctions does nothing while the list has entries; the next
            // GetFunction then reads the copy from the dictionary.
            functions.clear();
        }
        adapter = GetFunction();
        if (!adapter || !adapter->SetOutputCount(wants)) return false;
    }
    try {
        SetColorSpaceObject(space->GetObject());
    } catch (const GAException&) {
        throw GOSimpleException(GOExceptionCode::kShadingSetColorSpace);
    }
    // Has to follow SetColorSpaceObject, which drops the kept space; set earlier, it would be
    // lost.
    colorSpace = GRef<GOColorSpaceResource>(space);
    return true;
}

// Intersects BBox with the natural bounds of the type, if it has some, and keeps the result: later
// calls do not look at the dictionary. Without either, the box is infinite.
const GRect& GOShadingImp::GetBBox() {
    if (box) return *box;
    GRect out{-kInfinity, -kInfinity, kInfinity, kInfinity};
    if (dict.Has(kBBox)) {
        const GAArray array = dict.GetArray(kBBox);
        const double e0 = array.GetNumber(0).GetValue();
        const double e1 = array.GetNumber(1).GetValue();
        const double e2 = array.GetNumber(2).GetValue();
        const double e3 = array.GetNumber(3).GetValue();
        // The corners may come in either order: 10 0 0 5 becomes 0 0 10 5.
        out = {std::min(e0, e2), std::min(e1, e3), std::max(e0, e2), std::max(e1, e3)};
    }
    GRect natural;
    if (GetNaturalBounds(natural)) {
        out = {std::max(out.x0, natural.x0), std::max(out.y0, natural.y0), std::min(out.x1, natural.x1),
               std::min(out.y1, natural.y1)};
    }
    // NaN sides count as empty.
    if (!(out.x0 <= out.x1) || !(out.y0 <= out.y1)) out = GRect();
    box = std::make_unique<GRect>(out);
    finiteBox = !out.IsUnbounded();
    return *box;
}

void GOShadingImp::LoadBackground() {
    if (!background.empty() || !dict.Has(kBackground)) return;
    const GAArray array = dict.GetArray(kBackground);
    std::vector<double> values;
    const int32_t count = array.GetCount();
    for (int32_t i = 0; i < count; ++i) values.push_back(array.GetNumber(i).GetValue());
    // Moved in whole after the loop: a number that cannot be read leaves the background empty, and
    // the next call tries again.
    background = std::move(values);
}

const std::vector<double>& GOShadingImp::GetBackground() {
    LoadBackground();
    return background;
}

bool GOShadingImp::SetFunction(GOFunction* function) {
    std::unique_ptr<GFunction> adapter = GetFunction();
    if (function == nullptr || !adapter) return false;
    if (adapter->GetInputCount() != function->GetInputCount() ||
        adapter->GetOutputCount() != function->GetOutputCount() ||
        adapter->GetDomain() != function->GetDomain())
        return false;
    SetFunctionObject(function);
    return true;
}

// Reads the entry afresh at each call and leaves the vector empty when it is no array; the types
// with a default Domain put it in then.
void GOShadingImp::GetDomain(std::vector<double>& domain) {
    domain.clear();
    const GAObject entry = dict.Get(kDomain);
    if (!entry.IsValid() || entry.GetType() != kGAArrayType) return;
    const GAArray array(entry);
    const int32_t count = array.GetCount();
    for (int32_t i = 0; i < count; ++i) domain.push_back(array.GetNumber(i).GetValue());
}

void GOShadingImp::GetUsedComponents(std::vector<uint8_t>& flags, bool) {
    auto* uniform = dynamic_cast<GOUniformColorSpace*>(GetColorSpace());
    flags.assign(size_t(uniform != nullptr ? std::max(uniform->GetComponentCount(), 0) : 0), 1);
}

void GOShadingImp::SetColorSpaceObject(const GAObject& space) {
    GAObject value = space;
    GAImportInto(value, dict.GetDoc(), false);
    dict.Put(kColorSpace, value);
    colorSpace.Reset();
}

GAObject GOShadingImp::GetColorSpaceObject() const { return dict.Get(kColorSpace); }

// An array gives one function per component, in order; any other entry is one function for all
// components. Does nothing once functions are there, so whoever changes the entry must empty the
// list first.
void GOShadingImp::LoadFunctions(const GADict& from) {
    if (!functions.empty() || !from.Has(kFunction)) return;
    const GAObject entry = from.Get(kFunction);
    auto append = [&](const GAObject& object) {
        GRef<GOFunction> function = FactoryFunction(object);
        if (!function) throw GOSimpleException(GOExceptionCode::kInvalidFunction);
        functions.push_back(function);
    };
    if (entry.GetType() == kGAArrayType) {
        const GAArray array(entry);
        const int32_t count = array.GetCount();
        for (int32_t i = 0; i < count; ++i) append(array.Get(i));
    } else {
        append(entry);
    }
}

const std::vector<GRef<GOFunction>>& GOShadingImp::GetFunctions() {
    LoadFunctions(dict);
    return functions;
}

// Joins the functions into one object for asking about counts and Domain; null when there are
// none. It is built from plain pointers, while the references stay in the list, so a change of the
// list calls for a new adapter.
std::unique_ptr<GFunction> GOShadingImp::GetFunction() {
    const std::vector<GRef<GOFunction>>& list = GetFunctions();
    if (list.empty()) return nullptr;
    std::vector<GFunction*> parts;
    parts.reserve(list.size());
    for (const GRef<GOFunction>& function : list) parts.push_back(function.Get());
    return std::make_unique<GShadingFunctionAdapter>(parts);
}

void GOShadingImp::SetFunctionObject(GOFunction* function) {
    // Taken first, because function may be held by the very list that is emptied below.
    GAObject value = function->GetObject();
    GAImportInto(value, dict.GetDoc(), false);
    dict.Put(kFunction, value);
    while (!functions.empty()) functions.pop_back();
    LoadFunctions(dict);
}

void GOShadingImp::Evaluate(const std::vector<double>& in, std::vector<double>& out) {
    const std::vector<GRef<GOFunction>>& list = GetFunctions();
    // Every function sets the whole of its output: no clearing first, whose
    // refill would zero it each time.
    if (list.size() == 1) {
        list[0]->Evaluate(in, out);
        return;
    }
    // Several functions give one component each. scratch takes their output, since each one
    // overwrites the whole vector it is given; a function with no output counts as 0.
    out.clear();
    for (const GRef<GOFunction>& function : list) {
        function->Evaluate(in, scratch);
        out.push_back(scratch.empty() ? 0.0 : scratch[0]);
    }
}

void GOShadingImp::EvaluateAt(double t, std::vector<double>& out) {
    input.resize(1);
    input[0] = t;
    Evaluate(input, out);
}

// Sets the flag of each output that may differ from neutral somewhere. Flags are raised and not
// lowered, so the results of several functions add up in one vector, and those already set are
// skipped. In doubt an output counts as used.
void GOShadingImp::MarkUsedOutputs(GOFunction& function, std::vector<uint8_t>& flags, double neutral) {
    switch (function.GetFunctionType()) {
        case kGOFunctionExponential: {
            auto& f = static_cast<GOFunctionType2&>(function);
            f.Load();
            const std::vector<double>& c0 = f.GetC0();
            const std::vector<double>& c1 = f.GetC1();
            const std::vector<double>* range = f.GetDeclaredRange();
            for (size_t i = 0; i < flags.size(); ++i) {
                if (flags[i] != 0) continue;
                // A declared range from neutral to neutral pins the output, whatever the
                // coefficients are.
                if (range != nullptr && range->size() >= 2 * i + 2 && (*range)[2 * i] == neutral &&
                    (*range)[2 * i + 1] == neutral)
                    continue;
                const double a = i < c0.size() ? c0[i] : 0.0;
                const double b = i < c1.size() ? c1[i] : 0.0;
                // The function is C0 + x^N * (C1 - C0). Unequal ends mean that it varies; equal
                // ends leave a constant to compare after clamping. With neutral 0, C0 and C1 both
                // 0 0.5 mark the second output alone. An exponent of 0 makes x^N 1, so the value
                // is C1 throughout and C0 plays no part.
                if (f.GetExponent() != 0) {
                    if (a != b || Clamp(a, range, i) != neutral) flags[i] = 1;
                } else if (Clamp(b, range, i) != neutral) {
                    flags[i] = 1;
                }
            }
            return;
        }
        case kGOFunctionSampled: {
            auto& f = static_cast<GOFunctionType0&>(function);
            const std::vector<double> range = f.GetRange();
            const std::vector<double>& samples = f.GetSamples();
            const size_t n = std::max<size_t>(range.size() / 2, 1);
            std::vector<double> first;
            // One decoded value is enough: if it is neutral and the raw samples of that output are
            // all alike, the output is neutral throughout.
            f.EvaluateSample(std::vector<double>(size_t(f.GetInputCount()), 0.0), first);
            for (size_t i = 0; i < flags.size(); ++i) {
                if (flags[i] != 0) continue;
                if (range.size() >= 2 * i + 2 && range[2 * i] == neutral && range[2 * i + 1] == neutral)
                    continue;
                if (i < first.size() && first[i] != neutral) {
                    flags[i] = 1;
                    continue;
                }
                // The samples of the outputs are interleaved: with four outputs, output 1 is at 1,
                // 5, 9 and so on.
                for (size_t k = i; k < samples.size(); k += n) {
                    if (samples[k] != samples[i]) {
                        flags[i] = 1;
                        break;
                    }
                }
            }
            return;
        }
        case kGOFunctionStitching: {
            auto& f = static_cast<GOFunctionType3&>(function);
            f.Load();
            const std::vector<GRef<GOFunction>>& subs = f.GetFunctions();
            if (subs.empty()) {
                std::fill(flags.begin(), flags.end(), uint8_t{1});
                return;
            }
            for (const GRef<GOFunction>& sub : subs) {
                // The parts add to the same flags, so the rest can be skipped when there is none
                // left to raise.
                if (std::all_of(flags.begin(), flags.end(), [](uint8_t flag) { return flag != 0; })) return;
                MarkUsedOutputs(*sub, flags, neutral);
            }
            return;
        }
        default:
            std::fill(flags.begin(), flags.end(), uint8_t{1});
            return;
    }
}

// Answers which colour components the shading may paint, starting from none and raising flags for
// the Background and then for the functions. A component left at 0 keeps the neutral value, such
// as no ink, throughout.
void GOShadingImp::GetUsedComponentsOfFunctions(std::vector<uint8_t>& flags, bool withBackground) {
    GOColorSpaceResource* space = GetColorSpace();
    auto* uniform = dynamic_cast<GOUniformColorSpace*>(space);
    const size_t n = size_t(uniform != nullptr ? std::max(uniform->GetComponentCount(), 0) : 0);
    flags.assign(n, 0);
    const double neutral = NeutralValue(space->GetFamily());
    if (std::isnan(neutral)) {
        std::fill(flags.begin(), flags.end(), uint8_t{1});
        return;
    }
    if (withBackground) {
        const std::vector<double>& values = GetBackground();
        for (size_t j = 0; j < n && j < values.size(); ++j) {
            if (values[j] != neutral) flags[j] = 1;
        }
    }
    const std::vector<GRef<GOFunction>>& list = GetFunctions();
    if (list.size() == 1) {
        MarkUsedOutputs(*list[0], flags, neutral);
        return;
    }
    for (size_t j = 0; j < n && j < list.size(); ++j) {
        if (flags[j] != 0) continue;
        // Evaluate takes just the first output of each function in a list, so one flag is examined
        // and then copied to the component's place.
        std::vector<uint8_t> one(1, 0);
        MarkUsedOutputs(*list[j], one, neutral);
        flags[j] = one[0];
    }
}

// Solves x = a*u + c*v + e and y = b*u + d*v + f for u and v. A nearly singular matrix has no
// usable inverse, and the point comes back unchanged.
GPoint GOShadingImp::MapInverse(const GMatrix& m, const GPoint& p) {
    constexpr double kSingular = 1e-30;
    if (m.b == 0 && m.c == 0) {
        if (std::fabs(m.a) < kSingular || std::fabs(m.d) < kSingular) return p;
        // Without skew the axes separate: a 2, d 4, e 10 and f 0 take (14, 8) to (2, 2).
        return {(p.x - m.e) / m.a, (p.y - m.f) / m.d};
    }
    const double det = m.a * m.d - m.b * m.c;
    if (std::fabs(det) < kSingular) return p;
    return {(m.d * p.x - m.c * p.y + m.c * m.f - m.d * m.e) / det,
            (m.a * p.y - m.b * p.x + m.b * m.e - m.a * m.f) / det};
}

bool GOShadingImp::IsOutsideBox(const GPoint& p) {
    // Must come before the test of finiteBox, which GetBBox sets.
    const GRect& b = box ? *box : GetBBox();
    if (!finiteBox) return false;
    // Points on the edge are inside; a NaN coordinate counts as outside.
    return !(b.x0 <= p.x && p.x <= b.x1 && b.y0 <= p.y && p.y <= b.y1);
}

// The answer for a point the gradient does not reach: the Background colour, or false with out
// untouched when there is none.
bool GOShadingImp::BackgroundAnswer(GOColorNValue& out) {
    const std::vector<double>& values = GetBackground();
    if (values.empty()) return false;
    SetComponents(out, values);
    return true;
}

void GOShadingImp::SetComponents(GOColorNValue& out, const std::vector<double>& values) {
    out.SetComponents(values.data(), int32_t(values.size()));
}

// The resource.

GOShadingResource::GOShadingResource(const GAObject& object) : GOResource(object), imp(CreateImp(object)) {}

GOShadingResource::~GOShadingResource() = default;

// Null for a type outside 1 to 7, which the forwarding methods below take as a shading without
// content.
std::unique_ptr<GOShadingImp> GOShadingResource::CreateImp(const GAObject& object) {
    const double value = DictOf(object).GetNumber(kShadingType).GetValue();
    // Truncated; NaN and values beyond the int range make none.
    if (!(value >= 1 && value < 8)) return nullptr;
    switch (static_cast<int32_t>(value)) {
        case 1:
            return std::make_unique<GOShadingImpType1>(object);
        case 2:
            return std::make_unique<GOShadingImpType2>(object);
        case 3:
            return std::make_unique<GOShadingImpType3>(object);
        case 4:
            return std::make_unique<GOShadingImpType4>(object);
        case 5:
            return std::make_unique<GOShadingImpType5>(object);
        case 6:
        case 7:
            return std::make_unique<GOShadingImpType6_7>(object, static_cast<int32_t>(value));
        default:
            return nullptr;
    }
}

const GOObjectKindSet& GOShadingResource::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kShadingResource);
    return kinds;
}

GOObject* GOShadingResource::Clone(GOCloneStrategy* strategy) {
    GAObject object = GetObject();
    const bool own = MapObject(object, strategy, false);
    return EnterCopy(new GOShadingResource(object), own);
}

void GOShadingResource::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
    if (!imp) return;
    GOVisitGuarded(visitor, [&] {
        GOProcessingStrategy* strategy = visitor->GetProcessingStrategy();
        // The shading is cloned only when the strategy answers true for its colour space; the
        // replacement is then reported in its place.
        if (strategy == nullptr || !strategy->ProcessResource(imp->GetColorSpace(), visitor)) return;
        GRef<GOResource> replacement = strategy->CloneResource(this);
        if (replacement) strategy->ResourceReplaced(this, replacement.Get(), false);
    });
}

GOResource* GOShadingResource::ResourceForObject(const GAObject& object) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return nullptr;
    return factory->GetShading(object).Get();
}

void GOShadingResource::SetObject(const GAObject& value) {
    // Dropped first, so that if a step below throws, the resource has no implementation rather
    // than one for the old object.
    imp.reset();
    GOResource::SetObject(value);
    imp = CreateImp(value);
}

int32_t GOShadingResource::GetShadingType() const { return imp ? imp->GetShadingType() : 0; }

bool GOShadingResource::GetColorAt(const GPoint& p, GOColorNValue& out, bool extend) {
    return imp && imp->GetColorAt(p, out, extend);
}

GOColorSpaceResource* GOShadingResource::GetColorSpace() { return imp ? imp->GetColorSpace() : nullptr; }

bool GOShadingResource::SetColorSpace(GOColorSpaceResource* space) {
    return imp && imp->SetColorSpace(space);
}

std::vector<double> GOShadingResource::GetBackground() {
    return imp ? imp->GetBackground() : std::vector<double>();
}

GRect GOShadingResource::GetBBox() { return imp ? imp->GetBBox() : GRect(); }

void GOShadingResource::GetEndColors(GOColorNValue& first, GOColorNValue& last) {
    if (imp) {
        imp->GetEndColors(first, last);
        return;
    }
    first.SetComponents(nullptr, 0);
    last.SetComponents(nullptr, 0);
}

// Converts between axial and radial by editing the Coords array in place; other types, and a
// change to the same type, are refused. The count check comes before the first write, so a short
// array leaves the shading as it was.
bool GOShadingResource::ChangeShadingType(int32_t type) {
    const int32_t current = GetShadingType();
    if ((current != 2 && current != 3) || (type != 2 && type != 3) || type == current) return false;
    GADict dict = DictOf(GetObject());
    GAArray coords = dict.GetArray(kCoords);
    const GADoc doc = dict.GetDoc();
    if (type == 3) {
        if (coords.GetCount() < 4) throw GAExWrongObjectType();
        const double x0 = coords.GetNumber(0).GetValue();
        const double y0 = coords.GetNumber(1).GetValue();
        const double x1 = coords.GetNumber(2).GetValue();
        const double y1 = coords.GetNumber(3).GetValue();
        // The first circle gets the axis length as radius and the second gets 0: Coords 0 0 3 4
        // become 0 0 5 3 4 0. Coincident points would give two circles of radius 0, hence the
        // fixed 100.
        const double radius = GAlmostEqual(false, x0, y0, x1, y1)
                                  ? 100.0
                                  : std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
        imp.reset();
        dict.Put(kShadingType, GANumber(doc, kGADirect, type));
        coords.Insert(2, GANumber(doc, kGADirect, radius));
        coords.Append(GANumber(doc, kGADirect, 0));
    } else {
        if (coords.GetCount() < 6) throw GAExWrongObjectType();
        imp.reset();
        dict.Put(kShadingType, GANumber(doc, kGADirect, type));
        // Highest index first, since removing entry 2 moves the later ones down. 0 0 5 3 4 0
        // becomes 0 0 3 4, and the radii are lost.
        coords.Remove(5);
        coords.Remove(2);
    }
    imp = CreateImp(GetObject());
    return true;
}
