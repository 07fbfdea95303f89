#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"

class GOutStream;

// Writes bit fields most significant bit first through a 1,024-byte buffer.
// Whole buffers reach the target while writing; the rest, including a partly
// filled last byte, when the writer is destroyed: destruction is the flush.
// A byte is started only when a bit goes into it (or StartByte asks), so a
// writer that wrote nothing writes nothing.
class GBitWriter {
public:
    static constexpr int32_t kBufferSize = 1024;

    // Borrows target; it must outlive the writer.
    explicit GBitWriter(GOutStream& target);
    GBitWriter(const GBitWriter&) = delete;
    GBitWriter& operator=(const GBitWriter&) = delete;
    // A failing write here ends the process, as any exception leaving a
    // destructor does.
    ~GBitWriter();

    // The low n bits of value, n from 0 to 32 (a larger n throws
    // GSimpleException 2450 and writes nothing).
    void PutBits(uint32_t value, int n);
    // n up to 64: the n - 32 bits above the low 32 first, then the low 32.
    void PutBits64(uint64_t value, int n);
    // count copies of bit (non-zero writes ones).
    void PutRepeatedBit(int bit, int64_t count);
    // The next bit starts a new byte; unfilled bits of the current one stay 0.
    void AlignToByte() { bitsLeft = 0; }
    // When the current byte is complete, starts the next one at once.
    void StartByte();

private:
    void StartNewByte();

    GOutStream* target;
    GBuffer buffer;
    uint8_t* bytes;
    int32_t current;
    int bitsLeft;
};
