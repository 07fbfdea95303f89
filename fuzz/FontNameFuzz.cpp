#include <cstddef>
#include <cstdint>

#include "FontNameFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzFontName(data, size)) __builtin_trap();
    return 0;
}
