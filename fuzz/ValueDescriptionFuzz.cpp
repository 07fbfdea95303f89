#include <cstddef>
#include <cstdint>

#include "FieldsFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzValueDescription(data, size)) {
        __builtin_trap();
    }
    return 0;
}
