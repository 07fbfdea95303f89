#pragma once

#include <cstddef>
#include <cstdint>

// The RC4 stream cipher, its own inverse: each byte processed is XORed with
// the next byte of the key stream. libcrypto's default provider has no RC4,
// only its legacy one, which not every system ships (GCryptoContext loads it
// where it can, for old PKCS#12 files); PDF's RC4 must not depend on it, so
// the few lines live here. The state is cleared when freed; a copy continues
// at the same point of the key stream.
class GRC4 {
public:
    // Keys with the first 256 bytes of key at most; length must be 1 or more.
    GRC4(const uint8_t* key, size_t length);
    GRC4(const GRC4& other) = default;
    GRC4& operator=(const GRC4& other) = default;
    ~GRC4();

    // Transforms count bytes in place.
    void Process(uint8_t* bytes, size_t count);

private:
    uint8_t state[256];
    uint8_t i = 0;
    uint8_t j = 0;
};
