#include <cstddef>
#include <cstdint>

#include "RarFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzRarExtract(data, size)) {
        __builtin_trap();
    }
    return 0;
}
