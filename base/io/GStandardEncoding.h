#pragma once

#include "base/io/GSimpleEncoding.h"

// Adobe StandardEncoding: the Latin character set's StandardEncoding codes with
// the Unicode values of their glyph names.
// Named "StandardEncoding".
class GStandardEncoding : public GSimpleEncoding {
public:
    GStandardEncoding();
    ~GStandardEncoding() override;

    // The process-wide instance; the slot keeps the reference.
    static GStandardEncoding* Get();
    // Adds a reference to the new instance, then releases the old one (null
    // empties the slot).
    static void SetShared(GStandardEncoding* encoding);
    // Empties the slot; the instance is made at the next Get (its values
    // come from the glyph names, whose tables are built at first use).
    static void Arm();
};
