#pragma once

#include <cstdint>

#include "pdf/objects/GADict.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOResource.h"
#include "pdf/resources/GOXObjectResource.h"

// A shading dictionary or stream named in the Shading category.
class GOShadingResource : public GOResource {
public:
    explicit GOShadingResource(const GAObject& object) : GOResource(object) {}
    ~GOShadingResource() override;

    // {object, resource, shading resource}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    void Accept(GOVisitor* visitor) override;
};
