#include <cstddef>
#include <cstdint>

#include "CIDWidthArraysFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzCIDWidthArrays(data, size)) __builtin_trap();
    return 0;
}
