#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"

class GInStream;

// Helpers the Flate streams share; zlib writes straight into the caller's
// buffer, which grows with the output instead of being sized to max at once.
namespace GZLibSupport {

constexpr int32_t kFirstOutput = 1 << 20;

[[noreturn]] inline void Fail() { throw GSimpleException(GExceptionCode::kZLib); }

// Gives zlib an allocator for zs (call before the init) that places each block
// half a page away, modulo the page, from where zs's output points when the
// block is made. Inflate makes its window on the first call and copies the
// newest output into it after every call: a window that lies just ahead of the
// output modulo 4 KiB makes that copy several times slower on some x86 cores.
void PlaceBlocks(z_stream& zs);

// The next input in view: as much as source lends (zlib takes it where it
// lies, so one call can consume it all), else at most chunk bytes read into
// input. Returns the count, 0 at the end (or without source).
int32_t TakeInput(GInStream* source, GBuffer& input, int32_t chunk, const char*& view);

// Makes room for more output in out (produced bytes kept) and points zlib's
// output at it; false when out already holds max bytes. Storage out already
// owns is used whole, so a caller who reserved for all the output gets it in
// one call into that storage.
inline bool MoreRoom(z_stream& zs, GBuffer& out, int32_t produced, int32_t max) {
    if (produced >= max) return false;
    int32_t size = out.GetLength();
    if (size <= produced) {
        int64_t owned = out.OwnsStorage() ? out.GetCapacity() : 0;
        int64_t grown = size == 0 ? kFirstOutput : int64_t{size} * 2;
        size = static_cast<int32_t>(std::min<int64_t>({std::max(grown, owned), max, GBuffer::kMaxLength}));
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
