#include <cstddef>
#include <cstdint>

#include "DictTextFuzzEntries.h"
#include "base/startup/GBaseLib.h"

// The readers need the encodings of a started base library.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GBaseLib::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzPrefsDocument(data, size)) {
        __builtin_trap();
    }
    return 0;
}
