#pragma once

#include <cstdint>

#include "pdf/objects/GADict.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOColorSpaceResource.h"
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
