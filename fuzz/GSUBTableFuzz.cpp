#include <cstddef>
#include <cstdint>

#include "TrueTypeFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzGSUBTable(data, size)) __builtin_trap();
    return 0;
}
