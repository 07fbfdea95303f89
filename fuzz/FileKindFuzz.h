#pragma once

// The body of the content-kind fuzz target, shared with the seed replay test.

#include <cstddef>
#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/io/GFileTypeSniffer.h"
#include "base/io/GMemoryInStream.h"

namespace vandrelfuzz {

// Identification gives a known kind, which its own kind test confirms; no
// kind test is true for an empty input; the stream given stays where it was.
inline bool FuzzFileKind(const uint8_t* data, size_t size) {
    GBuffer input(data, static_cast<int>(size));
    GMemoryInStream stream(input);
    GBuffer first;
    const bool moved = size > 0 && stream.Read(first, 1) == 1;
    const int32_t kind = GFileTypeSniffer::IdentifyStream(stream);
    if (kind < 0 || kind > GFileTypeSniffer::kXML) return false;
    if ((kind == GFileTypeSniffer::kEmpty) != (size == 0)) return false;
    for (int32_t k = -1; k <= GFileTypeSniffer::kXML + 1; ++k) {
        const bool passes = GFileTypeSniffer::SniffStream(stream, k);
        if (k == kind && kind >= GFileTypeSniffer::kPDF && !passes) return false;
        if (passes && (size == 0 || k < GFileTypeSniffer::kPDF || k > GFileTypeSniffer::kXML)) return false;
    }
    GBuffer next;
    const int32_t got = stream.Read(next, 1);
    if (moved) {
        if (size > 1 && (got != 1 || next.GetData()[0] != char(data[1]))) return false;
        if (size == 1 && got != -1) return false;
    }
    return true;
}

}  // namespace vandrelfuzz
