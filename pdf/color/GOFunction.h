#pragma once

#include "base/core/GAllocator.h"
#include "base/core/GRefCount.h"
#include "pdf/objects/GAObject.h"

class GOCloneStrategy;

// A PDF function over its object: a function dictionary or stream, or the
// name Identity. Counted; shared by the graphic-state parts that use it.
// Its evaluation by type comes with the colour layer's functions.
class GOFunction : public GRefCount, public GFastAllocatable {
public:
    explicit GOFunction(const GAObject& object) : object(object) {}
    ~GOFunction() override;
    GOFunction(const GOFunction&) = delete;
    GOFunction& operator=(const GOFunction&) = delete;

    // A function over the object as the strategy maps it (shared under a
    // shallow strategy, copied into the target by the others).
    virtual GOFunction* Clone(GOCloneStrategy* strategy) const;
    const GAObject& GetObject() const { return object; }
    // The name Identity.
    bool IsIdentity() const;

private:
    GAObject object;
};
