#include "pdf/filters/GFilterSupport.h"

#include <algorithm>
#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GInStream.h"

namespace GFilterSupport {

int32_t CheckedRowBytes(int32_t columns, int32_t colors, int32_t bitsPerComponent) {
    const bool depthOk = bitsPerComponent == 1 || bitsPerComponent == 2 || bitsPerComponent == 4 ||
                         bitsPerComponent == 8 || bitsPerComponent == 16;
    if (columns < 1 || colors < 1 || colors > 32 || !depthOk) {
        throw GSimpleException(GExceptionCode::kInvalidDecodeData);
    }
    const int64_t bits = int64_t{columns} * colors * bitsPerComponent;
    const int64_t bytes = (bits + 7) / 8;
    if (bytes > GBuffer::kMaxLength / 8) throw GSimpleException(GExceptionCode::kInvalidDecodeData);
    return static_cast<int32_t>(bytes);
}

int64_t DecodeAll(GInStream& stream, GBuffer& out, int64_t limit, bool direct) {
    constexpr int32_t kChunk = 102400;
    if (limit < 1) throw GSimpleException(GExceptionCode::kInvalidParameter);
    stream.Reset();
    GBuffer chunk;
    int64_t total = 0;
    if (direct && out.GetLength() == 0) {
        const int32_t got = stream.Read(out, static_cast<int32_t>(std::min<int64_t>(kChunk, limit + 1)));
        if (got <= 0) {
            GInStream::EmptyForRead(out);
            return 0;
        }
        if (got > limit) {
            GInStream::EmptyForRead(out);
            ThrowOverLimit(limit);
        }
        // Bytes a source lends become out's own.
        if (!out.OwnsStorage()) out.GetWritableData();
        total = got;
    }
    for (;;) {
        const auto ask = static_cast<int32_t>(std::min<int64_t>(kChunk, limit - total + 1));
        int32_t got = stream.Read(chunk, ask);
        if (got <= 0) break;
        if (total + got > limit) ThrowOverLimit(limit);
        out.Append(chunk.GetData(), got);
        total += got;
    }
    return total;
}

void ThrowOverLimit(int64_t limit) {
    std::string text = "Decoded stream data exceeds the limit of " + std::to_string(limit) + " bytes";
    throw GCustomException(GExceptionCode::kBufferTooLong, GString::FromUTF8(text.c_str()));
}

void SkipDelivered(GInStream& stream, int64_t count) {
    GBuffer skipped;
    for (int64_t left = count; left > 0;) {
        const int32_t n = stream.Read(skipped, static_cast<int32_t>(std::min<int64_t>(left, 1 << 20)));
        if (n <= 0) break;
        left -= n;
    }
}

void ReadAhead::Clear() {
    GInStream::EmptyForRead(bytes);
    position = 0;
}

bool ReadAhead::Refill(GInStream* source) {
    position = 0;
    if (source && source->Read(bytes, chunk) > 0) return true;
    GInStream::EmptyForRead(bytes);
    return false;
}

}  // namespace GFilterSupport
