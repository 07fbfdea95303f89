#pragma once

#include <cstdint>

// The counted start and stop of the PDF object layer: the first start starts
// the base library and the modules the layer needs, registers the layer's
// messages and makes the document factory and the scratch document; the last
// stop removes them again.
class GALib {
public:
    static bool Initialize();
    static void Terminate();
    static int32_t GetStartCount();
    // Removes the document factory without changing the count.
    static void ReleaseSingletons();

    // The file-backed factory's process-wide housekeeping intervals.
    static int32_t GetCollectInterval();
    static void SetCollectInterval(int32_t value);
    static int32_t GetDiscardInterval();
    static void SetDiscardInterval(int32_t value);
    // The block size of a save's temporary file, 1,024 until set. Saves
    // build the file in memory and write it whole, so it is only kept.
    static void SetTempFileBlockSize(int32_t size);
    static int32_t GetTempFileBlockSize();
};
