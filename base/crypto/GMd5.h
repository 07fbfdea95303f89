#pragma once

#include <cstdint>

class GBuffer;
class GInStream;

// The MD5 message digest (RFC 1321): a context for feeding bytes in pieces,
// and the digest of a buffer or of a stream as 16 raw bytes or as 32
// lower-case hexadecimal digits. A context belongs to one user at a time.
// The context is plain data that its callers hold, copy and see cleared,
// so it keeps its own block step; the digests of whole buffers and streams
// are GDigest's (libcrypto's EVP).
struct Md5Context {
    uint32_t state[4];
    uint32_t count[2];  // bits, low word first
    uint8_t buffer[64];
};

void Md5Init(Md5Context& context);
void Md5Update(Md5Context& context, const void* bytes, uint32_t length);
// Pads, appends the length, writes the digest and clears the context.
void Md5Final(uint8_t digest[16], Md5Context& context);
// The same, out replaced by the digest's hexadecimal digits.
void Md5FinalHex(Md5Context& context, GBuffer& out);

// out is replaced by the digest of data's bytes.
void Md5Digest(const GBuffer& data, GBuffer& out);
void Md5DigestHex(const GBuffer& data, GBuffer& out);
// Reads the stream from its position in reads of at most kMd5StreamChunk
// bytes until a read answers a negative count; out stays as it was when the
// stream throws.
void Md5DigestOfStream(GInStream& stream, GBuffer& out);
void Md5DigestOfStreamHex(GInStream& stream, GBuffer& out);

constexpr int32_t kMd5StreamChunk = 1024;
