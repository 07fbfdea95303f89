#include "base/crypto/GMd5.h"

#include <cstring>

#include "base/core/GBuffer.h"
#include "base/core/GMD4.h"
#include "base/crypto/GDigest.h"
#include "base/io/GInStream.h"

namespace {

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

inline uint32_t Rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void Transform(uint32_t state[4], const uint8_t block[64]) {
    uint32_t x[16];
    GMD4::Decode(x, block, 64);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t f;
        int g;
        if (round == 0) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (round == 1) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (round == 2) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const uint32_t next = b + Rotate(a + f + kSine[i] + x[g], kShift[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void ToHex(const uint8_t digest[16], GBuffer& out) {
    static const char digits[] = "0123456789abcdef";
    char text[32];
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = digits[digest[i] >> 4];
        text[2 * i + 1] = digits[digest[i] & 15];
    }
    out.Assign(text, 32);
}

// Whole messages go through libcrypto's MD5.
void OfStream(GInStream& stream, uint8_t digest[16]) {
    GDigest md5(GDigest::Kind::kMD5);
    GBuffer chunk;
    for (;;) {
        const int32_t got = stream.Read(chunk, kMd5StreamChunk);
        if (got < 0) break;
        if (got > 0) md5.Add(chunk.GetData(), static_cast<size_t>(got));
    }
    md5.Finish(digest);
}

void OfBuffer(const GBuffer& data, uint8_t digest[16]) {
    GDigest::Of(GDigest::Kind::kMD5, data.GetData(), static_cast<size_t>(data.GetLength()), digest);
}

}  // namespace

void Md5Init(Md5Context& context) {
    context.state[0] = 0x67452301u;
    context.state[1] = 0xefcdab89u;
    context.state[2] = 0x98badcfeu;
    context.state[3] = 0x10325476u;
    context.count[0] = context.count[1] = 0;
}

void Md5Update(Md5Context& context, const void* bytes, uint32_t length) {
    const auto* in = static_cast<const uint8_t*>(bytes);
    uint32_t index = (context.count[0] >> 3) & 63;
    const uint64_t bits = (uint64_t{context.count[1]} << 32 | context.count[0]) + uint64_t{length} * 8;
    context.count[0] = static_cast<uint32_t>(bits);
    context.count[1] = static_cast<uint32_t>(bits >> 32);
    const uint32_t room = 64 - index;
    uint32_t i = 0;
    if (length >= room) {
        std::memcpy(context.buffer + index, in, room);
        Transform(context.state, context.buffer);
        for (i = room; length - i >= 64; i += 64) Transform(context.state, in + i);
        index = 0;
    }
    if (length > i) std::memcpy(context.buffer + index, in + i, length - i);
}

void Md5Final(uint8_t digest[16], Md5Context& context) {
    uint8_t bits[8];
    GMD4::Encode(bits, context.count, 8);
    const uint32_t index = (context.count[0] >> 3) & 63;
    const uint32_t padLength = index < 56 ? 56 - index : 120 - index;
    static const uint8_t padding[64] = {0x80};
    Md5Update(context, padding, padLength);
    Md5Update(context, bits, 8);
    GMD4::Encode(digest, context.state, 16);
    std::memset(&context, 0, sizeof context);
}

void Md5Digest(const GBuffer& data, GBuffer& out) {
    uint8_t digest[16];
    OfBuffer(data, digest);
    out.Assign(digest, 16);
}

void Md5DigestHex(const GBuffer& data, GBuffer& out) {
    uint8_t digest[16];
    OfBuffer(data, digest);
    ToHex(digest, out);
}

void Md5DigestOfStream(GInStream& stream, GBuffer& out) {
    uint8_t digest[16];
    OfStream(stream, digest);
    out.Assign(digest, 16);
}

void Md5FinalHex(Md5Context& context, GBuffer& out) {
    uint8_t digest[16];
    Md5Final(digest, context);
    ToHex(digest, out);
}

void Md5DigestOfStreamHex(GInStream& stream, GBuffer& out) {
    uint8_t digest[16];
    OfStream(stream, digest);
    ToHex(digest, out);
}
