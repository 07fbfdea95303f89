#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "OccurrenceFuzzEntries.h"

// A fixed zone spares the C library a look at /etc/localtime per local
// time it computes.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("TZ", "UTC", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzOccurrenceStream(data, size)) {
        __builtin_trap();
    }
    return 0;
}
