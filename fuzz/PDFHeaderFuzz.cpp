/*
 * Starts the base library once per process, before any input, then traps when the header check
 * answers false.
 */
#include <cstddef>
#include <cstdint>

#include "PDFObjectsFuzzEntries.h"
#include "base/startup/GBaseLib.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GBaseLib::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzPDFHeader(data, size)) __builtin_trap();
    return 0;
}
