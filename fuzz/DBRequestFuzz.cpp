#include <cstddef>
#include <cstdint>

#include "DBRequestFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzDBRequest(data, size)) {
        __builtin_trap();
    }
    return 0;
}
