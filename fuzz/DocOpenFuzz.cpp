#include <cstddef>
#include <cstdint>

#include "DocFuzzEntries.h"
#include "base/startup/GBaseLib.h"

// The file system and the temporary folder need the base library.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GBaseLib::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzDocOpen(data, size)) __builtin_trap();
    return 0;
}
