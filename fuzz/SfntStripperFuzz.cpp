#include <cstddef>
#include <cstdint>

#include "FontStripperFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzSfntStripper(data, size)) __builtin_trap();
    return 0;
}
