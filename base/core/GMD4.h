#pragma once

#include <cstddef>
#include <cstdint>

class GBuffer;
class GInStream;

// The MD4 message digest (RFC 1320). A context belongs to one user at a time.
class GMD4 {
public:
    GMD4() { Init(); }

    void Init();
    void Update(const void* bytes, size_t length);
    void Update(const GBuffer& bytes);
    // Reads the stream to its end in chunks of at most kStreamChunk bytes.
    void UpdateFromStream(GInStream& stream);
    // Pads, appends the length and writes the digest. The context is not
    // cleared: Init starts a new message.
    void Final(uint8_t digest[16]);

    static constexpr int32_t kStreamChunk = 1048576;

    // The standard's inner steps: one 64-byte block, and 32-bit words to and
    // from little-endian bytes.
    static void Transform(uint32_t state[4], const uint8_t block[64]);
    static void Encode(uint8_t* out, const uint32_t* in, size_t length);
    static void Decode(uint32_t* out, const uint8_t* in, size_t length);

private:
    uint32_t state[4];
    uint32_t count[2];  // bits, low word first
    uint8_t buffer[64];
};
