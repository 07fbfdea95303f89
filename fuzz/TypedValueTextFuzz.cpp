#include <cstddef>
#include <cstdint>

#include "TypedValueTextFuzzEntries.h"
#include "pdf/engine/GOLib.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GOLib::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzTypedValueText(data, size)) __builtin_trap();
    return 0;
}
