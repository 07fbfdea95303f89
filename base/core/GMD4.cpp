#include "base/core/GMD4.h"

#include <bit>
#include <cstring>

#include "base/core/GBuffer.h"
#include "base/io/GInStream.h"

namespace {

inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return ((y ^ z) & x) ^ z; }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & (y | z)) | (y & z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t Rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline void R1(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s) {
    a = Rotate(a + F(b, c, d) + x, s);
}
inline void R2(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s) {
    a = Rotate(a + G(b, c, d) + x + 0x5A827999u, s);
}
inline void R3(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s) {
    a = Rotate(a + H(b, c, d) + x + 0x6ED9EBA1u, s);
}

}  // namespace

void GMD4::Init() {
    state[0] = 0x67452301u;
    state[1] = 0xEFCDAB89u;
    state[2] = 0x98BADCFEu;
    state[3] = 0x10325476u;
    count[0] = count[1] = 0;
}

void GMD4::Update(const void* bytes, size_t length) {
    const auto* in = static_cast<const uint8_t*>(bytes);
    size_t index = (count[0] >> 3) & 63;
    uint64_t bits = (uint64_t{count[1]} << 32 | count[0]) + uint64_t{length} * 8;
    count[0] = static_cast<uint32_t>(bits);
    count[1] = static_cast<uint32_t>(bits >> 32);
    size_t room = 64 - index;
    size_t i = 0;
    if (length >= room) {
        std::memcpy(buffer + index, in, room);
        Transform(state, buffer);
        for (i = room; i + 63 < length; i += 64) Transform(state, in + i);
        index = 0;
    }
    if (length > i) std::memcpy(buffer + index, in + i, length - i);
}

void GMD4::Update(const GBuffer& bytes) { Update(bytes.GetData(), static_cast<size_t>(bytes.GetLength())); }

void GMD4::UpdateFromStream(GInStream& stream) {
    GBuffer chunk;
    int32_t got;
    while ((got = stream.Read(chunk, kStreamChunk)) > 0) Update(chunk.GetData(), static_cast<size_t>(got));
}

void GMD4::Final(uint8_t digest[16]) {
    static const uint8_t kPadding[64] = {0x80};
    uint8_t bits[8];
    Encode(bits, count, 8);
    size_t index = (count[0] >> 3) & 63;
    size_t padLength = index < 56 ? 56 - index : 120 - index;
    Update(kPadding, padLength);
    Update(bits, 8);
    Encode(digest, state, 16);
}

void GMD4::Transform(uint32_t st[4], const uint8_t block[64]) {
    uint32_t a = st[0], b = st[1], c = st[2], d = st[3];
    uint32_t x[16];
    // Little-endian words are the block's bytes as they stand.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(x, block, 64);
    } else {
        Decode(x, block, 64);
    }
    // The 48 steps written out: the rounds' word orders are constants, so
    // that the compiler keeps every word in a register.
    R1(a, b, c, d, x[0], 3);
    R1(d, a, b, c, x[1], 7);
    R1(c, d, a, b, x[2], 11);
    R1(b, c, d, a, x[3], 19);
    R1(a, b, c, d, x[4], 3);
    R1(d, a, b, c, x[5], 7);
    R1(c, d, a, b, x[6], 11);
    R1(b, c, d, a, x[7], 19);
    R1(a, b, c, d, x[8], 3);
    R1(d, a, b, c, x[9], 7);
    R1(c, d, a, b, x[10], 11);
    R1(b, c, d, a, x[11], 19);
    R1(a, b, c, d, x[12], 3);
    R1(d, a, b, c, x[13], 7);
    R1(c, d, a, b, x[14], 11);
    R1(b, c, d, a, x[15], 19);

    R2(a, b, c, d, x[0], 3);
    R2(d, a, b, c, x[4], 5);
    R2(c, d, a, b, x[8], 9);
    R2(b, c, d, a, x[12], 13);
    R2(a, b, c, d, x[1], 3);
    R2(d, a, b, c, x[5], 5);
    R2(c, d, a, b, x[9], 9);
    R2(b, c, d, a, x[13], 13);
    R2(a, b, c, d, x[2], 3);
    R2(d, a, b, c, x[6], 5);
    R2(c, d, a, b, x[10], 9);
    R2(b, c, d, a, x[14], 13);
    R2(a, b, c, d, x[3], 3);
    R2(d, a, b, c, x[7], 5);
    R2(c, d, a, b, x[11], 9);
    R2(b, c, d, a, x[15], 13);

    R3(a, b, c, d, x[0], 3);
    R3(d, a, b, c, x[8], 9);
    R3(c, d, a, b, x[4], 11);
    R3(b, c, d, a, x[12], 15);
    R3(a, b, c, d, x[2], 3);
    R3(d, a, b, c, x[10], 9);
    R3(c, d, a, b, x[6], 11);
    R3(b, c, d, a, x[14], 15);
    R3(a, b, c, d, x[1], 3);
    R3(d, a, b, c, x[9], 9);
    R3(c, d, a, b, x[5], 11);
    R3(b, c, d, a, x[13], 15);
    R3(a, b, c, d, x[3], 3);
    R3(d, a, b, c, x[11], 9);
    R3(c, d, a, b, x[7], 11);
    R3(b, c, d, a, x[15], 15);
    st[0] += a;
    st[1] += b;
    st[2] += c;
    st[3] += d;
}

void GMD4::Encode(uint8_t* out, const uint32_t* in, size_t length) {
    for (size_t i = 0, j = 0; j < length; ++i, j += 4) {
        out[j] = static_cast<uint8_t>(in[i]);
        out[j + 1] = static_cast<uint8_t>(in[i] >> 8);
        out[j + 2] = static_cast<uint8_t>(in[i] >> 16);
        out[j + 3] = static_cast<uint8_t>(in[i] >> 24);
    }
}

void GMD4::Decode(uint32_t* out, const uint8_t* in, size_t length) {
    for (size_t i = 0, j = 0; j < length; ++i, j += 4) {
        out[i] = uint32_t{in[j]} | uint32_t{in[j + 1]} << 8 | uint32_t{in[j + 2]} << 16 |
                 uint32_t{in[j + 3]} << 24;
    }
}
