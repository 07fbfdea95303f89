#include <cstddef>
#include <cstdint>

#include "ActiveSessionFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzActiveSession(data, size)) {
        __builtin_trap();
    }
    return 0;
}
