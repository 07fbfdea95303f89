/*
 * Crashes on purpose when a tiny scan window recovers anything different from the default window.
 */
#include <cstddef>
#include <cstdint>

#include "PdfFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzRecoveryWindows(data, size)) {
        __builtin_trap();
    }
    return 0;
}
