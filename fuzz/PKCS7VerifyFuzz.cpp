#include <cstddef>
#include <cstdint>

#include "PKeyFuzzEntries.h"
#include "base/startup/GBaseLib.h"

// The layer's start keeps the base library started; it is started once
// here so that each input's start and stop of the layer stays cheap.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GBaseLib::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzPKCS7Verify(data, size)) {
        __builtin_trap();
    }
    return 0;
}
