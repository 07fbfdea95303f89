#pragma once

#include "base/io/GSimpleEncoding.h"

// WinAnsiEncoding: code page 1252 with its undefined codes as bullets, 0xA0
// as a space and 0xAD as a hyphen.
// Named "WinAnsiEncoding".
class GWinAnsiEncoding : public GSimpleEncoding {
public:
    GWinAnsiEncoding();
    ~GWinAnsiEncoding() override;

    // The process-wide instance; the slot keeps the reference.
    static GWinAnsiEncoding* Get();
    // Adds a reference to the new instance, then releases the old one (null
    // empties the slot).
    static void SetShared(GWinAnsiEncoding* encoding);
};
