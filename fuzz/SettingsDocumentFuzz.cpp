#include <cstddef>
#include <cstdint>

#include "SettingsDocumentFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzSettingsDocument(data, size)) {
        __builtin_trap();
    }
    return 0;
}
