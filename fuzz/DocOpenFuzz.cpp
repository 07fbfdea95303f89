#include <cstddef>
#include <cstdint>

#include "DocFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzDocOpen(data, size)) __builtin_trap();
    return 0;
}
