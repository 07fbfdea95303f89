#include <cstddef>
#include <cstdint>
#include <iostream>

#include "XMPPacketFuzzEntries.h"
#include "pdf/document/GOLib.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The toolkit prints the text of every error it reports to std::cerr.
    std::cerr.rdbuf(nullptr);
    GOLib::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzXMPPacket(data, size)) __builtin_trap();
    return 0;
}
