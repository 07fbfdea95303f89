#include <cstddef>
#include <cstdint>
#include <iostream>

#include "VariableFormatFuzzEntries.h"

// The XMP toolkit writes the reason of every refused conversion to
// std::cerr; libFuzzer reports through C stdio, which stays.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::cerr.rdbuf(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzVariableFormat(data, size)) {
        __builtin_trap();
    }
    return 0;
}
