#include <cstddef>
#include <cstdint>

#include "PageLabelFuzzEntries.h"
#include "QuietXmpToolkit.h"
#include "pdf/engine/GOLib.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vandrelfuzz::SilenceXmpToolkit();
    GOLib::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzPageLabels(data, size)) __builtin_trap();
    return 0;
}
