#include <cstddef>
#include <cstdint>

#include "LoggerFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzLoggerForms(data, size)) {
        __builtin_trap();
    }
    return 0;
}
