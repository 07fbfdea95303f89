#include <cstddef>
#include <cstdint>

#include "RawScanFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzRawScan(data, size)) {
        __builtin_trap();
    }
    return 0;
}
