#include <cstddef>
#include <cstdint>

#include "Type0FontFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzType0Fonts(data, size)) __builtin_trap();
    return 0;
}
