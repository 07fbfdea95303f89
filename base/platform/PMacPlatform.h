#pragma once

#include <cstdint>

// Start and stop of the platform layer, and the platform's conventions.
class PMacPlatform {
public:
    // Sets the folder separator ':' and the extension separator '.'.
    static bool InitSeparators();
    // Counted start: only the first call makes the platform's process-wide
    // objects and raises the open-file limit.
    static bool Initialize();
    // Counted stop: the call that brings the count to 0 deletes them again.
    static void Terminate();
    static void Finalize();

    static char GetFolderSeparator();
    static char GetExtensionSeparator();
    // Line ends on this platform are a single CR.
    static bool LineEndHasCR() { return true; }
    static bool LineEndHasLF() { return false; }

    // The soft open-file limit set by the first start; 0 when reading or
    // setting it failed.
    static uint64_t GetOpenFileLimit();
};
