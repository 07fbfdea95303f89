#pragma once

#include "base/core/GMatrix.h"
#include "base/core/GRect.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOXObjectResource.h"

// A form XObject as a resource, over its stream.
class GOFormResource : public GOXObjectResource {
public:
    explicit GOFormResource(const GAStream& stream) : GOXObjectResource(stream) {}
    ~GOFormResource() override;

    // {object, resource, XObject resource, form resource}.
    const GOObjectKindSet& GetKindSet() const override;
    // A copy over the stream as the strategy maps it.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's form-resource operation.
    void Accept(GOVisitor* visitor) override;

    // Matrix; the identity when it is no array of six numbers.
    GMatrix GetMatrix() const;
    // BBox; false when it is no array of four numbers.
    bool GetBBox(GRect& box) const;
    // The Group dictionary (the transparency group's attributes); an empty
    // handle without one.
    GADict GetGroupAttributes() const;
    // An empty handle removes Group.
    void SetGroupAttributes(const GADict& group);
};
