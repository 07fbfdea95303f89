#include <cstddef>
#include <cstdint>

#include "ScriptPackageFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!vandrelfuzz::FuzzScriptManifest(data, size)) {
        __builtin_trap();
    }
    return 0;
}
