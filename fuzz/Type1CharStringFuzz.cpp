#include <cstddef>
#include <cstdint>

#include "CharStringFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzType1CharStrings(data, size)) __builtin_trap();
    return 0;
}
