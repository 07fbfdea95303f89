#pragma once

#include <cstdint>

#include "pdf/objects/GAObjectID.h"
#include "pdf/objects/GAObjectNativeImp.h"

// A reference "n g R" as a file's containers hold it: its key word and
// generation are the target's. It holds no reference on the target, so the
// target may be dropped and read again in between. References the file
// readers make for in-memory objects have no document.
class GANativeIndirectReference final : public GAObjectNativeImp {
public:
    explicit GANativeIndirectReference(const GAObjectID& target);

    // Number and generation of the target, without state bits.
    GAObjectID GetTarget() const { return GAObjectID(GetBoundNumber(), generation); }
    // What a container holds in place of this reference once the targets
    // were numbered anew: a reference to the new number, or the shared
    // null for a target that has none.
    GRef<GAObjectImp> Renumbered(const GANativeRenumbering& numbers) const;

    GRef<GAObjectImp> Clone(GACloneStrategy& strategy, const GADoc& target) override;
    GRef<GAObjectImp> ConvertStorage(GAObjectStorage storage, const GADoc& target,
                                     GAConversionMap& converted) override;
    // True without document.
    bool IsAttached() const override;
    GAObjectType GetType() const override { return kGAReferenceType; }
    GAObjectStorage GetStorage() const override { return kGADirect; }
    bool IsIndirect() const override { return false; }
    bool IsDirect() const override { return true; }
    void SetCompressed(bool) override {}
    int32_t GetObjectNumber() const override { return static_cast<int32_t>(GetBoundNumber()); }
    int32_t GetGenerationNumber() const override { return generation; }
    // An empty handle without document.
    GADoc GetDoc() const override;
    int32_t GetCreationState() const override { return -1; }
    bool IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) override;
    // The target's hash (loaded when needed); the key's without document.
    uint32_t Hash(GAObjectHasher& hasher) override;
    void AppendTraversalSteps(GArray<GATraversalStep>& steps) override;

    void SetObjectKey(const GAObjectID&) override {}
    void SetParentKey(const GAObjectID&) override {}
    void ReleaseFromContainer() override {}
    void MarkModified() override {}
    bool IsSwappable() const override { return true; }
    // Appends the target's key; the seed stays.
    void AccumulateHash(GAHashContext& context) override;
    // " n g R", renumbered when the table holds the key.
    int64_t WriteValue(GOutStream& out, const GANativeRenumbering* renumbering,
                       const GANativeCipher*) override;
};
