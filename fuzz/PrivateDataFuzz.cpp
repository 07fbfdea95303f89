#include <cstddef>
#include <cstdint>

#include "PrivateDataFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzPrivateData(data, size)) {
        __builtin_trap();
    }
    return 0;
}
