#include <cstddef>
#include <cstdint>

#include "SimpleEncodingFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzSimpleEncoding(data, size)) __builtin_trap();
    return 0;
}
