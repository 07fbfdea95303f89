#include "pdf/color/GOSpecialColorSpace.h"

#include <algorithm>

#include "base/core/GException.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/color/GOFunction.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

constexpr int32_t kNoTintTransform = 1112013;
constexpr int32_t kTintTransformNotSet = 1112014;
constexpr int32_t kNoAlternate = 1112024;
constexpr int32_t kAlternateNotSet = 1112025;

constexpr int32_t kAlternateElement = 2;
constexpr int32_t kTintElement = 3;

GOObjectFactory& Factory() {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) throw GOSimpleException(kNoAlternate);
    return *factory;
}

// Stores value, imported into the array's document, at index.
void StoreElement(GAArray& array, int32_t index, GAObject value) {
    GAImportInto(value, array.GetDoc(), array.GetImp()->IsInline());
    array.Put(index, value);
}

}  // namespace

GOSpecialColorSpace::GOSpecialColorSpace(const GAObject& array) : GOUniformColorSpace(array) {}

GOSpecialColorSpace::~GOSpecialColorSpace() = default;

const GOObjectKindSet& GOSpecialColorSpace::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOUniformColorSpace::GetKindSet() | GOObjectKindSet(GOObjectKind::kSpecialColorSpace);
    return kinds;
}

GOColorSpaceResource* GOSpecialColorSpace::GetResolvedSpace() { return GetAlternateSpace().Get(); }

void GOSpecialColorSpace::ClearCachedState() {
    alternate.Reset();
    deviceAlternate = nullptr;
    tintTransform.Reset();
}

bool GOSpecialColorSpace::LeadsBack(GOColorSpaceResource* space) {
    for (int32_t step = 0; space != nullptr && step < kMaxResolveSteps; ++step) {
        if (space == this) return true;
        if (auto* special = dynamic_cast<GOSpecialColorSpace*>(space)) {
            // Only kept alternates hold references that could close a ring.
            space = special->alternate.Get();
            continue;
        }
        GOColorSpaceResource* base = nullptr;
        try {
            base = space->GetBaseSpace();
        } catch (const GException&) {
            return false;
        }
        if (base == space) return false;
        space = base;
    }
    // A chain this long is taken as a ring.
    return space != nullptr;
}

GRef<GOColorSpaceResource> GOSpecialColorSpace::GetAlternateSpace() {
    if (alternate) return alternate;
    GRef<GOColorSpaceResource> space;
    try {
        space = Factory().GetColorSpace(GetArray().Get(kAlternateElement));
    } catch (const GException&) {
        throw GOSimpleException(kNoAlternate);
    }
    if (!space || LeadsBack(space.Get())) throw GOSimpleException(kNoAlternate);
    alternate = space;
    deviceAlternate = dynamic_cast<GODeviceColorSpace*>(space.Get());
    return alternate;
}

void GOSpecialColorSpace::SetAlternateSpace(GOColorSpaceResource* space) {
    CheckPreparedForChange();
    if (space == nullptr) throw GOSimpleException(kAlternateNotSet);
    try {
        GAArray array = GetArray();
        StoreElement(array, kAlternateElement, space->GetObject());
    } catch (const GException&) {
        throw GOSimpleException(kAlternateNotSet);
    }
    alternate.Reset();
    deviceAlternate = nullptr;
}

GRef<GOFunction> GOSpecialColorSpace::GetTintTransform() {
    if (tintTransform) return tintTransform;
    GRef<GOFunction> function;
    try {
        GOObjectFactory* factory = GOObjectFactory::GetInstance();
        if (factory != nullptr) function = factory->GetFunction(GetArray().Get(kTintElement));
    } catch (const GException&) {
        throw GOSimpleException(kNoTintTransform);
    }
    if (!function) throw GOSimpleException(kNoTintTransform);
    tintTransform = function;
    return tintTransform;
}

void GOSpecialColorSpace::SetTintTransform(GOFunction* function) {
    CheckPreparedForChange();
    if (function == nullptr) throw GOSimpleException(kTintTransformNotSet);
    try {
        GAArray array = GetArray();
        StoreElement(array, kTintElement, function->GetObject());
    } catch (const GException&) {
        throw GOSimpleException(kTintTransformNotSet);
    }
    tintTransform.Reset();
}

void GOSpecialColorSpace::ReadInputs(const GOColorValue& value) {
    switch (value.GetKind()) {
        case GOColorValue::kTint:
            inputs.assign(1, static_cast<const GOTintValue&>(value).GetTint());
            break;
        case GOColorValue::kColorN: {
            const GArray<double>& components = static_cast<const GOColorNValue&>(value).GetArray();
            inputs.assign(components.GetData(), components.GetData() + components.GetCount());
            break;
        }
        default:
            scratch.SetSize(0);
            value.GetComponents(scratch);
            inputs.assign(scratch.GetData(), scratch.GetData() + scratch.GetCount());
            break;
    }
}

std::unique_ptr<GOColor> GOSpecialColorSpace::DeviceColor() {
    // A device value of the right count is what ConvertValue would make of
    // the outputs, and a device colour is resolved as it stands.
    const int32_t count = static_cast<int32_t>(outputs.size());
    if (count != deviceAlternate->GetComponentCount()) return nullptr;
    std::unique_ptr<GOColorValue> typed = deviceAlternate->CreateDefaultValue();
    typed->SetComponents(outputs.data(), count);
    return GOColor::Typed(deviceAlternate, std::move(typed));
}

std::unique_ptr<GOColor> GOSpecialColorSpace::ResolveComponents(const GOColorValue& value) {
    if (deviceAlternate != nullptr && tintTransform) {
        // Both read: a device alternate nests nothing.
        ReadInputs(value);
        tintTransform->Evaluate(inputs, outputs);
        return DeviceColor();
    }
    // Alternates that are special spaces themselves nest; a ring is refused
    // where it is read, and this bounds what is left.
    thread_local int32_t depth = 0;
    const Nesting nesting(depth);
    if (nesting.IsTooDeep()) return nullptr;

    if (!tintTransform) GetTintTransform();
    ReadInputs(value);
    tintTransform->Evaluate(inputs, outputs);
    if (!alternate) GetAlternateSpace();
    if (deviceAlternate != nullptr) return DeviceColor();
    scratch.SetSize(0);
    for (double output : outputs) scratch.Append(output);
    std::unique_ptr<GOColorValue> converted =
        alternate->ConvertValue(std::make_unique<GOColorNValue>(scratch));
    if (!converted) return nullptr;
    const GOColor color(alternate.Get(), std::move(converted));
    return color.CreateResolvedColor();
}

void GOSpecialColorSpace::ClampComponents(GOColorValue& value, int32_t count) {
    GArray<double> components = value.GetComponentArray();
    const int32_t clamped = std::min(count, components.GetCount());
    for (int32_t i = 0; i < clamped; ++i) components[i] = std::clamp(components[i], 0.0, 1.0);
    value.SetComponents(components.GetData(), components.GetCount());
}
