#include <cstddef>
#include <cstdint>

#include "CFFFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzCFFFont(data, size)) __builtin_trap();
    return 0;
}
