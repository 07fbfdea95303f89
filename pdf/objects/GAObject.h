#pragma once

#include <cstdint>
#include <utility>

#include "base/core/GRef.h"
#include "pdf/objects/GAObjectImp.h"

class GAProcessingStrategy;
class GAVisitor;

// The value handle of every PDF object: one counted pointer to the object's
// implementation. An empty handle is not the PDF null object (GANull).
// Typed handles (GAArray, GADict, ...) derive from it and add nothing but
// operations, so every one of them is a GAObject.
class GAObject {
public:
    GAObject() noexcept = default;
    // Adds a reference (nothing for null).
    explicit GAObject(GAObjectImp* imp) noexcept : object(imp) {}
    explicit GAObject(GRef<GAObjectImp> imp) noexcept : object(std::move(imp)) {}

    bool IsValid() const noexcept { return object != nullptr; }
    void Reset() noexcept { object.Reset(); }
    GAObjectImp* GetImp() const noexcept { return object.Get(); }
    // Identity: both handles hold the same implementation.
    bool IsSame(const GAObject& other) const noexcept { return object == other.object; }

    GAObjectType GetType() const { return object->GetType(); }
    // Valid and of that type.
    bool IsOfType(GAObjectType type) const { return object != nullptr && object->GetType() == type; }
    GADoc GetDoc() const;
    int32_t GetObjectNumber() const { return object->GetObjectNumber(); }
    int32_t GetGenerationNumber() const { return object->GetGenerationNumber(); }
    int32_t GetCreationState() const { return object->GetCreationState(); }
    bool IsIndirect() const { return object->IsIndirect(); }
    // The structural hash and the walk's steps of the object's kind.
    uint32_t Hash(GAObjectHasher& hasher) const { return object->Hash(hasher); }
    void AppendTraversalSteps(GArray<GATraversalStep>& steps) const { object->AppendTraversalSteps(steps); }

    // Replaces the object by its copy in target. Not on an empty handle.
    void Clone(GACloneStrategy& strategy, const GADoc& target);
    // Moves the object between memory and the file of target; a request
    // that keeps it on its side does nothing.
    void SetStorage(GAObjectStorage storage, const GADoc& target);
    // Clone that takes an equivalent indirect object of target instead of
    // copying where the target's factory has one.
    void CloneShared(GACloneStrategy& strategy, const GADoc& target);
    // Takes an equivalent indirect object of the own document in place of
    // this one (indirect objects, streams, arrays, dictionaries, strings).
    void ShareEquivalent();
    // Takes the object as the document's factory answers it now.
    void Refresh();
    // Structural equality under the default equivalence strategy (defined
    // beside that strategy).
    bool IsEqual(const GAObject& other) const;
    // Walks the graph from this object (defined beside the strategies).
    void Accept(GAVisitor& visitor, GAProcessingStrategy& strategy) const;

protected:
    // The kind interface of a typed handle, or GAExWrongObjectType.
    [[noreturn]] static void ThrowWrongType();

    GRef<GAObjectImp> object;
};
