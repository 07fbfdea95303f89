#include "base/io/GMemoryOutStream.h"

#include "base/core/GBuffer.h"

GMemoryOutStream::GMemoryOutStream(GBuffer& t) : target(t) {}

GMemoryOutStream::GMemoryOutStream(GBuffer* adopted) : GMemoryOutStream(std::unique_ptr<GBuffer>(adopted)) {}

GMemoryOutStream::GMemoryOutStream(std::unique_ptr<GBuffer> adopted)
    : target(adopted ? std::move(adopted) : std::make_unique<GBuffer>()) {}

GMemoryOutStream::~GMemoryOutStream() = default;

int32_t GMemoryOutStream::Write(const GBuffer& data) {
    int32_t n = data.GetLength();
    if (n > 0) {
        target->Append(data.GetData(), n);
    }
    return n;
}
