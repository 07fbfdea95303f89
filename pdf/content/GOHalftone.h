#pragma once

#include "base/core/GAllocator.h"
#include "base/core/GRefCount.h"
#include "pdf/objects/GAObject.h"

// A halftone dictionary or stream, shared through the object factory's
// cache. Its typed entries come with the halftone reader.
class GOHalftone : public GRefCount, public GFastAllocatable {
public:
    explicit GOHalftone(const GAObject& object) : object(object) {}
    ~GOHalftone() override;
    GOHalftone(const GOHalftone&) = delete;
    GOHalftone& operator=(const GOHalftone&) = delete;

    const GAObject& GetObject() const { return object; }

private:
    GAObject object;
};
