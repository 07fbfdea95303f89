#include <cstddef>
#include <cstdint>

#include "PathHitTestFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzPathHitTest(data, size)) __builtin_trap();
    return 0;
}
