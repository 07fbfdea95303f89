/*
 * Keeps a colour as a colour space with a value that suits it, and joins a stroke and a fill
 * colour into one state part. Except in Typed, a value that arrives from outside goes through
 * Convert, which lets the space turn it into its own kind or drop it. A change of space therefore
 * converts the old value as well. A null space stands for DeviceGray throughout. Copies share the
 * space but clone the value, and comparisons look at the space before the value.
 */
#include "pdf/color/GOColorState.h"

#include <utility>

#include "base/core/GNumericHelpers.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOObjectFactory.h"

GOColor::GOColor() = default;

// Leaves the value null; SetSpace is the call that fills in a default.
GOColor::GOColor(GOColorSpaceResource* space) : space(space) {}

// Convert may give null, so a colour built with a value can still end up without one.
GOColor::GOColor(GOColorSpaceResource* space, std::unique_ptr<GOColorValue> value)
    : space(space), value(Convert(space, std::move(value))) {}

GOColor::GOColor(GOColorSpaceResource* space, const GArray<double>& components)
    : GOColor(space, std::make_unique<GOColorNValue>(components)) {}

// Stores the value without Convert, so the caller must pass one that already has the kind the
// space expects.
std::unique_ptr<GOColor> GOColor::Typed(GOColorSpaceResource* space, std::unique_ptr<GOColorValue> value) {
    auto color = std::make_unique<GOColor>(space);
    color->value = std::move(value);
    return color;
}

GOColor::GOColor(const GOColor& other)
    : GFastAllocatable(), space(other.space), value(other.value ? other.value->Clone() : nullptr) {}

GOColor& GOColor::operator=(const GOColor& other) {
    if (this == &other) return *this;
    // The clone is made before either member changes, so an exception from it leaves this colour
    // as it was.
    std::unique_ptr<GOColorValue> copy = other.value ? other.value->Clone() : nullptr;
    space = other.space;
    value = std::move(copy);
    return *this;
}

GOColor::~GOColor() = default;

std::unique_ptr<GOColorValue> GOColor::Convert(GOColorSpaceResource* space,
                                               std::unique_ptr<GOColorValue> value) {
    if (!value) return nullptr;
    if (space != nullptr) return space->ConvertValue(std::move(value));
    // No space: DeviceGray's rule.
    if (value->GetKind() == GOColorValue::kTint) return value;
    // A list of one number becomes a tint, so {0.5} turns into tint 0.5; {0.1, 0.2, 0.3} does not
    // fit gray and gives null.
    if (value->GetKind() != GOColorValue::kColorN || value->GetComponentCount() != 1) return nullptr;
    return std::make_unique<GOTintValue>(value->GetComponentArray()[0]);
}

int32_t GOColor::GetFamily() const {
    return space ? space->GetFamily() : static_cast<int32_t>(GOColorSpaceResource::kDeviceGray);
}

GArray<double> GOColor::GetComponents() const {
    return value ? value->GetComponentArray() : GArray<double>();
}

void GOColor::SetSpace(GOColorSpaceResource* newSpace) {
    // The old value is converted first and kept if it survives. A default is made only when
    // nothing is left, while SetColorSpace alone would leave the value null.
    SetColorSpace(newSpace);
    if (GetFamily() == GOColorSpaceResource::kPatternFamily) {
        value.reset();
        return;
    }
    if (!value) {
        value = space ? space->CreateDefaultValue() : std::make_unique<GOTintValue>();
    }
}

void GOColor::SetColorSpace(GOColorSpaceResource* newSpace) {
    space.Reset(newSpace);
    // The member is moved from and assigned in one statement; Convert takes over the old value and
    // hands back what the new space accepts.
    value = Convert(newSpace, std::move(value));
}

void GOColor::SetColorSpace(GOColorSpaceResource* newSpace, std::unique_ptr<GOColorValue> newValue) {
    space.Reset(newSpace);
    value = Convert(newSpace, std::move(newValue));
}

void GOColor::SetColorValue(std::unique_ptr<GOColorValue> newValue) {
    value = Convert(space.Get(), std::move(newValue));
}

void GOColor::SetValue(const GArray<double>& components) {
    SetColorValue(std::make_unique<GOColorNValue>(components));
}

bool GOColor::IsSpaceEqual(const GOColor& other) const {
    // Covers two null spaces as well, so past this line at most one of them is null.
    if (space == other.space) return true;
    // A null space is DeviceGray, like a named one.
    if (!space || !other.space)
        return GetFamily() == other.GetFamily() && GetFamily() == GOColorSpaceResource::kDeviceGray;
    return space->IsEqual(*other.space);
}

bool GOColor::IsValueEqual(const GOColor& other, double tolerance) const {
    if (!value || !other.value) return !value && !other.value;
    // A tint of 0.5 and a list holding just 0.5 differ, even though their components agree.
    if (value->GetKind() != other.value->GetKind()) return false;
    // The thread's scratch lists: a comparison makes no arrays.
    thread_local GArray<double> a;
    thread_local GArray<double> b;
    // The lists keep what the previous comparison on this thread put in them, so they must be
    // emptied before GetComponents fills them.
    a.SetSize(0);
    b.SetSize(0);
    value->GetComponents(a);
    other.value->GetComponents(b);
    if (a.GetCount() != b.GetCount()) return false;
    for (int32_t i = 0; i < a.GetCount(); ++i)
        if (!GAlmostEqual(false, a[i], b[i], tolerance)) return false;
    return true;
}

bool GOColor::IsEqual(const GOColor& other, double tolerance) const {
    return IsSpaceEqual(other) && IsValueEqual(other, tolerance);
}

bool GOColor::IsEqual(const GOColor& other) const {
    if (!IsSpaceEqual(other)) return false;
    if (!value || !other.value) return !value && !other.value;
    return value->IsEqual(*other.value);
}

bool GOColor::IsEquivalent(const GOColor& other) const {
    bool spaces = space == other.space;
    if (!spaces) {
        if (space && other.space)
            spaces = space->IsEquivalent(*other.space);
        else
            spaces = IsSpaceEqual(other);
    }
    if (!spaces) return false;
    if (!value || !other.value) return !value && !other.value;
    return value->IsEqual(*other.value);
}

std::unique_ptr<GOColor> GOColor::CreateBaseColor() const {
    if (!space) return nullptr;
    switch (space->GetFamily()) {
        case GOColorSpaceResource::kShadingPattern: {
            // A shading without a colour space has no colour below.
            GOColorSpaceResource* base = space->GetBaseSpace();
            return base != nullptr ? std::make_unique<GOColor>(base) : nullptr;
        }
        case GOColorSpaceResource::kColoredTilingPattern:
        case GOColorSpaceResource::kPatternFamily:
            return nullptr;
        case GOColorSpaceResource::kUncoloredTilingPattern:
            // The value of an uncoloured pattern is already given in terms of the base space, so
            // it moves down as a clone.
            return std::make_unique<GOColor>(space->GetBaseSpace(), value ? value->Clone() : nullptr);
        default:
            break;
    }
    auto* uniform = dynamic_cast<GOUniformColorSpace*>(space.Get());
    if (uniform == nullptr) {
        // A family whose class is not built yet ends the chain here.
        return std::make_unique<GOColor>(*this);
    }
    // With a value the space works out the colour one step down; without one, just the base space
    // is passed on.
    if (value) return uniform->CreateBaseColor(*value);
    return std::make_unique<GOColor>(space->GetBaseSpace());
}

std::unique_ptr<GOColor> GOColor::CreateResolvedColor() const {
    if (!value || !space) return nullptr;
    if (space->GetFamily() == GOColorSpaceResource::kUncoloredTilingPattern) {
        // The pattern layer is taken off and the rest resolved by recursion, so a value that the
        // base space does not accept ends in null.
        const GOColor base(space->GetBaseSpace(), value->Clone());
        return base.CreateResolvedColor();
    }
    if (!space->IsUniform()) return nullptr;
    auto* uniform = dynamic_cast<GOUniformColorSpace*>(space.Get());
    if (uniform == nullptr) return std::make_unique<GOColor>(*this);
    return uniform->CreateResolvedColor(*value);
}

GOColor GOColor::Clone(GOCloneStrategy* strategy) const {
    GOColor copy(*this);
    // A space of every thread is the same in every document; mapping it would
    // copy its object on this thread.
    if (space && strategy != nullptr && !space->IsSharedAcrossThreads()) {
        copy.space.Reset(static_cast<GOColorSpaceResource*>(strategy->MapResource(space.Get())));
        // The mapped space may differ from the old one, so the cloned value is converted again to
        // suit it.
        copy.value = Convert(copy.space.Get(), std::move(copy.value));
    }
    return copy;
}

// The factory's DeviceGray space counts atomically: default states are made
// on every thread. Before the engine starts there is none, and the null
// space stands for DeviceGray.
GOColorState::GOColorState() {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    GOColorSpaceResource* gray = factory != nullptr ? factory->GetDeviceGraySpace() : nullptr;
    // Stroke and fill share the one gray space, but each owns a value of its own.
    stroke.SetColorSpace(gray, std::make_unique<GOTintValue>());
    fill.SetColorSpace(gray, std::make_unique<GOTintValue>());
}

GOColorState::GOColorState(const GOColorState& other, GOCloneStrategy* strategy)
    : GOStatePart(),
      GFastAllocatable(),
      stroke(other.stroke.Clone(strategy)),
      fill(other.fill.Clone(strategy)) {}

GOColorState::~GOColorState() = default;

GOColorState* GOColorState::Clone(GOCloneStrategy* strategy) const {
    // The caller receives a new object; a null strategy makes a plain copy that keeps the same
    // spaces.
    return new GOColorState(*this, strategy);
}

bool GOColorState::IsEqual(const GOColorState& other, double tolerance) const {
    return fill.IsEqual(other.fill, tolerance) && stroke.IsEqual(other.stroke, tolerance);
}
