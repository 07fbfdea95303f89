#include "base/io/GBitWriter.h"

#include <algorithm>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/io/GOutStream.h"

GBitWriter::GBitWriter(GOutStream& t) : target(&t), bytes(nullptr), current(-1), bitsLeft(0) {
    buffer.SetLength(kBufferSize);
    bytes = reinterpret_cast<uint8_t*>(buffer.GetWritableData());
}

GBitWriter::~GBitWriter() {
    if (current >= 0) {
        buffer.SetLength(current + 1);
        target->Write(buffer);
    }
}

void GBitWriter::StartNewByte() {
    bitsLeft = 8;
    if (current == kBufferSize - 1) {
        target->Write(buffer);
        current = 0;
    } else {
        ++current;
    }
    bytes[current] = 0;
}

void GBitWriter::PutBits(uint32_t value, int n) {
    if (n < 0 || n > 32) {
        throw GSimpleException(GExceptionCode::kGeneral);
    }
    uint64_t v = value;
    while (n > 0) {
        if (bitsLeft == 0) {
            StartNewByte();
        }
        int m = std::min(n, bitsLeft);
        uint32_t bits = static_cast<uint32_t>((v >> (n - m)) & ((1u << m) - 1));
        bytes[current] = static_cast<uint8_t>(bytes[current] | (bits << (bitsLeft - m)));
        bitsLeft -= m;
        n -= m;
    }
}

void GBitWriter::PutBits64(uint64_t value, int n) {
    if (n < 0 || n > 64) {
        throw GSimpleException(GExceptionCode::kGeneral);
    }
    if (n > 32) {
        PutBits(static_cast<uint32_t>(value >> 32), n - 32);
        n = 32;
    }
    PutBits(static_cast<uint32_t>(value), n);
}

void GBitWriter::PutRepeatedBit(int bit, int64_t count) {
    uint32_t pattern = bit ? 0xFFFFFFFFu : 0u;
    while (count > 0) {
        int m = static_cast<int>(std::min<int64_t>(count, 32));
        PutBits(pattern, m);
        count -= m;
    }
}

void GBitWriter::StartByte() {
    if (bitsLeft == 0) {
        StartNewByte();
    }
}
