#include <cstddef>
#include <cstdint>

#include "EncodedWordsFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzEncodedWords(data, size)) {
        __builtin_trap();
    }
    return 0;
}
