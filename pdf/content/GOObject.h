#pragma once

#include <cstdint>

#include "base/core/GAllocator.h"
#include "pdf/processing/GOObjectKindSet.h"

class GOCloneStrategy;
class GOVisitor;

// The root of the graphics model's objects: allocated by the small-object
// allocator.
class GOObjectBase : public GFastAllocatable {};

// The selection-bit stack of a model object: bit 0 is the top.
class GOSelectable {
public:
    virtual ~GOSelectable();

    // stack * 2 + bit (bit is 0 or 1).
    virtual void Push(int32_t bit);
    // The two top bits become their AND, OR or XOR.
    virtual void And();
    virtual void Or();
    virtual void Xor();
    // Flips the top bit.
    virtual void Invert();
    virtual bool IsSelected() const { return (selection & 1) != 0; }
    // Arithmetic shift right: bit 31 repeats.
    virtual void Pop();
    // Pushes a copy of the top bit.
    virtual void Dup();
    // Rotates the n lowest bits by j towards the top (0 <= j <= n < 32).
    virtual void Roll(int32_t n, int32_t j);
    virtual void CopySelection(const GOSelectable& other);
    virtual void ClearSelection();

    int32_t GetSelectionBits() const { return selection; }

protected:
    // The bits of the stack after combining the two top ones into bit.
    void ReplaceTopTwo(int32_t bit) { selection = ((selection >> 1) & ~1) | (bit & 1); }

    int32_t selection = 0;
};

// Free flag bits of a model object.
class GOUserFlags {
public:
    virtual ~GOUserFlags();

    virtual void SetFlags(int32_t mask) { flags |= mask; }
    virtual void ClearFlags(int32_t mask) { flags &= ~mask; }
    virtual int32_t GetFlags() const { return flags; }

protected:
    int32_t flags = 0;
};

// A model object: it tells its kinds, copies itself through a strategy and
// takes visitors.
class GOObject : public GOObjectBase, public GOSelectable, public GOUserFlags {
public:
    GOObject() = default;
    GOObject(const GOObject&) = default;
    GOObject& operator=(const GOObject&) = delete;
    ~GOObject() override;

    // {object}; each subclass adds its own kind.
    virtual const GOObjectKindSet& GetKindSet() const;
    // A new copy; null for objects that are never copied.
    virtual GOObject* Clone(GOCloneStrategy* strategy) = 0;
    virtual void Accept(GOVisitor* visitor) = 0;
};
