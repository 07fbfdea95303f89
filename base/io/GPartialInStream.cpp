#include "base/io/GPartialInStream.h"

#include <algorithm>

#include "base/core/GBuffer.h"

GPartialInStream::GPartialInStream(const GInStream& src, int64_t s, int64_t len)
    : source(CloneOrThrow(src)), start(std::max<int64_t>(s, 0)), position(0), length(len) {
    Reset();
}

GPartialInStream::GPartialInStream(std::unique_ptr<GInStream> adopted, int64_t s, int64_t len)
    : source(std::move(adopted)), start(std::max<int64_t>(s, 0)), position(0), length(len) {
    Reset();
}

GPartialInStream::~GPartialInStream() = default;

std::unique_ptr<GInStream> GPartialInStream::Clone() const {
    std::unique_ptr<GInStream> sourceClone(source->Clone());
    if (!sourceClone) {
        return nullptr;
    }
    auto clone = std::make_unique<GPartialInStream>(std::move(sourceClone), start, length);
    clone->Skip(position - start);
    return clone;
}

void GPartialInStream::Reset() {
    source->Reset();
    source->Skip(start);
    position = start;
}

void GPartialInStream::SetLength(int64_t len) {
    length = len;
    if (limit >= 0 && (length < 0 || length > limit)) length = limit;
}

void GPartialInStream::SetLimit(int64_t most) {
    limit = most;
    SetLength(length);
}

int64_t GPartialInStream::Allowed(int64_t want) const {
    if (length == -1) {
        return want;
    }
    // position never falls below start, so this cannot overflow even for
    // lengths read from a damaged file.
    int64_t remaining = length - (position - start);
    return std::min(want, remaining);
}

int32_t GPartialInStream::Read(GBuffer& out, int32_t max) {
    int64_t ask = Allowed(max);
    if (ask <= 0) {
        EmptyForRead(out);
        return -1;
    }
    int32_t got = source->Read(out, static_cast<int32_t>(ask));
    if (got > 0) {
        position += got;
    }
    return got;
}

int64_t GPartialInStream::Skip(int64_t n) {
    int64_t ask = Allowed(n);
    if (ask < 1) {
        return 0;
    }
    int64_t moved = source->Skip(ask);
    if (moved > 0) {
        position += moved;
    }
    return moved;
}
