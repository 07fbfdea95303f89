#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GBufferedInStream.h"

// Puts a read buffer in front of any input stream. The source is read in
// chunks of a fixed size, and the chunk before the current one is kept, so a
// reader can step back and return to a mark across one chunk boundary: the
// history is what was delivered from the current chunk plus the whole
// previous chunk. Chunks are rotated by swapping buffers, never copied.
class GBufferedInStreamDecorator : public GBufferedInStream {
public:
    // Chunk sizes the callers use.
    static constexpr int32_t kTextChunk = 1024;
    static constexpr int32_t kStringFileChunk = 524288;
    static constexpr int32_t kDecryptChunk = 102400;

    // Borrows source; the caller keeps it alive. A chunk size below 1 reads
    // one byte at a time.
    GBufferedInStreamDecorator(GInStream& source, int32_t chunkSize);
    // Takes over a heap source; deleted with this decorator.
    GBufferedInStreamDecorator(std::unique_ptr<GInStream> adopted, int32_t chunkSize);
    // Clones the source and the buffered data; the copy stands where other
    // stands. Throws GSimpleException 2450 when the source cannot be cloned.
    GBufferedInStreamDecorator(const GBufferedInStreamDecorator& other);
    ~GBufferedInStreamDecorator() override;

    // Null when the source cannot be cloned.
    std::unique_ptr<GInStream> Clone() const override;
    int32_t Read(GBuffer& out, int32_t max) override;
    // Lends from the current chunk, reading the next one when it is used up.
    int32_t ReadView(const char*& view, int32_t max) override;
    void Reset() override;
    int32_t PutBack(int32_t n) override;
    void SetMark() override;
    int32_t GotoMark() override;

private:
    GBufferedInStreamDecorator(const GBufferedInStreamDecorator& other,
                               std::unique_ptr<GInStream> sourceClone);
    // Points the cursor range at the current chunk's data, cursor at offset.
    void Rebase(int32_t offset);
    void CountTowardMark(int32_t n);
    // Makes the next chunk current once the reader is past the end of this
    // one; false at the end of the source.
    bool NextChunk();

    int32_t chunkSize;
    GMaybeOwned<GInStream> source;
    GBuffer current;
    GBuffer previous;
    GBuffer scratch;
    bool inPrevious;
    const char* cursor;
    const char* chunkStart;
    const char* chunkEnd;
    int32_t markDistance;
};
