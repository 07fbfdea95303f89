#pragma once

#include <cstdint>

// Bytes from the system's cryptographically secure random source (OpenSSL's
// generator, seeded by the operating system). There is no fallback: when the
// source fails, Fill throws GCustomException 2450 and the operation that
// needed the bytes fails with it.
class GSecureRandom {
public:
    static void Fill(void* bytes, int32_t count);

    // Makes every later Fill fail (or work again), for the tests of the
    // callers' failure paths.
    static void SetFailingForTests(bool failing);
};
