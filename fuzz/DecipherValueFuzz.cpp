#include <cstddef>
#include <cstdint>

#include "CipherFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzDecipherValue(data, size)) {
        __builtin_trap();
    }
    return 0;
}
