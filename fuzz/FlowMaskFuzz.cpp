#include <cstddef>
#include <cstdint>

#include "FlowMaskFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzFlowMask(data, size)) {
        __builtin_trap();
    }
    return 0;
}
