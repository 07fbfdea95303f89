#pragma once

#include "pdf/color/GOSpecialColorSpace.h"

// [/Separation name alternate tintTransform]: one colorant, whose values
// are tints; the default is the full colorant (1.0). All and None are
// ordinary names here.
class GOSeparationSpace : public GOSpecialColorSpace {
public:
    explicit GOSeparationSpace(const GAObject& array) : GOSpecialColorSpace(array) {}
    ~GOSeparationSpace() override;

    // {..., special space, Separation}.
    const GOObjectKindSet& GetKindSet() const override;
    int32_t GetFamily() const override { return kSeparation; }
    GOObject* Clone(GOCloneStrategy* strategy) override;

    void NormalizeValue(GOColorValue& value) const override;
    // A tint stays; a one-component n-value becomes a tint; else null.
    std::unique_ptr<GOColorValue> ConvertValue(std::unique_ptr<GOColorValue> value) const override;
    std::unique_ptr<GOColorValue> CreateDefaultValue() const override;
    // Other Separation spaces of the same colorant name.
    bool IsEquivalent(const GOColorSpaceResource& other) const override;
    // Through the tint transform into the alternate space; null for a value
    // of other than one component.
    std::unique_ptr<GOColor> CreateResolvedColor(const GOColorValue& value) override;
    int32_t GetComponentCount() const override { return 1; }
    int32_t GetComponentRanges(GArray<double>& ranges) const override;

    // 1112011 when the name cannot be read.
    void GetColorantNames(GArray<GBuffer>& names) const override;
    // Exactly one name; 1112012 otherwise, nothing written.
    void SetColorantNames(const GArray<GBuffer>& names) override;
    bool RenameColorants(const GOColorantRenameMap& map) override;
    // This space for its own name, else null.
    GRef<GOSeparationSpace> GetColorantSpace(const GBuffer& name) override;

    // Element 1; 1112011 when it is no name.
    void GetColorantName(GBuffer& name) const;
    // A new direct name as element 1; 1112012 when it cannot be written.
    void SetColorantName(const GBuffer& name);
};
