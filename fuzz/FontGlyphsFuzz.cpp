#include <cstddef>
#include <cstdint>

#include "FontGlyphsFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzFontGlyphs(data, size)) __builtin_trap();
    return 0;
}
