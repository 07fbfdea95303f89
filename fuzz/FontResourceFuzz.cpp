#include <cstddef>
#include <cstdint>

#include "FontResourceFuzzEntries.h"
#include "QuietXmpToolkit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vandrelfuzz::SilenceXmpToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzFontResources(data, size)) __builtin_trap();
    return 0;
}
