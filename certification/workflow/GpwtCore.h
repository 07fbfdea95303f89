#pragma once

#include <cstdint>

// The certification workflow core's counted start and stop: the first start
// makes its process-wide objects, the last stop deletes them.
class GpwtCore {
public:
    static void Initialize();
    static void Terminate();
    // Starts not yet matched by a stop.
    static int32_t GetStartCount();
};
