#include "base/crypto/GRC4.h"

#include <openssl/crypto.h>

#include <utility>

GRC4::GRC4(const uint8_t* key, size_t length) {
    if (length > 256) length = 256;
    for (int n = 0; n < 256; ++n) state[n] = static_cast<uint8_t>(n);
    uint8_t k = 0;
    for (size_t n = 0; n < 256; ++n) {
        k = static_cast<uint8_t>(k + state[n] + key[n % length]);
        std::swap(state[n], state[k]);
    }
}

GRC4::~GRC4() { OPENSSL_cleanse(state, sizeof state); }

void GRC4::Process(uint8_t* bytes, size_t count) {
    uint8_t x = i;
    uint8_t y = j;
    for (size_t n = 0; n < count; ++n) {
        x = static_cast<uint8_t>(x + 1);
        y = static_cast<uint8_t>(y + state[x]);
        std::swap(state[x], state[y]);
        bytes[n] ^= state[static_cast<uint8_t>(state[x] + state[y])];
    }
    i = x;
    j = y;
}
