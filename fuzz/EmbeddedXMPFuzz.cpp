#include <cstddef>
#include <cstdint>

#include "EmbeddedXMPFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzEmbeddedXMP(data, size)) {
        __builtin_trap();
    }
    return 0;
}
