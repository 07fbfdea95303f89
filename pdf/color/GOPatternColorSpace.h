#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GMatrix.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "pdf/resources/GOColorSpaceResource.h"

class GOColorState;
class GOExtGStateResource;
class GOShadingResource;

// The Pattern family: a colour in it paints with a pattern. Pattern spaces
// are not uniform; their colours carry no value (but an uncoloured tiling
// pattern's, which are those of its base space).
class GOPatternColorSpace : public GOColorSpaceResource {
public:
    explicit GOPatternColorSpace(const GAObject& object) : GOColorSpaceResource(object) {}
    ~GOPatternColorSpace() override;

    // {..., colour-space resource, pattern colour space}.
    const GOObjectKindSet& GetKindSet() const override;
    bool IsUniform() const override { return false; }
    // This very space, or IsEqual.
    bool IsEquivalent(const GOColorSpaceResource& other) const override;

    // The pattern's bounding box and its matrix (pattern space to the
    // default space of the content that paints with it).
    virtual GRect GetBBox() = 0;
    virtual GMatrix GetMatrix() = 0;
};

// A bare Pattern name, or [/Pattern]: the Pattern family before a pattern
// is named. Every such space equals every other.
class GOEmptyPatternColorSpace : public GOPatternColorSpace {
public:
    explicit GOEmptyPatternColorSpace(const GAObject& object) : GOPatternColorSpace(object) {}
    ~GOEmptyPatternColorSpace() override;

    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor is not called.
    void Accept(GOVisitor*) override {}
    int32_t GetFamily() const override { return kPatternFamily; }
    // "EmptyPattern".
    void GetFamilyName(GBuffer& name) const override;
    void NormalizeValue(GOColorValue&) const override {}
    // Holds no value: every value is dropped.
    std::unique_ptr<GOColorValue> ConvertValue(std::unique_ptr<GOColorValue> value) const override;
    bool IsEqual(const GOColorSpaceResource& other) const override;
    bool IsEquivalent(const GOColorSpaceResource& other) const override;
    // 1118500: there is no space below.
    GOColorSpaceResource* GetBaseSpace() override;
    // Empty; the identity.
    GRect GetBBox() override { return GRect(); }
    GMatrix GetMatrix() override { return GMatrix(); }
};

// A shading pattern (PatternType 2) over its pattern dictionary, with
// Shading, Matrix and ExtGState. The shading and the ExtGState are read on
// first use and kept; a copy reads them again.
class GOShadingColorSpace : public GOPatternColorSpace {
public:
    explicit GOShadingColorSpace(const GAObject& dict);
    ~GOShadingColorSpace() override;

    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The colour-space visit, then the shading through the visitor's
    // processing strategy; a replaced shading records a copy of this space.
    void Accept(GOVisitor* visitor) override;
    void ClearCachedState() override;
    int32_t GetFamily() const override { return kShadingPattern; }
    // "ShadingPattern".
    void GetFamilyName(GBuffer& name) const override;
    void NormalizeValue(GOColorValue&) const override {}
    std::unique_ptr<GOColorValue> ConvertValue(std::unique_ptr<GOColorValue> value) const override;
    // The shading's colour space (null for a shading without one), and the
    // space its colours resolve in; not counted.
    GOColorSpaceResource* GetBaseSpace() override;
    GOColorSpaceResource* GetResolvedSpace() override;
    // The shading's box.
    GRect GetBBox() override;
    // Matrix when it is an array, else the identity.
    GMatrix GetMatrix() override;

    // The factory's shading of the Shading entry, kept; its failures and
    // the object layer's pass out.
    GOShadingResource* GetShading();
    // The factory's ExtGState of the ExtGState entry, kept; null without the
    // entry (asked again next time).
    GOExtGStateResource* GetExtGState();
    // A new direct array under Matrix.
    void SetMatrix(const GMatrix& matrix);

private:
    GRef<GOShadingResource> shading;
    GRef<GOExtGStateResource> extGState;
};
