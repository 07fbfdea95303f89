#include <cstddef>
#include <cstdint>

#include "HistoryFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzHistory(data, size)) {
        __builtin_trap();
    }
    return 0;
}
