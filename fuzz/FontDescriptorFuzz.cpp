#include <cstddef>
#include <cstdint>

#include "FontDescriptorFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzFontDescriptor(data, size)) __builtin_trap();
    return 0;
}
