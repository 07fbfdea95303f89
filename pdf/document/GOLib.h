#pragma once

#include <cstdint>

// The PDF engine's counted start and stop. The first start starts the layers
// the engine stands on; the last stop stops them again.
class GOLib {
public:
    // True when the engine runs; a failed first start leaves nothing started.
    static bool Initialize();
    static void Terminate();
    // Starts not yet matched by a stop.
    static int32_t GetStartCount();
};
