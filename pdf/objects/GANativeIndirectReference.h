#pragma once

#include <cstdint>

#include "pdf/objects/GAObjectID.h"
#include "pdf/objects/GAObjectImp.h"

// A reference "n g R" as a file's containers hold it: a direct object that
// names an indirect one. It answers the target's number and generation.
class GANativeIndirectReference final : public GAObjectImp {
public:
    explicit GANativeIndirectReference(const GAObjectID& target) : id(target) {}

    const GAObjectID& GetTarget() const { return id; }

    GRef<GAObjectImp> Clone(GACloneStrategy& strategy, const GADoc& target) override;
    GRef<GAObjectImp> ConvertStorage(GAObjectStorage storage, const GADoc& target,
                                     GAConversionMap& converted) override;
    bool IsAttached() const override { return true; }
    GAObjectType GetType() const override { return kGAReferenceType; }
    GAObjectStorage GetStorage() const override { return kGADirect; }
    bool IsIndirect() const override { return false; }
    bool IsDirect() const override { return true; }
    bool IsInline() const override { return false; }
    bool IsCompressed() const override { return false; }
    bool IsCompressedInFile() const override { return false; }
    void SetCompressed(bool) override {}
    int32_t GetObjectNumber() const override { return static_cast<int32_t>(id.GetNumber()); }
    int32_t GetGenerationNumber() const override { return id.generation; }
    GADoc GetDoc() const override;
    int32_t GetCreationState() const override { return -1; }
    bool IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) override;
    uint32_t Hash(GAObjectHasher& hasher) override;
    void AppendTraversalSteps(GArray<GATraversalStep>& steps) override;

private:
    GAObjectID id;
};
