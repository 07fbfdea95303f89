#include "pdf/resources/GOColorSpaceResource.h"

#include <algorithm>
#include <utility>

#include "base/core/GBuffer.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

struct FamilyName {
    const char* name;
    int32_t family;
};

// The family names an object may carry (the pattern families other than the
// empty one are told apart by their factory rows, not by a name).
const FamilyName kFamilies[] = {
    {"DeviceRGB", GOColorSpaceResource::kDeviceRGB},
    {"DeviceCMYK", GOColorSpaceResource::kDeviceCMYK},
    {"DeviceGray", GOColorSpaceResource::kDeviceGray},
    {"CalRGB", GOColorSpaceResource::kCalRGB},
    {"Lab", GOColorSpaceResource::kLab},
    {"CalGray", GOColorSpaceResource::kCalGray},
    {"ICCBased", GOColorSpaceResource::kICCBased},
    {"Indexed", GOColorSpaceResource::kIndexed},
    {"Separation", GOColorSpaceResource::kSeparation},
    {"DeviceN", GOColorSpaceResource::kDeviceN},
    {"Pattern", GOColorSpaceResource::kPatternFamily},
};

constexpr int32_t kUnreadableName = 1112000;

// The name object an object's family is read from; invalid when none.
GAObject FamilyObject(const GAObject& object) {
    if (!object.IsValid()) return GAObject();
    if (object.GetType() == kGAArrayType) {
        const GAArray array(object);
        if (array.GetCount() == 0) return GAObject();
        return array.Get(0);
    }
    return object;
}

}  // namespace

GOColorSpaceResource::~GOColorSpaceResource() = default;

const GOObjectKindSet& GOColorSpaceResource::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kColorSpaceResource);
    return kinds;
}

int32_t GOColorSpaceResource::FamilyOfName(const GBuffer& name) {
    for (const FamilyName& family : kFamilies) {
        if (name == GBuffer(family.name)) return family.family;
    }
    return kUnknownFamily;
}

const char* GOColorSpaceResource::FixedFamilyName(int32_t family) {
    switch (family) {
        case kDeviceRGB:
            return "DeviceRGB";
        case kDeviceCMYK:
            return "DeviceCMYK";
        case kDeviceGray:
            return "DeviceGray";
        case kShadingPattern:
            return "ShadingPattern";
        case kColoredTilingPattern:
            return "TilingPattern";
        case kUncoloredTilingPattern:
            return "UncoloredTilingPattern";
        case kTilingBaseSpace:
            return "TilingBaseSpace";
        case kPatternFamily:
            return "EmptyPattern";
        default:
            return nullptr;
    }
}

int32_t GOColorSpaceResource::GetFamily() const {
    try {
        const GAObject name = FamilyObject(GetObject());
        if (!name.IsValid() || name.GetType() != kGANameType) return kUnknownFamily;
        return FamilyOfName(GAName(name).GetBytes());
    } catch (const GAException&) {
        return kUnknownFamily;
    }
}

void GOColorSpaceResource::GetFamilyName(GBuffer& name) const {
    name = GBuffer();
    try {
        const GAObject family = FamilyObject(GetObject());
        if (family.IsValid() && family.GetType() == kGANameType) {
            name = GAName(family).GetBytes();
            return;
        }
    } catch (const GAException&) {
        // Reported below as the unreadable name.
    }
    throw GOSimpleException(kUnreadableName);
}

bool GOColorSpaceResource::IsUniform() const { return GetFamily() != kPatternFamily; }

void GOColorSpaceResource::NormalizeValue(GOColorValue&) const {}

std::unique_ptr<GOColorValue> GOColorSpaceResource::ConvertValue(std::unique_ptr<GOColorValue> value) const {
    return value;
}

std::unique_ptr<GOColorValue> GOColorSpaceResource::CreateDefaultValue() const { return nullptr; }

bool GOColorSpaceResource::IsEqual(const GOColorSpaceResource& other) const {
    if (&other == this) return true;
    if (GetFamily() != other.GetFamily()) return false;
    try {
        return GetObject().IsEqual(other.GetObject());
    } catch (const GAException&) {
        return false;
    }
}

bool GOColorSpaceResource::IsEquivalent(const GOColorSpaceResource& other) const { return IsEqual(other); }

// The copy always gets an object of its own.
GOObject* GOColorSpaceResource::Clone(GOCloneStrategy* strategy) {
    GAObject object = GetObject();
    const bool own = MapObject(object, strategy, true);
    return EnterCopy(new GOColorSpaceResource(object), own);
}

void GOColorSpaceResource::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

GOResource* GOColorSpaceResource::ResourceForObject(const GAObject& object) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return nullptr;
    return factory->GetColorSpace(object).Get();
}

GOUniformColorSpace::~GOUniformColorSpace() = default;

const GOObjectKindSet& GOUniformColorSpace::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOColorSpaceResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kUniformColorSpace);
    return kinds;
}

std::unique_ptr<GOColor> GOUniformColorSpace::CreateBaseColor(const GOColorValue& value) {
    return std::make_unique<GOColor>(this, value.Clone());
}

std::unique_ptr<GOColor> GOUniformColorSpace::CreateResolvedColor(const GOColorValue& value) {
    std::unique_ptr<GOColor> current = CreateBaseColor(value);
    for (int32_t step = 0; current && step < kMaxResolveSteps; ++step) {
        std::unique_ptr<GOColor> next = current->CreateBaseColor();
        if (!next) return nullptr;
        if (next->IsEquivalent(*current)) return next;
        current = std::move(next);
    }
    return nullptr;
}

std::unique_ptr<GOColorValue> GOUniformColorSpace::ConvertToKind(std::unique_ptr<GOColorValue> value,
                                                                 int32_t kind) const {
    if (!value) return nullptr;
    if (value->GetKind() == kind) return value;
    if (value->GetKind() != GOColorValue::kColorN || value->GetComponentCount() != GetComponentCount())
        return nullptr;
    std::unique_ptr<GOColorValue> typed = CreateDefaultValue();
    typed->Assign(*value);
    return typed;
}

GODeviceColorSpace::~GODeviceColorSpace() = default;

const GOObjectKindSet& GODeviceColorSpace::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOUniformColorSpace::GetKindSet() | GOObjectKindSet(GOObjectKind::kDeviceColorSpace);
    return kinds;
}

void GODeviceColorSpace::GetFamilyName(GBuffer& name) const { name = GBuffer(FixedFamilyName(GetFamily())); }

void GODeviceColorSpace::NormalizeValue(GOColorValue& value) const {
    GArray<double> components = value.GetComponentArray();
    for (int32_t i = 0; i < components.GetCount(); ++i) components[i] = std::clamp(components[i], 0.0, 1.0);
    value.SetComponents(components.GetData(), components.GetCount());
}

std::unique_ptr<GOColorValue> GODeviceColorSpace::ConvertValue(std::unique_ptr<GOColorValue> value) const {
    return ConvertToKind(std::move(value), GetValueKind());
}

bool GODeviceColorSpace::IsEqual(const GOColorSpaceResource& other) const {
    return other.GetFamily() == GetFamily();
}

bool GODeviceColorSpace::IsEquivalent(const GOColorSpaceResource& other) const {
    return &other == this || IsEqual(other);
}

int32_t GODeviceColorSpace::GetComponentRanges(GArray<double>& ranges) const {
    ranges.SetSize(0);
    const int32_t count = GetComponentCount();
    for (int32_t i = 0; i < count; ++i) {
        ranges.Append(0.0);
        ranges.Append(1.0);
    }
    return count;
}

GRef<GODeviceColorSpace> GODeviceColorSpace::Make(const GAObject& name) {
    if (!name.IsValid() || name.GetType() != kGANameType) return nullptr;
    switch (FamilyOfName(GAName(name).GetBytes())) {
        case kDeviceGray:
            return GMakeRef<GODeviceGraySpace>(name);
        case kDeviceRGB:
            return GMakeRef<GODeviceRGBSpace>(name);
        case kDeviceCMYK:
            return GMakeRef<GODeviceCMYKSpace>(name);
        default:
            return nullptr;
    }
}

#define G_DEVICE_SPACE(Class, Kind, Value, ...)                                                        \
    Class::~Class() = default;                                                                         \
    const GOObjectKindSet& Class::GetKindSet() const {                                                 \
        static const GOObjectKindSet kinds = GODeviceColorSpace::GetKindSet() | GOObjectKindSet(Kind); \
        return kinds;                                                                                  \
    }                                                                                                  \
    int32_t Class::GetValueKind() const { return GOColorValue::Value; }                                \
    std::unique_ptr<GOColorValue> Class::CreateDefaultValue() const {                                  \
        return std::make_unique<__VA_ARGS__>();                                                        \
    }                                                                                                  \
    GOObject* Class::Clone(GOCloneStrategy* strategy) {                                                \
        GAObject object = GetObject();                                                                 \
        const bool own = MapObject(object, strategy, true);                                            \
        return EnterCopy(new Class(object), own);                                                      \
    }

G_DEVICE_SPACE(GODeviceGraySpace, GOObjectKind::kDeviceGraySpace, kTint, GOTintValue)
G_DEVICE_SPACE(GODeviceRGBSpace, GOObjectKind::kDeviceRGBSpace, kRGB, GORGBValue)
G_DEVICE_SPACE(GODeviceCMYKSpace, GOObjectKind::kDeviceCMYKSpace, kCMYK, GOCMYKValue)

#undef G_DEVICE_SPACE
