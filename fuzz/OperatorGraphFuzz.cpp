/*
 * Turns a false answer from the operator graph check into a trap, which libFuzzer reports as a
 * crash.
 */
#include <cstddef>
#include <cstdint>

#include "OperatorGraphFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzOperatorGraph(data, size)) {
        __builtin_trap();
    }
    return 0;
}
