#include <cstddef>
#include <cstdint>

#include "ZipFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzZipExtract(data, size)) {
        __builtin_trap();
    }
    return 0;
}
