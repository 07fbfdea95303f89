#include <cstddef>
#include <cstdint>

#include "LeaveOriginalsListFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzLeaveOriginalsList(data, size)) {
        __builtin_trap();
    }
    return 0;
}
