#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "base/core/GBuffer.h"

class GInStream;

// Reads bit fields of up to 64 bits, most significant bit first. The source is
// read in chunks of up to 1 MiB, and only when a bit of the next chunk is
// needed. Fields that lie inside the bytes at hand take the inline path.
class GBitReader {
public:
    // Borrows source; it must outlive the reader.
    explicit GBitReader(GInStream& source);
    GBitReader(const GBitReader&) = delete;
    GBitReader& operator=(const GBitReader&) = delete;

    // n from 0 to 32 (a larger n reads nothing and fails). False when the
    // source ends inside the field; the bits taken so far then stand at the
    // top of the field in out.
    bool GetBits(int n, uint32_t& out) {
        if (static_cast<unsigned>(n) > static_cast<unsigned>(cacheBits)) {
            if (static_cast<unsigned>(n) > 32 || end - next < 8) {
                return GetBitsSlow(n, out);
            }
            // Top up the cache from the next eight bytes in one load.
            int take = (56 - cacheBits) >> 3;
            uint64_t word;
            std::memcpy(&word, next, 8);
            if constexpr (std::endian::native == std::endian::little) {
                word = __builtin_bswap64(word);
            }
            cache = (cache << (take * 8)) | (word >> (64 - take * 8));
            next += take;
            cacheBits += take * 8;
        }
        cacheBits -= n;
        out = static_cast<uint32_t>((cache >> cacheBits) & ((uint64_t{1} << n) - 1));
        return true;
    }
    // n up to 64: the n - 32 high bits first, then the low 32.
    bool GetBits64(int n, uint64_t& out);
    // Skips the rest of the current byte.
    void AlignToByte() { cacheBits &= ~7; }

    static constexpr int32_t kChunk = 1048576;

private:
    bool GetBitsSlow(int n, uint32_t& out);
    // Moves whole bytes of the chunk into the cache while they fit.
    void Refill();

    GInStream* source;
    GBuffer buffer;
    const uint8_t* next;
    const uint8_t* end;
    // Unread bits are the low cacheBits bits of cache, oldest highest: the
    // rest of the current byte (cacheBits % 8 bits) followed by whole bytes
    // taken ahead from the chunk. At most 56 bits are held.
    uint64_t cache;
    int cacheBits;
};
