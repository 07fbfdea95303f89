#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GAllocator.h"

class GBuffer;

// An input stream the consumer pulls from. Every decoder and encoder of the
// engine is one of these, reading its source on demand, so a chain of filters
// is a chain of input streams.
//
// Contract of every implementation:
// - Read empties out (owned storage is kept for reuse, borrowed storage is
//   dropped), then fills it with the next bytes, at most max. The result is the
//   count delivered (at least 1), or -1 at the end of the data with out empty.
//   A stream delivers fewer than max bytes only when its data ends within the
//   call, except where a filter says otherwise. A max below 1 delivers nothing
//   and consumes nothing.
// - Skip passes over up to n bytes and returns how many; 0 at the end.
// - Reset goes back to the start, as just after construction.
// - Clone returns a new stream that delivers from now on the bytes this one
//   would, and is independent of it afterwards. Streams that
//   cannot be cloned return null.
// Failures are thrown as GException; -1 never means an error.
class GInStream : public GFastAllocatable {
public:
    GInStream() = default;
    GInStream(const GInStream&) = default;
    GInStream& operator=(const GInStream&) = delete;
    virtual ~GInStream();

    virtual std::unique_ptr<GInStream> Clone() const = 0;
    virtual int32_t Read(GBuffer& out, int32_t max) = 0;
    // The default reads and discards in pieces of at most kSkipChunk bytes.
    virtual int64_t Skip(int64_t n);
    // Lends the caller up to max of the next bytes where the stream already
    // holds them, instead of copying them out: view points at them, and they
    // count as delivered, as by Read. The bytes stay valid and unchanged until
    // the next call on this stream. Returns their count, or 0 when the stream
    // has nothing to lend now (then Read delivers, or tells the end). The
    // default lends nothing.
    virtual int32_t ReadView(const char*& view, int32_t max);
    // True when bytes lent by ReadView stay valid and unchanged for as long
    // as the stream lives, not only until the next call. The default: false.
    virtual bool KeepsLentBytes() const;
    virtual void Reset() = 0;

    static constexpr int32_t kSkipChunk = 1048576;

    // Empties a buffer as Read must: owned storage stays allocated, borrowed
    // storage is let go.
    static void EmptyForRead(GBuffer& out);

protected:
    // The clone of a source a stream reads from; GSimpleException 2450 when
    // the source cannot be cloned.
    static std::unique_ptr<GInStream> CloneOrThrow(const GInStream& source);
};
