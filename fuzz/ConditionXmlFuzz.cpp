#include <cstddef>
#include <cstdint>

#include "VariablesFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzConditionXml(data, size)) {
        __builtin_trap();
    }
    return 0;
}
