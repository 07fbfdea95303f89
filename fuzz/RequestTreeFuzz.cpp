#include <cstddef>
#include <cstdint>

#include "RequestTreeFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzRequestTree(data, size)) {
        __builtin_trap();
    }
    return 0;
}
