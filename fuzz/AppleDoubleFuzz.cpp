#include <cstddef>
#include <cstdint>

#include "FileHandlerFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzAppleDouble(data, size)) {
        __builtin_trap();
    }
    return 0;
}
