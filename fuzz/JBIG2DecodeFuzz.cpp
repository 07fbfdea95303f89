#include <cstddef>
#include <cstdint>

#include "ImageFilterFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzJBIG2Decode(data, size)) {
        __builtin_trap();
    }
    return 0;
}
