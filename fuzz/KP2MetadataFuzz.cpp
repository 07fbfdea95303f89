#include <cstddef>
#include <cstdint>

#include "KP2MetadataFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzKP2Metadata(data, size)) {
        __builtin_trap();
    }
    return 0;
}
