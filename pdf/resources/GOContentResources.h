#pragma once

#include <cstdint>

#include "pdf/objects/GADict.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOResource.h"

// An XObject named in the XObject category, over its stream: an image, a
// PostScript XObject or another kind. Forms have GOFormResource.
class GOXObjectResource : public GOResource {
public:
    explicit GOXObjectResource(const GAObject& stream) : GOResource(stream) {}
    ~GOXObjectResource() override;

    // {object, resource, XObject resource}, and image resource for Subtype
    // Image.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    void Accept(GOVisitor* visitor) override;
    bool IsImage() const;
    // An image's ImageMask, SMask, SMaskInData or Mask.
    bool IsImageMask() const;
    bool HasOwnMask() const;
};
