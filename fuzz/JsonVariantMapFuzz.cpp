#include <cstddef>
#include <cstdint>

#include "RuntimeFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzJsonVariantMap(data, size)) {
        __builtin_trap();
    }
    return 0;
}
