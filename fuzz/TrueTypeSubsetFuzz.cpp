#include <cstddef>
#include <cstdint>

#include "SubsetFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzTrueTypeSubset(data, size)) __builtin_trap();
    return 0;
}
