/*
 * Traps when saved output does not reopen soundly; input whose opening or saving throws GException
 * passes.
 */
#include <cstddef>
#include <cstdint>

#include "PdfSaveFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzPdfSave(data, size)) {
        __builtin_trap();
    }
    return 0;
}
