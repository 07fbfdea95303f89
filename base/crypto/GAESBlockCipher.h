#pragma once

#include <cstdint>

#include "base/crypto/GAESCipher.h"

// One AES block (FIPS-197) at a time, keyed for one direction, with keys of
// 128, 192 or 256 bits: GAESCipher in ECB mode.
class GAESBlockCipher {
public:
    GAESBlockCipher() = default;
    GAESBlockCipher(const GAESBlockCipher&) = delete;
    GAESBlockCipher& operator=(const GAESBlockCipher&) = delete;

    // Keys the cipher; the round count (10, 12 or 14), or 0 for any other
    // bit count (the cipher then stays unkeyed).
    int KeySetupEncrypt(const uint8_t* key, int keyBits);
    int KeySetupDecrypt(const uint8_t* key, int keyBits);

    // 16 bytes in, 16 bytes out (the two may be the same); the direction is
    // the one keyed. Unkeyed, they throw GSimpleException 2463.
    void EncryptBlock(const uint8_t* in, uint8_t* out);
    void DecryptBlock(const uint8_t* in, uint8_t* out);

    int GetRounds() const { return rounds; }

private:
    int Setup(const uint8_t* key, int keyBits, bool encrypt);
    void Block(const uint8_t* in, uint8_t* out, bool encrypt);

    GAESCipher cipher;
    int rounds = 0;
};
