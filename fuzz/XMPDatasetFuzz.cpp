#include <cstddef>
#include <cstdint>

#include "QuietXmpToolkit.h"
#include "XMPDatasetFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vandrelfuzz::SilenceXmpToolkit();
    if (!vandrelfuzz::FuzzXMPDataset(data, size)) {
        __builtin_trap();
    }
    return 0;
}
