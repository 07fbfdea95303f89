#include <cstddef>
#include <cstdint>

#include "CMapFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzCMapParser(data, size)) __builtin_trap();
    return 0;
}
