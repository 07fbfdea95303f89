#include <cstddef>
#include <cstdint>

#include "QuietXmpToolkit.h"
#include "VariableFormatFuzzEntries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vandrelfuzz::SilenceXmpToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzVariableFormat(data, size)) {
        __builtin_trap();
    }
    return 0;
}
