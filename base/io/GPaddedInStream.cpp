#include "base/io/GPaddedInStream.h"

#include <algorithm>

#include "base/core/GBuffer.h"

GPaddedInStream::GPaddedInStream(const GInStream& src, int32_t size, uint8_t p)
    : source(CloneOrThrow(src)), delivered(0), blockSize(size < 1 ? 1 : size), pad(p) {
    Reset();
}

GPaddedInStream::GPaddedInStream(std::unique_ptr<GInStream> adopted, int32_t size, uint8_t p)
    : source(std::move(adopted)), delivered(0), blockSize(size < 1 ? 1 : size), pad(p) {
    Reset();
}

GPaddedInStream::~GPaddedInStream() = default;

std::unique_ptr<GInStream> GPaddedInStream::Clone() const {
    std::unique_ptr<GInStream> sourceClone(source->Clone());
    if (!sourceClone) {
        return nullptr;
    }
    auto clone = std::make_unique<GPaddedInStream>(std::move(sourceClone), blockSize, pad);
    // Through reads, so the padding already delivered is produced again.
    clone->GInStream::Skip(delivered);
    return clone;
}

int32_t GPaddedInStream::Read(GBuffer& out, int32_t max) {
    if (max < 1) {
        EmptyForRead(out);
        return -1;
    }
    int32_t got = source->Read(out, max);
    if (got > 0) {
        delivered += got;
    }
    if (got == max) {
        return max;
    }
    // The source has ended within this call: pad up to the block boundary.
    int32_t have = got > 0 ? got : 0;
    int64_t missing = (blockSize - delivered % blockSize) % blockSize;
    int32_t padCount = static_cast<int32_t>(std::min<int64_t>(missing, max - have));
    if (got <= 0 && padCount == 0) {
        EmptyForRead(out);
        return -1;
    }
    for (int32_t i = 0; i < padCount; ++i) {
        out += static_cast<char>(pad);
    }
    delivered += padCount;
    have += padCount;
    return have > 0 ? have : -1;
}

void GPaddedInStream::Reset() {
    source->Reset();
    delivered = 0;
}
