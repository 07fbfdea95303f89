#include "base/io/GMemoryOutStream.h"

#include "base/core/GBuffer.h"

GMemoryOutStream::GMemoryOutStream(GBuffer& t) : target(&t), owned(false) {}

GMemoryOutStream::GMemoryOutStream(GBuffer* adopted)
    : target(adopted ? adopted : new GBuffer()), owned(true) {}

GMemoryOutStream::~GMemoryOutStream() {
    if (owned) {
        delete target;
    }
}

int32_t GMemoryOutStream::Write(const GBuffer& data) {
    int32_t n = data.GetLength();
    if (n > 0) {
        target->Append(data.GetData(), n);
    }
    return n;
}
