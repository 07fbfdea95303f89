#include <cstddef>
#include <cstdint>

#include "ICCProfileFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzICCProfile(data, size)) __builtin_trap();
    return 0;
}
