#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"

// Helpers the Flate streams share; zlib writes straight into the caller's
// buffer, which grows with the output instead of being sized to max at once.
namespace GZLibSupport {

constexpr int32_t kFirstOutput = 1 << 20;

[[noreturn]] inline void Fail() { throw GSimpleException(GExceptionCode::kZLib); }

// Makes room for more output in out (produced bytes kept) and points zlib's
// output at it; false when out already holds max bytes.
inline bool MoreRoom(z_stream& zs, GBuffer& out, int32_t produced, int32_t max) {
    if (produced >= max) return false;
    int32_t size = out.GetLength();
    if (size <= produced) {
        int64_t grown = size == 0 ? kFirstOutput : int64_t{size} * 2;
        size = static_cast<int32_t>(std::min<int64_t>({grown, max, GBuffer::kMaxLength}));
        if (size <= produced) return false;
        out.SetLength(size);
    }
    zs.next_out = reinterpret_cast<Bytef*>(out.GetWritableData() + produced);
    zs.avail_out = static_cast<uInt>(size - produced);
    return true;
}

inline int32_t Produced(const z_stream& zs, const GBuffer& out) {
    return static_cast<int32_t>(reinterpret_cast<const char*>(zs.next_out) - out.GetData());
}

}  // namespace GZLibSupport
