#include <cstddef>
#include <cstdint>

#include "SessionLoadingFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzSessionLoading(data, size)) {
        __builtin_trap();
    }
    return 0;
}
