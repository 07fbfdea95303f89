#pragma once

#include <cstdint>

// The engine's start and stop of the public-key layer: the counted start of
// GEncryptionLayer (only its first start and last stop do work).
class GCryptLib {
public:
    static bool Initialize();
    static void Terminate();
    static int32_t GetStartCount();
};
