#include "pdf/color/GOColorState.h"

#include <cmath>

#include "base/core/GNumericHelpers.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/resources/GOColorSpaceResource.h"

namespace {

// The component count of a family; 0 when it is not known here.
int32_t ComponentCount(int32_t family) {
    switch (family) {
        case GOColorSpaceResource::kDeviceGray:
        case GOColorSpaceResource::kCalGray:
        case GOColorSpaceResource::kIndexed:
        case GOColorSpaceResource::kSeparation:
            return 1;
        case GOColorSpaceResource::kDeviceRGB:
        case GOColorSpaceResource::kCalRGB:
        case GOColorSpaceResource::kLab:
            return 3;
        case GOColorSpaceResource::kDeviceCMYK:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

GOColor::GOColor() { components.Append(0); }

GOColor::GOColor(GOColorSpaceResource* space, const GArray<double>& components)
    : space(space), components(components) {}

GOColor::GOColor(const GOColor& other) = default;

GOColor& GOColor::operator=(const GOColor& other) = default;

GOColor::~GOColor() = default;

int32_t GOColor::GetFamily() const {
    return space ? space->GetFamily() : static_cast<int32_t>(GOColorSpaceResource::kDeviceGray);
}

void GOColor::SetSpace(GOColorSpaceResource* value) {
    space.Reset(value);
    const int32_t family = GetFamily();
    if (family == GOColorSpaceResource::kPatternFamily) {
        ClearValue();
        return;
    }
    const int32_t count = ComponentCount(family);
    if (count == 0 || (hasValue && components.GetCount() == count)) return;
    components.SetSize(0);
    for (int32_t i = 0; i < count; ++i) components.Append(0);
    if (family == GOColorSpaceResource::kDeviceCMYK) components[3] = 1;
    hasValue = true;
}

void GOColor::SetValue(const GArray<double>& value) {
    components.Assign(value);
    hasValue = true;
}

void GOColor::ClearValue() {
    components.SetSize(0);
    hasValue = false;
}

bool GOColor::IsSpaceEqual(const GOColor& other) const {
    if (space == other.space) return true;
    if (GetFamily() != other.GetFamily()) return false;
    // A null space is DeviceGray, like a named one.
    if (!space || !other.space) return GetFamily() == GOColorSpaceResource::kDeviceGray;
    return space->GetObject().IsEqual(other.space->GetObject());
}

bool GOColor::IsValueEqual(const GOColor& other, double tolerance) const {
    if (hasValue != other.hasValue) return false;
    if (!hasValue) return true;
    if (components.GetCount() != other.components.GetCount()) return false;
    for (int32_t i = 0; i < components.GetCount(); ++i)
        if (!GAlmostEqual(false, components[i], other.components[i], tolerance)) return false;
    return true;
}

bool GOColor::IsEqual(const GOColor& other, double tolerance) const {
    return IsSpaceEqual(other) && IsValueEqual(other, tolerance);
}

GOColor GOColor::Clone(GOCloneStrategy* strategy) const {
    GOColor copy(*this);
    if (space && strategy != nullptr)
        copy.space.Reset(static_cast<GOColorSpaceResource*>(strategy->MapResource(space.Get())));
    return copy;
}

GOColorState::GOColorState(const GOColorState& other, GOCloneStrategy* strategy)
    : GOStatePart(),
      GFastAllocatable(),
      fill(other.fill.Clone(strategy)),
      stroke(other.stroke.Clone(strategy)) {}

GOColorState::~GOColorState() = default;

GOColorState* GOColorState::Clone(GOCloneStrategy* strategy) const {
    return new GOColorState(*this, strategy);
}

bool GOColorState::IsEqual(const GOColorState& other, double tolerance) const {
    return fill.IsEqual(other.fill, tolerance) && stroke.IsEqual(other.stroke, tolerance);
}
