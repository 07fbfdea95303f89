#include <cstddef>
#include <cstdint>

#include "DatabaseSequenceFuzzEntries.h"
#include "base/startup/GBaseLib.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GBaseLib::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzDatabaseSequence(data, size)) {
        __builtin_trap();
    }
    return 0;
}
