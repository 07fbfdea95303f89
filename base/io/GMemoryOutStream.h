#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GMaybeOwned.h"
#include "base/io/GOutStream.h"

class GBuffer;

// Appends everything written to a buffer.
class GMemoryOutStream : public GOutStream {
public:
    // Borrows the target; the caller keeps it alive.
    explicit GMemoryOutStream(GBuffer& target);
    // Takes over a heap target (made with new); deleted with this stream.
    explicit GMemoryOutStream(GBuffer* adopted);
    explicit GMemoryOutStream(std::unique_ptr<GBuffer> adopted);
    ~GMemoryOutStream() override;

    int32_t Write(const GBuffer& data) override;

private:
    GMaybeOwned<GBuffer> target;
};
