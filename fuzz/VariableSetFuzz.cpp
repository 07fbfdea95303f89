#include <cstddef>
#include <cstdint>

#include "VariableSetFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzVariableSet(data, size)) {
        __builtin_trap();
    }
    return 0;
}
