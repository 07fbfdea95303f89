#include <cstddef>
#include <cstdint>

#include "CompositeFontDictFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzCompositeFontDict(data, size)) __builtin_trap();
    return 0;
}
