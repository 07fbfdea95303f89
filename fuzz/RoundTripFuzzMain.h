#pragma once

// The libFuzzer entry points of the round-trip targets: the base library is
// started once, and a broken property traps so that the fuzzer keeps the
// input. Each target's source names its entry with VANDREL_ROUND_TRIP_TARGET.

#include <cstddef>
#include <cstdint>

#include "RoundTripFuzzEntries.h"
#include "base/startup/GBaseLib.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GBaseLib::Initialize();
    return 0;
}

#define VANDREL_ROUND_TRIP_TARGET(entry)                                      \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
        if (!(entry)(data, size)) __builtin_trap();                           \
        return 0;                                                             \
    }
