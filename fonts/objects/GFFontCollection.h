#pragma once

#include <cstdint>
#include <memory>

#include "base/io/GPathName.h"
#include "fonts/encodings/GFMemoryInStream.h"
#include "fonts/objects/GFFont.h"

// A TrueType collection file and its member fonts, read once: the members
// share its bytes. GFException 700029 when the file is no collection.
class GFFontCollection {
public:
    explicit GFFontCollection(const GPathName& path);

    int32_t GetFaceCount() const { return faceCount; }
    // Member index (0 to the count - 1) as a font of its own; FreeType's
    // error (GFFreeTypeException) for an index outside the collection.
    GFFont GetMember(int32_t index) const;

private:
    std::shared_ptr<const GFMemoryInStream> bytes;
    int32_t faceCount;
};
