#include "pdf/resources/GOColorSpaceResource.h"

#include "base/core/GBuffer.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAName.h"
#include "pdf/processing/GOVisitor.h"

namespace {

const GBuffer kPattern("Pattern");

struct FamilyName {
    const char* name;
    int32_t family;
};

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

}  // namespace

GOColorSpaceResource::~GOColorSpaceResource() = default;

const GOObjectKindSet& GOColorSpaceResource::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kColorSpaceResource);
    return kinds;
}

int32_t GOColorSpaceResource::GetFamily() const {
    GAObject name = GetObject();
    if (!name.IsValid()) return kUnknownFamily;
    if (name.GetType() == kGAArrayType) {
        const GAArray array(name);
        if (array.GetCount() == 0) return kUnknownFamily;
        name = array.Get(0);
    }
    if (name.GetType() != kGANameType) return kUnknownFamily;
    const GBuffer bytes = GAName(name).GetBytes();
    for (const FamilyName& family : kFamilies) {
        if (bytes == GBuffer(family.name)) return family.family;
    }
    return kUnknownFamily;
}

bool GOColorSpaceResource::IsUniform() const {
    GAObject family = GetObject();
    if (family.GetType() == kGAArrayType) {
        const GAArray array(family);
        if (array.GetCount() == 0) return true;
        family = array.Get(0);
    }
    return !(family.GetType() == kGANameType && GAName(family).GetBytes() == kPattern);
}

// The copy always gets an object of its own.
GOObject* GOColorSpaceResource::Clone(GOCloneStrategy* strategy) {
    GAObject object = GetObject();
    const bool own = MapObject(object, strategy, true);
    return EnterCopy(new GOColorSpaceResource(object), own);
}

GODeviceColorSpace::~GODeviceColorSpace() = default;

const GOObjectKindSet& GODeviceColorSpace::GetKindSet() const {
    static const GOObjectKindSet kinds = GOColorSpaceResource::GetKindSet() |
                                         GOObjectKindSet(GOObjectKind::kUniformColorSpace) |
                                         GOObjectKindSet(GOObjectKind::kDeviceColorSpace);
    return kinds;
}

GOObject* GODeviceColorSpace::Clone(GOCloneStrategy*) { return new GODeviceColorSpace(GetObject()); }

void GOColorSpaceResource::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}
