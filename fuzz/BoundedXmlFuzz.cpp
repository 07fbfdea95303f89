#include <cstddef>
#include <cstdint>

#include "XmlFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzBoundedXml(data, size)) {
        __builtin_trap();
    }
    return 0;
}
