#pragma once

#include "base/core/GRef.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

namespace resourcetest {

// A font resource that counts the releases of its font data.
class CountingFont : public GOFontResource {
public:
    explicit CountingFont(const GADict& dict) : GOFontResource(dict) {}
    void ReleaseFont() override {
        ++released;
        GOFontResource::ReleaseFont();
    }
    int released = 0;
};

// A counting font over a new indirect font dictionary of doc.
inline GRef<CountingFont> NewCountingFont(const GADoc& doc) {
    return GMakeRef<CountingFont>(GADict(doc, kGAIndirect));
}

}  // namespace resourcetest
