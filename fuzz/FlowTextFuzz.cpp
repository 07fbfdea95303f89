#include <cstddef>
#include <cstdint>

#include "FlowTextFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzFlowText(data, size)) {
        __builtin_trap();
    }
    return 0;
}
