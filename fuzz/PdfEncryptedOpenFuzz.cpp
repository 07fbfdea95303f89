/*
 * Turns a false answer from FuzzEncryptedOpen into a trap, which libFuzzer records as a crash.
 */
#include <cstddef>
#include <cstdint>

#include "PdfCryptFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzEncryptedOpen(data, size)) {
        __builtin_trap();
    }
    return 0;
}
