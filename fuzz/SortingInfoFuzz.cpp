#include <cstddef>
#include <cstdint>

#include "PresetFuzzEntries.h"
#include "base/startup/GBaseLib.h"

// The readers need the encodings, string tables and file types of a started
// base library.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GBaseLib::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzSortingInfo(data, size)) {
        __builtin_trap();
    }
    return 0;
}
