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

class GFCMapUnicode;
class GFEncodingSimple;
template <class K, class V>
class GHashMap;

// Fills a simple encoding for a new font resource of the font and a text:
// a TrueType font gets the base that encodes most of a sample of the text
// (WinAnsi unless Mac Roman does better, its built-in code table when that
// reaches more, or always when fontSpecific and symbolic); another font
// gets WinAnsi with Differences that give codes to its glyph names, the
// text's first. A ToUnicode map is written when some code's text would
// not follow from its glyph name.
void SetUpSimpleEncodingForFont(const GFFont& font, bool fontSpecific, const GString& text,
                                GFEncodingSimple& encoding);
// Turns the Encoding entry (base name and Differences, codes 0 to 255), the
// ToUnicode map (or an empty handle) and the descriptor's Symbolic and
// Nonsymbolic flags of a simple font into the encoding's settings; the
// font is bound last.
void SetUpSimpleEncoding(const GFFont& font, bool symbolic, bool nonsymbolic, bool embedded,
                         const GBuffer& baseName, const GHashMap<int32_t, GBuffer>& differences,
                         const GFCMapUnicode& toUnicode, GFEncodingSimple& encoding);
// The same for a font known only by name; no font is bound.
void SetUpSimpleEncodingByName(const GBuffer& fontName, bool isTrueType, bool symbolic, bool nonsymbolic,
                               bool embedded, const GBuffer& baseName,
                               const GHashMap<int32_t, GBuffer>& differences, const GFCMapUnicode& toUnicode,
                               GFEncodingSimple& encoding);
