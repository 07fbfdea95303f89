#pragma once

#include <cstdint>

// The PDF engine's counted start and stop. The first start starts the layers
// the engine stands on in a fixed order and makes the engine's singletons;
// the last stop undoes it all in reverse. The count takes a lock.
class GOLib {
public:
    // True when the engine runs. A failed first start undoes the steps it
    // did and leaves the count at 0; a failed XMP step raises
    // GOSimpleException 1119501 after the same undoing. The XMP toolkit
    // itself starts at the engine's first XMP object (GOXMPToolkit), which
    // raises 1119501 when it does not start.
    static bool Initialize();
    // The last stop stops the XMP toolkit first; when that fails it still
    // runs every other stop and then raises GOSimpleException 1119502.
    static void Terminate();
    // Starts not yet matched by a stop.
    static int32_t GetStartCount();
    // Deletes the path support, the scratch document and the object factory,
    // and releases the implementation-object factory; the count stays.
    static void ReleaseSingletons();

    // The content generator's settings; the engine only keeps them.
    static void SetContentChunkSize(int32_t size);
    static int32_t GetContentChunkSize();
    static void SetSaveNestingLimit(int32_t limit);
    static int32_t GetSaveNestingLimit();
    static void SetFirstGeneratorFlag(bool on);
    static bool GetFirstGeneratorFlag();
    static void SetSecondGeneratorFlag(bool on);
    static bool GetSecondGeneratorFlag();

    // Test seam: called with the name of each start and stop step before it
    // runs ("GALib::Initialize", "GALib::Terminate", ...); false fails a
    // start step that can fail. Null (the default) turns it off.
    using StepHook = bool (*)(const char* step);
    static void SetStepHook(StepHook hook);
};
