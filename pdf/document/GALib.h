#pragma once

#include <cstdint>

// The counted start and stop of the PDF object layer: the first start starts
// the base library and the modules the layer needs, registers the layer's
// messages and makes the document factory and the scratch document; the last
// stop removes them again.
class GALib {
public:
    static bool Initialize();
    static void Terminate();
    static int32_t GetStartCount();
    // Removes the document factory without changing the count.
    static void ReleaseSingletons();
};
