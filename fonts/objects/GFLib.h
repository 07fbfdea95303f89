#pragma once

#include <cstdint>

// The start and stop of the font engine.
// Counted: only the first start and the last stop do work, and each starts
// and stops the base library once.
class GFLib {
public:
    static bool Initialize();
    static void Terminate();
    static int32_t GetStartCount();
};
