#include <cstddef>
#include <cstdint>

#include "PDFFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzJPXDecode(data, size)) {
        __builtin_trap();
    }
    return 0;
}
