#include <cstddef>
#include <cstdint>

#include "FlowsPaneLayoutFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzFlowsPaneLayout(data, size)) {
        __builtin_trap();
    }
    return 0;
}
