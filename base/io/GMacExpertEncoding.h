#pragma once

#include "base/io/GSimpleEncoding.h"

// MacExpertEncoding of expert fonts: 165 codes named by their glyphs, with the
// Unicode values the glyph list gives those names.
// Named "MacExpertEncoding".
class GMacExpertEncoding : public GSimpleEncoding {
public:
    GMacExpertEncoding();
    ~GMacExpertEncoding() override;

    // The process-wide instance; the slot keeps the reference.
    static GMacExpertEncoding* Get();
    // Adds a reference to the new instance, then releases the old one (null
    // empties the slot).
    static void Set(GMacExpertEncoding* encoding);
    // Empties the slot; the instance is made at the next Get (its values
    // come from the glyph names, whose tables are built at first use).
    static void Arm();
};
