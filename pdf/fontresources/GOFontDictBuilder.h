#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"

class GADoc;
class GAStream;
class GBuffer;
class GEncoding;
class GFEncoding;
class GFEncodingSimple;
class GFFont;
class GInStream;
class GName;
class GString;

// The writers of the dictionaries of fonts added to a document: descriptors,
// embedded programs, font names and simple font dictionaries. They keep no
// state; every object is made in the document of the dictionary they fill.
namespace GOFontDictBuilder {

// What the descriptor writers do with the font program.
enum EmbedMode : int32_t {
    kDescriptorOnly = 1,
    // An OpenType CFF font goes in as its bare CFF program.
    kEmbedProgram = 2,
    // The program as the font supplies it.
    kEmbedAsSupplied = 3,
};

// Halves away from zero: -2.5 gives -3, 2.5 gives 3.
double RoundMetric(double value);

// FontName, FontBBox, Type, Flags, the metrics and, by mode, the program.
void FillFontDescriptor(const GString& fontName, GADict& descriptor, const GFFont& font, int32_t mode,
                        bool symbolic);
// Symbolic exactly when the encoding's base is "BuiltInEncoding".
void FillDescriptorForEncoding(const GString& fontName, GADict& descriptor, const GFEncoding& encoding,
                               int32_t mode);
// The descriptor of a CIDFont: an embedded Type 1 program becomes CFF first
// (the conversion's 700022 or 700624 pass on); symbolic when the font has
// no Unicode map.
void FillCIDFontDescriptor(const GString& fontName, GADict& descriptor, const GFEncoding& encoding,
                           int32_t mode);
// The font's program, or an OpenType CFF font's CFF table unless
// keepOpenType.
void EmbedFontProgram(GADict& descriptor, const GFFont& font, bool keepOpenType);
// A new Flate stream of the program under the key of its kind (FontFile2,
// FontFile3 or FontFile); a kind of none of the four writes nothing.
void SetFontFile(GADict& descriptor, GInStream& program, const GName& kind);
// Hangs an existing program stream under the key its dictionary implies.
void AttachFontFile(GADict& descriptor, const GAStream& stream);
// Makes the Symbolic and Nonsymbolic flags agree with the encoding.
void UpdateSymbolicFlag(GADict& fontDict, const GFEncoding& encoding);

// The name of a font dictionary (a Type 3 font's Name, else BaseFont);
// true when strip removed a subset tag. 1114000 when it cannot be read.
bool GetFontDictName(const GADict& fontDict, GBuffer& name, bool strip);
// Removes leading subset tags (six capitals and "+") while the name is
// longer than seven bytes.
void StripSubsetTag(GBuffer& name);
// Text as name bytes: PDFDocEncoding when it holds the text without loss,
// else Mac OS Roman when that does, else PDFDocEncoding.
GBuffer FontNameToBytes(const GString& text);
// Name bytes as text: Mac Roman first under the "jaJA" language, then the
// default candidates, else PDFDocEncoding.
void FontNameToText(const GBuffer& name, GString& text);

// A Type1 dictionary of one of the 14 standard fonts, without a program;
// an empty handle for any other name.
GADict CreateStandardFontDict(const GString& fontName, const GEncoding* encoding, const GADoc& doc);
// A Type1 or TrueType dictionary with descriptor, widths and encoding; an
// empty handle for a font of another kind.
GADict CreateSimpleFontDict(const GString& fontName, const GFEncodingSimple& encoding, int32_t mode,
                            const GADoc& doc);
// Widths, FirstChar, LastChar and the descriptor's MissingWidth.
void SetSimpleWidths(GADict& fontDict, const GFEncodingSimple& encoding);
// The widths of the codes from first to last that differ from missingWidth;
// first and last -1 (and the array empty) when none does.
GAArray MakeWidthsArray(const GFEncodingSimple& encoding, int32_t& first, int32_t& last, const GADoc& doc,
                        double missingWidth);
// Encoding (a name or a dictionary with Differences) and ToUnicode.
void SetSimpleEncoding(GADict& fontDict, const GFEncodingSimple& encoding);
// The font's descriptor, made (with the widths) when the font has none.
GADict EnsureFontDescriptor(GADict& fontDict, const GFEncodingSimple& encoding);

}  // namespace GOFontDictBuilder
