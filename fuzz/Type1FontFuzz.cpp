#include <cstddef>
#include <cstdint>

#include "Type1FontFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzType1Font(data, size)) __builtin_trap();
    return 0;
}
