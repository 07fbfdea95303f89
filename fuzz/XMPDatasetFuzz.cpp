#include <cstddef>
#include <cstdint>
#include <iostream>

#include "XMPDatasetFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The toolkit prints the text of every error it reports to std::cerr.
    static const bool kQuiet = [] {
        std::cerr.rdbuf(nullptr);
        return true;
    }();
    (void)kQuiet;
    if (!vandrelfuzz::FuzzXMPDataset(data, size)) {
        __builtin_trap();
    }
    return 0;
}
