#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAStream.h"

class GADoc;
class GBuffer;
class GEncoding;
class GFEncoding;
class GFCMapCID;
class GFEncodingComposite;
class GFEncodingSimple;
class GFFileInfo;
class GFFont;
class GInStream;
class GName;
class GString;

// The writers of the dictionaries of fonts added to a document: descriptors,
// embedded programs, font names, simple and composite font dictionaries. They keep no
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
// (the conversion's 700022 or 700624 pass on), and a bare CFF program is
// written as CIDFontType0C; symbolic when the font has no Unicode map.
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

// A Type0 dictionary with its one CIDFont (CIDFontType0 over a CFF or
// Type 1 font, CIDFontType2 over a TrueType font), its Encoding and
// ToUnicode; an empty handle for a font of another kind.
GADict CreateType0FontDict(const GString& fontName, const GFEncodingComposite& encoding, int32_t mode,
                           const GADoc& doc);
// The CIDFont: CIDSystemInfo, the widths, CIDToGIDMap (only when the
// encoding has a map: /Identity or a stream of its bytes) and descriptor.
GADict CreateCIDFontDict(const GString& fontName, const GBuffer& subtype, const GFEncodingComposite& encoding,
                         int32_t mode, const GADoc& doc);
// Registry, Ordering and Supplement into the CIDSystemInfo dictionary;
// GAExWrongObjectType when the CIDFont has none.
void SetCIDSystemInfo(GADict& cidFontDict, const GFEncodingComposite& encoding);
// W and DW; under a vertical CMap also W2 and DW2, which a horizontal one
// removes. Entries that would say only the defaults are removed.
void SetCompositeWidths(GADict& cidFontDict, const GFEncodingComposite& encoding);
// Encoding (the CMap's name, or with embedCMap its stream; Identity-H and
// Identity-V always stay names) and ToUnicode.
void SetType0Encoding(GADict& type0Dict, const GFEncodingComposite& encoding, bool embedCMap);
// A stream of the CMap, with its usecmap parents each written once as a
// stream under the UseCMap of its child; the chain ends at a CMap met
// before or after GFCMapImp::kMaxParents parents. 700040 for a CMap made by
// name, which has no source.
GAStream MakeCMapStream(const GADoc& doc, const GFCMapCID& cmap);

// Whether a font for the text must be composite: always when vertical; a
// TrueType font when embedded or when the text converts completely neither
// into WinAnsi nor into Mac Roman; a CFF font when CID-keyed, or embedded
// with 256 glyphs or more; no other font.
bool NeedsCompositeFont(const GFFont& font, bool embed, const GString& text, bool vertical);
// The same from an installed font's record.
bool NeedsCompositeFont(const GFFileInfo& file, bool embed, const GString& text, bool vertical);

// Font types of ChooseFontType.
enum FontType : int32_t {
    kSimpleFont = 1,
    kSimpleTrueTypeFont = 3,
    kCompositeFont = 5,
    kCompositeTrueTypeFont = 6,
};
int32_t ChooseFontType(const GFFont& font, bool embed, const GString& text, bool vertical);
int32_t ChooseFontType(const GFFileInfo& file, bool embed, const GString& text, bool vertical);

// The dictionary of a new font for a text: a Type0 font over an encoding
// set up for the text (writing mode 0 or 1) when composite, else a simple
// font (writing mode 0). The name is the font's PostScript name unless
// fontName is not empty. An empty handle, with nothing written, for another
// writing mode, or with check when the text does not convert completely
// into the encoding.
GADict CreateFontDictForFont(const GFFont& font, const GADoc& doc, bool composite, int32_t mode,
                             const GString& text, const GString& fontName, bool check, int32_t writingMode);
// The dictionary of a font over an existing simple or composite encoding;
// an empty handle for another encoding. An empty fontName takes the font's
// PostScript name.
GADict CreateFontDictForEncoding(const GFEncoding& encoding, const GADoc& doc, int32_t mode,
                                 const GString& fontName);

}  // namespace GOFontDictBuilder
