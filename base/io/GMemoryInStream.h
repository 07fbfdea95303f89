#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "base/io/GBufferedInStream.h"

class GBuffer;

// A heap buffer shared by a memory stream and its clones; the last release
// frees the buffer and the holder. The count is atomic, so a clone may be
// dropped on another thread than the one that made it.
struct GSharedBufferHolder : public GThreadSafeRefCount, public GFastAllocatable {
    std::unique_ptr<GBuffer> buffer;

    explicit GSharedBufferHolder(std::unique_ptr<GBuffer> b);
    ~GSharedBufferHolder() override;
};

// Reads a buffer. The whole buffer is history, so it steps back anywhere.
class GMemoryInStream : public GBufferedInStream {
public:
    // Borrows the caller's buffer, which must stay alive and unchanged while
    // this stream (not its clones) lives.
    explicit GMemoryInStream(const GBuffer& buffer);
    // A temporary would be gone before the first read.
    explicit GMemoryInStream(GBuffer&&) = delete;
    // Takes over a heap buffer (made with new); null reads as empty.
    explicit GMemoryInStream(GBuffer* adopted);
    // Shares a holder with its other owners; null reads as empty.
    explicit GMemoryInStream(GRef<GSharedBufferHolder> holder);
    // Shares the holder; a copy of a borrowing stream takes a copy of the
    // caller's buffer, so it never depends on that buffer object.
    GMemoryInStream(const GMemoryInStream& other);
    ~GMemoryInStream() override;

    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    // Lends the buffer's own bytes. A derived stream that delivers through a
    // Read of its own lends nothing, so it is always read through that Read.
    int32_t ReadView(const char*& view, int32_t max) override;
    // The buffer outlives every call: it is the caller's or the holder's.
    bool KeepsLentBytes() const override;
    int64_t Skip(int64_t n) override;
    void Reset() override;
    int32_t PutBack(int32_t n) override;
    void SetMark() override;
    int32_t GotoMark() override;

    int32_t GetLength() const;
    // The bytes read, the caller's or the holder's.
    const GBuffer& GetBuffer() const { return Buffer(); }

private:
    bool Lends() const;
    const GBuffer& Buffer() const {
        return borrowed ? *borrowed : static_cast<const GBuffer&>(*shared->buffer);
    }

    const GBuffer* borrowed;
    GRef<GSharedBufferHolder> shared;
    int32_t position;
    int32_t mark;
};
