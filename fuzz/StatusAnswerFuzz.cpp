#include <cstddef>
#include <cstdint>

#include "StatusAnswerFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzStatusAnswer(data, size)) {
        __builtin_trap();
    }
    return 0;
}
