#pragma once

// The bodies of the fuzz targets of the PDF object layer, shared with the
// test that replays their seeds. Each answers false when an invariant breaks.

#include <cstddef>
#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/objects/GADocImp.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAString.h"

namespace vandrelfuzz {

// Looks for a PDF header in the bytes of a file's start: what is found lies
// inside the bytes looked at, reads back as the version text there, and a new
// version text of the same width parses to the same numbers. The same bytes
// decoded as a text string must not fault.
inline bool FuzzPDFHeader(const uint8_t* data, size_t size) {
    const int32_t length = static_cast<int32_t>(size > 1 << 20 ? 1 << 20 : size);
    GBuffer bytes(data, length);
    GMemoryInStream stream(bytes);
    GAHeaderVersion found;
    if (GADocImp::ReadHeaderVersion(stream, found)) {
        const int32_t window = length < 1056 ? length : 1056;
        if (found.offset < 5 || found.width < 3 || found.width > 5) return false;
        if (found.offset + found.width > window) return false;
        int32_t major = -1;
        int32_t minor = -1;
        if (GADocImp::ParseVersionText(bytes.GetData() + found.offset, window - found.offset, major, minor) !=
            found.width)
            return false;
        if (major != found.major || minor != found.minor) return false;
        GBuffer text;
        try {
            GADocImp::FormatHeaderVersion(found.major, found.minor, found.width, text);
        } catch (const GAException&) {
            return false;
        }
        if (text.GetLength() != found.width) return false;
        if (GADocImp::ParseVersionText(text.GetData(), text.GetLength(), major, minor) == 0) return false;
        if (major != found.major || minor != found.minor) return false;
    }
    GString decoded;
    GADecodeTextString(bytes, decoded);
    return true;
}

}  // namespace vandrelfuzz
