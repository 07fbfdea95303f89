#include <cstddef>
#include <cstdint>

#include "FilterFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzRC4Decrypt(data, size)) {
        __builtin_trap();
    }
    return 0;
}
