#include <cstddef>
#include <cstdint>

#include "UserImportFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzUserXmlImport(data, size)) {
        __builtin_trap();
    }
    return 0;
}
