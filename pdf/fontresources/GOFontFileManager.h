#pragma once

#include <cstdint>

// The process-wide font file manager of the PDF font resources, made by the
// engine's start and released by its stop; both are counted.
class GOFontFileManager {
public:
    static void Initialize();
    static void Release();
    static bool Exists();
};
