#include <cstddef>
#include <cstdint>

#include "CompositeEncodingFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzCompositeEncoding(data, size)) __builtin_trap();
    return 0;
}
