#pragma once

#include "base/io/GSimpleEncoding.h"

// The built-in encoding of the standard Symbol font, named "SymbolEncoding":
// 189 codes, 32 to 126 and 160 to 254 except 240, with the Unicode values of
// their glyph names. Made once at the font engine's start and only read.
class GFEncodingBaseSymbol : public GSimpleEncoding {
public:
    GFEncodingBaseSymbol();
    ~GFEncodingBaseSymbol() override;
};
