#pragma once

#include <cstdint>

// The start and stop of the DCT (JPEG) filter module.
// Counted: only the first start and the last stop do work, and each starts
// and stops the base library once.
class GDCTLib {
public:
    static bool Initialize();
    static void Terminate();
    static int32_t GetStartCount();
};
