#pragma once

#include <cstdint>

class GBuffer;
class GEncoding;
class GFFont;
class GString;

// The text converted to host-order UTF-16; a text of fewer than 100 bytes
// gets the Unicode values of evenly spaced glyphs of the font appended, so
// that the sample tells what the font is for.
void SampleFontText(const GString& text, const GFFont& font, GBuffer& sample);
// How many UTF-16 units of the sample the encoding encodes, each alone.
int32_t CountEncodableCharacters(const GBuffer& sample, const GEncoding& encoding);
