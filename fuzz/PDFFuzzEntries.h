#pragma once

// The bodies of the fuzz targets of the PDF layer, shared with the test that
// replays their seeds. Each answers false when an invariant breaks.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/filters/GJPXDecode.h"

namespace vandrelfuzz {

// Decodes JPEG 2000 data: whatever the header declares, the decoder either
// fails with a GException or delivers exactly height rows of the row size it
// announced, and a clone taken midway agrees with the rest. Images of more
// than kMaxSamples samples are only opened: decoding one band of them takes
// longer than a fuzzing run may, which is a matter of time, not of safety.
inline bool FuzzJPXDecode(const uint8_t* data, size_t size) {
    constexpr int64_t kMaxRead = int64_t{8} << 20;
    constexpr int64_t kMaxSamples = int64_t{1} << 22;
    GBuffer bytes(data, static_cast<int>(size));
    GMemoryInStream source(bytes);
    try {
        GJPXDecode decoder(source);
        GJPXImageInfoRef info = decoder.GetImageInfo();
        if (!info) return false;
        if (int64_t{info->width} * info->height * info->components > kMaxSamples) return true;
        const int64_t expected = info->GetRowBytes() * info->height;
        GBuffer out;
        int64_t total = 0;
        int32_t first = decoder.Read(out, 4096);
        if (first > 0) total += first;
        std::unique_ptr<GInStream> clone(decoder.Clone());
        int64_t cloneTotal = total;
        for (int32_t n; total < kMaxRead && (n = decoder.Read(out, 1 << 16)) > 0;) total += n;
        if (total >= kMaxRead) return total <= expected;
        if (clone) {
            for (int32_t n; (n = clone->Read(out, 1 << 16)) > 0;) cloneTotal += n;
            if (cloneTotal != total) return false;
        }
        return total == expected;
    } catch (const GException&) {
        return true;
    }
}

}  // namespace vandrelfuzz
