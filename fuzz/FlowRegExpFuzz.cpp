#include <cstddef>
#include <cstdint>

#include "FlowRegExpFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzFlowRegExp(data, size)) {
        __builtin_trap();
    }
    return 0;
}
