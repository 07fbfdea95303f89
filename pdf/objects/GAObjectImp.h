#pragma once

#include <atomic>
#include <cstdint>

#include "base/core/GAllocator.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "pdf/objects/GAObjectType.h"

class GAArrayImp;
class GABoolImp;
class GACloneStrategy;
class GAConversionMap;
class GADictImp;
class GADoc;
class GADocImp;
class GAEquivalenceStrategy;
class GANameImp;
class GAObjectNativeImp;
class GANullImp;
class GANumberImp;
class GAObject;
class GAObjectHasher;
class GAStreamImp;
class GAStringImp;
struct GATraversalStep;
template <class T>
class GArray;

// Marks the classes whose instances belong to a PDF document.
class GAPersistentObject {};

// The implementation behind every object handle: in memory (the Inline
// family) or backed by an opened file (the Native family). Counted, not
// atomically; one thread at a time.
class GAObjectImp : public GRefCount, public GFastAllocatable, public GAPersistentObject {
public:
    ~GAObjectImp() override;

    // A copy in target under the strategy.
    virtual GRef<GAObjectImp> Clone(GACloneStrategy& strategy, const GADoc& target) = 0;
    // A copy with the other storage; converted holds what was converted so far.
    virtual GRef<GAObjectImp> ConvertStorage(GAObjectStorage storage, const GADoc& target,
                                             GAConversionMap& converted) = 0;
    virtual bool IsAttached() const = 0;
    virtual GAObjectType GetType() const = 0;
    virtual GAObjectStorage GetStorage() const = 0;
    virtual bool IsIndirect() const = 0;
    virtual bool IsDirect() const = 0;
    virtual bool IsInline() const = 0;
    // Whether the object goes into a compressed object stream when written.
    virtual bool IsCompressed() const = 0;
    virtual bool IsCompressedInFile() const = 0;
    virtual void SetCompressed(bool compressed) = 0;
    virtual int32_t GetObjectNumber() const = 0;
    virtual int32_t GetGenerationNumber() const = 0;
    virtual GADoc GetDoc() const = 0;
    virtual int32_t GetCreationState() const = 0;
    // Double dispatch: asks the strategy's comparison of this object's kind.
    virtual bool IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) = 0;
    // Structural hash; reads the contents, not the identity.
    virtual uint32_t Hash(GAObjectHasher& hasher) = 0;
    virtual void AppendTraversalSteps(GArray<GATraversalStep>& steps) = 0;

    // Each answers this object's kind interface for its own kind, else null.
    virtual GAArrayImp* AsArray();
    virtual GABoolImp* AsBool();
    virtual GADictImp* AsDict();
    virtual GADocImp* AsDoc();
    virtual GANameImp* AsName();
    virtual GANullImp* AsNull();
    virtual GANumberImp* AsNumber();
    virtual GAStreamImp* AsStream();
    virtual GAStringImp* AsString();
    // The file-backed implementation's common part, else null; a virtual call
    // where a cast would search the class hierarchy.
    virtual GAObjectNativeImp* AsNative();
};

// The null object that every document shares is held for the whole process
// and never counted: threads that work on documents of their own must not
// meet on one counter.
namespace GAObjectDetail {
extern std::atomic<const GAObjectImp*> sharedNull;
}  // namespace GAObjectDetail

template <>
struct GRefTraits<GAObjectImp> {
    static void AddRef(const GAObjectImp* object) {
        if (object != GAObjectDetail::sharedNull.load(std::memory_order_relaxed)) object->AddRef();
    }
    static void Release(const GAObjectImp* object) {
        if (object != GAObjectDetail::sharedNull.load(std::memory_order_relaxed)) object->Release();
    }
};

// Computes the structural hash of contained objects. Containers lower depth
// by one while they hash their members and restore it after; a container
// met at depth 0 hashes without its members.
class GAObjectHasher {
public:
    explicit GAObjectHasher(int32_t startDepth = 16) : depth(startDepth) {}
    virtual ~GAObjectHasher();

    // The hash of one object; by default its own Hash with this hasher.
    virtual uint32_t Hash(const GAObject& object);

    int32_t depth;
};

// Lowers the hasher's depth for a scope; restores it however the scope ends.
class GAHashDepthScope {
public:
    explicit GAHashDepthScope(GAObjectHasher& h) : hasher(h) { --hasher.depth; }
    ~GAHashDepthScope() { ++hasher.depth; }
    GAHashDepthScope(const GAHashDepthScope&) = delete;
    GAHashDepthScope& operator=(const GAHashDepthScope&) = delete;

private:
    GAObjectHasher& hasher;
};
