#pragma once

#include <cstdint>

// The start and stop of the font engine.
// Counted: only the first start and the last stop do work. The start starts
// the base library, registers the font message table, makes the shared
// Symbol, ZapfDingbats and "MacRomanEncodingTT" encodings and the
// parsed-stream managers' stack with the cache they share; the stop frees
// them in reverse and stops the base library.
class GFLib {
public:
    static bool Initialize();
    static void Terminate();
    static int32_t GetStartCount();
};
