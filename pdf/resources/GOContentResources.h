#pragma once

#include <cstdint>

#include "pdf/objects/GADict.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOColorSpaceResource.h"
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

// A pattern named in the Pattern category, as the colour space a pattern
// colour is painted in: a shading pattern (PatternType 2), or a coloured
// (PaintType 1) or uncoloured (PaintType 2) tiling pattern.
class GOPatternColorSpace : public GOColorSpaceResource {
public:
    explicit GOPatternColorSpace(const GAObject& pattern) : GOColorSpaceResource(pattern) {}
    ~GOPatternColorSpace() override;

    // The colour-space kinds, pattern colour space, and the kind of its family.
    const GOObjectKindSet& GetKindSet() const override;
    // kShadingPattern, kColoredTilingPattern or kUncoloredTilingPattern.
    int32_t GetFamily() const override;
    bool IsUniform() const override { return false; }
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The pattern dictionary (a tiling pattern's stream dictionary).
    GADict GetPatternDict() const;
    // A shading pattern's ExtGState dictionary; invalid without one.
    GADict GetExtGStateDict() const;
};
