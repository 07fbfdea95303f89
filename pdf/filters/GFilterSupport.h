#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GStreamSteps.h"

class GInStream;

// Steps the filter streams share.
namespace GFilterSupport {

// The steps every stream over a source shares, under the filters' names.
using GStreamSteps::AppendFull;
using GStreamSteps::CloneSource;
using GStreamSteps::Grow;
using GStreamSteps::HoldBack;
using GStreamSteps::TakePending;

// The bytes of one row of samples (without a predictor tag), after checking
// the decode parameters: Columns at least 1, Colors 1 to 32, BitsPerComponent
// 1, 2, 4, 8 or 16, and a row that stays far below the largest buffer.
// Anything else throws GSimpleException 2452 before a size is computed.
int32_t CheckedRowBytes(int32_t columns, int32_t colors, int32_t bitsPerComponent);

// Resets the stream and appends all its bytes to out. More than limit bytes
// throw GCustomException 40290 naming the limit, before the surplus is kept:
// every caller says how much it expects. A limit below 1 throws
// GSimpleException 40017 (invalid parameter). Returns the count appended.
// With direct, an empty out takes the first piece the stream reads into it
// without a copy, in storage that may be much larger than the data: for
// buffers kept briefly.
int64_t DecodeAll(GInStream& stream, GBuffer& out, int64_t limit, bool direct = false);
// Throws the GCustomException 40290 of decoded data over a limit.
[[noreturn]] void ThrowOverLimit(int64_t limit);

// Reads and drops count bytes of stream, so a fresh clone stands where its
// original stood; stops early at the end.
void SkipDelivered(GInStream& stream, int64_t count);

// Source bytes one at a time, read in chunks of a fixed size.
class ReadAhead {
public:
    explicit ReadAhead(int32_t chunk) : chunk(chunk), position(0) {}

    // The next byte, or -1 when the source (or no source) has ended.
    int Next(GInStream* source) {
        if (position >= bytes.GetLength() && !Refill(source)) return -1;
        return static_cast<uint8_t>(bytes.GetData()[position++]);
    }
    // Whether every byte read so far has been taken.
    bool UsedUp() const { return position >= bytes.GetLength(); }
    // Whether the source has no byte left for Next (reads the next chunk
    // into view to find out).
    bool AtEnd(GInStream* source) { return UsedUp() && !Refill(source); }
    // Gives back the byte Next took last.
    void StepBack() { --position; }
    void Clear();
    // The untaken bytes of the chunk in view, and taking n of them.
    const char* View() const { return bytes.GetData() + position; }
    int32_t Left() const { return bytes.GetLength() - position; }
    void Take(int32_t n) { position += n; }

private:
    bool Refill(GInStream* source);

    int32_t chunk;
    GBuffer bytes;
    int32_t position;
};

}  // namespace GFilterSupport
