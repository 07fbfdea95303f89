#pragma once

#include "base/core/GRefCount.h"

// An object the object factory keeps, one per dictionary, for a class above
// it (GOKeptKind). When the factory lets its document's objects go (as at
// every save) while a holder still counts one, it tells that object, which
// from then on answers as released instead of as a part of the document.
class GOKeptObject : public GRefCount {
public:
    // On the thread of the object's document.
    virtual void OnReleasedByFactory() {}
};
