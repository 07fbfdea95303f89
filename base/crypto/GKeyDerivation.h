#pragma once

#include <cstddef>
#include <cstdint>

#include "base/crypto/GDigest.h"

// Keys from passwords and shared secrets, over libcrypto's EVP_KDF. Each
// answers false (with out cleared) when libcrypto fails or refuses the
// parameters; out receives exactly length bytes otherwise.
namespace GKeyDerivation {

// PBKDF2 (RFC 8018) with HMAC over the digest as the pseudo-random function;
// iterations at least 1.
bool PBKDF2(GDigest::Kind digest, const void* password, size_t passwordLength, const void* salt,
            size_t saltLength, uint32_t iterations, uint8_t* out, size_t length);

// KDF2 of ISO/IEC 18033-2 (the KDF of ANSI X9.63): block i is
// digest(secret || i as 4 big-endian bytes || info), i from 1, the blocks
// joined and cut to length.
bool KDF2(GDigest::Kind digest, const void* secret, size_t secretLength, const void* info, size_t infoLength,
          uint8_t* out, size_t length);

}  // namespace GKeyDerivation
