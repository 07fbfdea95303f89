#pragma once

#include <cstdint>

// The start and stop of the JPEG 2000 filter module.
// Counted: only the first start and the last stop do work, and each starts
// and stops the base library once.
class GJPXLib {
public:
    static bool Initialize();
    static void Terminate();
    static int32_t GetStartCount();
};
