#pragma once

#include "base/core/GRef.h"

// The released state of a counted model object that its owner (a list, the
// catalog, the object factory) may let go while a host still holds it in a
// GRef: from then on its operations fail with the object layer's 1000102
// instead of acting on a document it is no longer a part of.
class GOReleasable {
public:
    // True once the owner let the object go while it was held.
    bool IsReleased() const { return released; }
    // Set by the owner, through GOLetGo or its own release hook.
    void MarkReleased() { released = true; }
    // 1000102 for a released object.
    void CheckKept() const;
    // The same for an object that may be null (null passes).
    static void CheckKept(const GOReleasable* object);

private:
    bool released = false;
};

// Drops an owner's handle; an object that a host still holds is released.
template <class T>
void GOLetGo(GRef<T>& object) {
    if (object && object->GetRefCount() > 1) object->MarkReleased();
    object = nullptr;
}
