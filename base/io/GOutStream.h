#pragma once

#include <cstdint>

#include "base/core/GAllocator.h"

class GBuffer;

// An output stream: a plain sink the producer pushes bytes into.
class GOutStream : public GFastAllocatable {
public:
    GOutStream() = default;
    GOutStream(const GOutStream&) = delete;
    GOutStream& operator=(const GOutStream&) = delete;
    virtual ~GOutStream();

    // Writes all of data; returns its length (0 for an empty buffer).
    virtual int32_t Write(const GBuffer& data) = 0;
    // Moves the write position n bytes on without writing; returns the
    // distance. The default moves nothing.
    virtual int64_t Skip(int64_t n);
    // Back to the start; the default does nothing.
    virtual void Reset();
    // Passes held-back bytes on and flushes the sink; the default does nothing.
    virtual void Flush();
};
