#pragma once

#include "base/core/GBuffer.h"

// The built-in sRGB display profile (version 2.1, monitor class, RGB data,
// XYZ connection space), kept as upper-case hexadecimal text.
class GOSRGBProfile {
public:
    // The hexadecimal text, without separators.
    static const char* GetHexText();
    // The profile's bytes.
    static GBuffer GetBytes();
};
