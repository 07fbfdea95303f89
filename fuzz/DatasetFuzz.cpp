#include <cstddef>
#include <cstdint>

#include "DatasetFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzDataset(data, size)) {
        __builtin_trap();
    }
    return 0;
}
