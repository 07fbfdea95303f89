#include <cstddef>
#include <cstdint>

#include "LockedPresetFuzzEntries.h"
#include "QuietXmpToolkit.h"
#include "presets/actionlists/GmLib.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vandrelfuzz::SilenceXmpToolkit();
    GmLib::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzLockedPreset(data, size)) __builtin_trap();
    return 0;
}
