#include <cstddef>
#include <cstdint>

#include "TicketFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzTicketOpen(data, size)) {
        __builtin_trap();
    }
    return 0;
}
