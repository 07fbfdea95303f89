#include "pdf/filters/GLimitedInStream.h"

#include <algorithm>

#include "base/core/GBuffer.h"
#include "pdf/filters/GFilterSupport.h"

GLimitedInStream::GLimitedInStream(std::unique_ptr<GInStream> adopted, int64_t maximum)
    : source(std::move(adopted)), limit(maximum) {}

GLimitedInStream::~GLimitedInStream() = default;

std::unique_ptr<GInStream> GLimitedInStream::Clone() const {
    std::unique_ptr<GInStream> copy = source->Clone();
    if (!copy) return nullptr;
    auto clone = std::make_unique<GLimitedInStream>(std::move(copy), limit);
    clone->delivered = delivered;
    return clone;
}

int32_t GLimitedInStream::Read(GBuffer& out, int32_t max) {
    EmptyForRead(out);
    if (max < 1) return 0;
    // One byte more than the limit allows tells a longer source from one
    // that ends there.
    const auto ask = static_cast<int32_t>(std::min<int64_t>(max, limit - delivered + 1));
    const int32_t got = source->Read(out, ask);
    if (got <= 0) return -1;
    if (delivered + got > limit) {
        EmptyForRead(out);
        GFilterSupport::ThrowOverLimit(limit);
    }
    delivered += got;
    return got;
}

void GLimitedInStream::Reset() {
    source->Reset();
    delivered = 0;
}
