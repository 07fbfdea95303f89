#include <cstddef>
#include <cstdint>

#include "ExtEditorFileFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzExtEditorFile(data, size)) {
        __builtin_trap();
    }
    return 0;
}
