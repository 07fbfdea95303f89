#pragma once

#include <cstdint>
#include <vector>

#include "base/core/GName.h"
#include "pdf/objects/GAObjectID.h"

// A signature dictionary whose ByteRange and Contents are filled in after
// the save: the save writes the dictionary outside object streams, in the
// clear, and notes where the two values landed in the file it wrote. The
// positions are the file's own (from its first byte), 64-bit.
struct GASignaturePlaceholder {
    // The dictionary as the document knows it (not its written number).
    GAObjectID id;
    // The keys written first, in this order; the others follow.
    std::vector<GName> order;

    // Filled by the save.
    bool written = false;
    // The ByteRange array from its "[" to its "]".
    int64_t byteRangeOffset = 0;
    int64_t byteRangeLength = 0;
    // The Contents string from its "<" to its ">".
    int64_t contentsOffset = 0;
    int64_t contentsLength = 0;
};
