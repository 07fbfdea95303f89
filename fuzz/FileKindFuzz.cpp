#include "FileKindFuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzFileKind(data, size)) {
        __builtin_trap();
    }
    return 0;
}
