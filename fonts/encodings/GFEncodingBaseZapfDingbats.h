#pragma once

#include "base/io/GSimpleEncoding.h"

// The built-in encoding of the standard ZapfDingbats font, named
// "ZapfDingbatsEncoding": 202 codes, 32 to 126, 128 to 141 and 161 to 254
// except 240, with the Unicode values of the dingbat glyph list ("a1" is
// U+2701). Made once at the font engine's start and only read.
class GFEncodingBaseZapfDingbats : public GSimpleEncoding {
public:
    GFEncodingBaseZapfDingbats();
    ~GFEncodingBaseZapfDingbats() override;
};
