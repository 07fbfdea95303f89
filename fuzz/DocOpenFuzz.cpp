#include <cstddef>
#include <cstdint>

#include "DocFuzzEntries.h"
#include "pdf/document/GOLib.h"

// Documents need the engine started: without it no file opens at all.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GOLib::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzDocOpen(data, size)) __builtin_trap();
    return 0;
}
