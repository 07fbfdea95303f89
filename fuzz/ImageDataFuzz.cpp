#include <cstddef>
#include <cstdint>

#include "ImageDataFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzImageData(data, size)) {
        __builtin_trap();
    }
    return 0;
}
