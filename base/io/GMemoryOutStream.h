#pragma once

#include <cstdint>

#include "base/io/GOutStream.h"

class GBuffer;

// Appends everything written to a buffer.
class GMemoryOutStream : public GOutStream {
public:
    // Borrows the target; the caller keeps it alive.
    explicit GMemoryOutStream(GBuffer& target);
    // Takes over a heap target (made with new); deleted with this stream.
    explicit GMemoryOutStream(GBuffer* adopted);
    ~GMemoryOutStream() override;

    int32_t Write(const GBuffer& data) override;

private:
    GBuffer* target;
    bool owned;
};
