#pragma once

#include "pdf/objects/GAObject.h"
#include "pdf/resources/GOResource.h"

// A colour-space resource over its PDF object: a name (DeviceRGB, Pattern,
// ...) or an array whose first element names the family.
class GOColorSpaceResource : public GOResource {
public:
    explicit GOColorSpaceResource(const GAObject& object) : GOResource(object) {}
    ~GOColorSpaceResource() override;

    // True for every family but the pattern spaces.
    bool IsUniform() const;
    GOObject* Clone(GOCloneStrategy* strategy) override;
};
