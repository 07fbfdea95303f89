#pragma once

#include "base/io/GSimpleEncoding.h"

// Mac OS Roman as the PDF engine reads it: the MacRoman glyph names of the Latin
// character set and the built-in MacRoman values (0xCA is a space, 0xDB the
// currency sign, the codes the PDF table leaves undefined have no value).
// Named "MacRomanEncoding".
class GMacRomanEncoding : public GSimpleEncoding {
public:
    GMacRomanEncoding();
    ~GMacRomanEncoding() override;

    // The process-wide instance; the slot keeps the reference.
    static GMacRomanEncoding* Get();
    // Adds a reference to the new instance, then releases the old one (null
    // empties the slot).
    static void Set(GMacRomanEncoding* encoding);
};
