#include "fonts/encodings/GFMemoryInStream.h"

#include "base/core/GBuffer.h"

GFMemoryInStream::GFMemoryInStream(std::unique_ptr<GBuffer> bytes) : GMemoryInStream(bytes.release()) {}

GFMemoryInStream::GFMemoryInStream(GRef<GSharedBufferHolder> holder) : GMemoryInStream(std::move(holder)) {}

GFMemoryInStream::GFMemoryInStream(const GFMemoryInStream& other) = default;

GFMemoryInStream::~GFMemoryInStream() = default;

std::unique_ptr<GInStream> GFMemoryInStream::Clone() const {
    return std::make_unique<GFMemoryInStream>(*this);
}

const char* GFMemoryInStream::GetData() const { return GetBuffer().GetData(); }
