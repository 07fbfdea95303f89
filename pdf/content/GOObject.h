#pragma once

#include <cstdint>

#include "base/core/GAllocator.h"
#include "pdf/processing/GOObjectKindSet.h"

class GOCloneStrategy;
class GOVisitor;

// The root of the graphics model's objects: allocated by the small-object
// allocator.
class GOObjectBase : public GFastAllocatable {};

// The selection-bit stack of a model object (bit 0 is the top); its
// operations join with the content objects.
class GOSelectable {
public:
    virtual ~GOSelectable();

protected:
    int32_t selection = 0;
};

// Free flag bits of a model object; their operations join with the content
// objects.
class GOUserFlags {
public:
    virtual ~GOUserFlags();

protected:
    int32_t flags = 0;
};

// A model object: it tells its kinds, copies itself through a strategy and
// takes visitors.
class GOObject : public GOObjectBase, public GOSelectable, public GOUserFlags {
public:
    GOObject() = default;
    ~GOObject() override;

    // {object}; each subclass adds its own kind.
    virtual const GOObjectKindSet& GetKindSet() const;
    // A new copy; null for objects that are never copied.
    virtual GOObject* Clone(GOCloneStrategy* strategy) = 0;
    virtual void Accept(GOVisitor* visitor) = 0;
};
