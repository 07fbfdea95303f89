#pragma once

#include <cstdint>

#include "pdf/objects/GAObject.h"
#include "pdf/resources/GOResource.h"

// A colour-space resource over its PDF object: a name (DeviceRGB, Pattern,
// ...) or an array whose first element names the family.
class GOColorSpaceResource : public GOResource {
public:
    // The family bits of a space.
    enum Family : int32_t {
        kUnknownFamily = 0,
        kIndexed = 0x10,
        kSeparation = 0x20,
        kDeviceN = 0x40,
        kDeviceRGB = 0x201,
        kDeviceCMYK = 0x202,
        kDeviceGray = 0x208,
        kCalRGB = 0x401,
        kLab = 0x404,
        kCalGray = 0x408,
        kICCBased = 0x480,
        kPatternFamily = 0x8000,
    };

    explicit GOColorSpaceResource(const GAObject& object) : GOResource(object) {}
    ~GOColorSpaceResource() override;

    // {object, resource, colour-space resource}.
    const GOObjectKindSet& GetKindSet() const override;
    // By the family name (an array's first element); 0 for a name no
    // family has.
    int32_t GetFamily() const;

    // True for every family but the pattern spaces.
    bool IsUniform() const;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's colour-space operation.
    void Accept(GOVisitor* visitor) override;
};

// DeviceGray, DeviceRGB or DeviceCMYK: a space without an object of its own
// to copy, shared by everything that names it.
class GODeviceColorSpace : public GOColorSpaceResource {
public:
    explicit GODeviceColorSpace(const GAObject& name) : GOColorSpaceResource(name) {}
    ~GODeviceColorSpace() override;

    // {..., colour-space resource, uniform colour space, device space}.
    const GOObjectKindSet& GetKindSet() const override;
    // A device space over the same name.
    GOObject* Clone(GOCloneStrategy* strategy) override;
};
