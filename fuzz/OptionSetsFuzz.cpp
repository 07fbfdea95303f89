/*
 * Traps when the option set check answers false, so libFuzzer keeps the input.
 */
#include <cstddef>
#include <cstdint>

#include "OptionSetsFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzOptionSets(data, size)) {
        __builtin_trap();
    }
    return 0;
}
