#include <cstddef>
#include <cstdint>

#include "EditLogFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzEditLog(data, size)) {
        __builtin_trap();
    }
    return 0;
}
