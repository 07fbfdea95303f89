#include <cstddef>
#include <cstdint>

#include "Version1SessionsFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzVersion1Sessions(data, size)) {
        __builtin_trap();
    }
    return 0;
}
