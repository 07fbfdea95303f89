/*
 * Writes the PDF dictionaries that describe a font: font dictionary, descriptor, widths, encoding
 * and embedded program. For a simple font, CreateSimpleFontDict attaches a filled descriptor first
 * and then has SetSimpleWidths and SetSimpleEncoding add to the dictionary, since both look the
 * descriptor up there. Font programs put in by the fill functions pass through SetFontFile, which
 * picks the key by the kind of program. The name functions convert between text and the bytes of a
 * PDF name and strip subset tags.
 */
#include "pdf/fontresources/GOFontDictBuilder.h"

#include <cmath>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/core/GNumericHelpers.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GInStream.h"
#include "base/io/GPDFDocEncoding.h"
#include "base/io/GStringFileManager.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/encodings/GFConvertToCFF.h"
#include "fonts/encodings/GFEncoding.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "fonts/encodings/GFParsedStream.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFFontCFF.h"
#include "fonts/objects/GFFontImp.h"
#include "fonts/objects/GFFontType1.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/fontresources/GOFontDictWriting.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"

namespace {

const GName kType("Type");
const GName kSubtype("Subtype");
const GName kBaseFont("BaseFont");
const GName kName("Name");
const GName kFontName("FontName");
const GName kFontDescriptor("FontDescriptor");
const GName kFontBBox("FontBBox");
const GName kFlags("Flags");
const GName kItalicAngle("ItalicAngle");
const GName kAscent("Ascent");
const GName kDescent("Descent");
const GName kCapHeight("CapHeight");
const GName kStemV("StemV");
const GName kStemH("StemH");
const GName kFontFile("FontFile");
const GName kFontFile2("FontFile2");
const GName kFontFile3("FontFile3");
const GName kLength1("Length1");
const GName kLength2("Length2");
const GName kLength3("Length3");
const GName kEncoding("Encoding");
const GName kBaseEncoding("BaseEncoding");
const GName kDifferences("Differences");
const GName kToUnicode("ToUnicode");
const GName kFirstChar("FirstChar");
const GName kLastChar("LastChar");
const GName kWidths("Widths");
const GName kMissingWidth("MissingWidth");
const GName kFontFamily("FontFamily");
const GName kLeading("Leading");
const GName kMaxWidth("MaxWidth");
const GName kXHeight("XHeight");

const GBuffer kFontValue("Font");
const GBuffer kFontDescriptorValue("FontDescriptor");
const GBuffer kType1Value("Type1");
const GBuffer kType1CValue("Type1C");
const GBuffer kCIDFontType0CValue("CIDFontType0C");
const GBuffer kType3Value("Type3");
const GBuffer kTrueTypeValue("TrueType");
const GBuffer kOpenTypeValue("OpenType");
// Compared with an encoding's base name to tell that the font's own encoding is used; it is not
// written to a dictionary.
const GBuffer kBuiltInEncoding("BuiltInEncoding");

// Values of the descriptor's Flags entry. Each is a single, distinct bit, so FlagsOf can add them
// up.
constexpr int32_t kFixedPitch = 1;
constexpr int32_t kSerif = 2;
constexpr int32_t kSymbolic = 4;
constexpr int32_t kScript = 8;
constexpr int32_t kNonsymbolic = 32;
constexpr int32_t kItalic = 64;
constexpr int32_t kAllCap = 65536;
constexpr int32_t kSmallCap = 131072;
constexpr int32_t kForceBold = 262144;

// Six capital letters and a plus sign.
constexpr int32_t kSubsetTagLength = 7;

using GOFontDictWriting::Name;
using GOFontDictWriting::NewFlateStream;
using GOFontDictWriting::Number;
using GOFontDictWriting::PDFDocBytes;

// False for an encoding that is not a GFEncodingSimple, so composite encodings do not count as
// built in.
bool IsBuiltInBase(const GFEncoding& encoding) {
    const auto* simple = dynamic_cast<const GFEncodingSimple*>(&encoding);
    return simple && simple->GetBaseEncodingName() == kBuiltInEncoding;
}

// The glyph of a name, when the font has one.
bool GlyphNamed(const GFFont& font, const char* name, GFGlyph& glyph) {
    const GBuffer bytes(name);
    if (!font.HasGlyphName(bytes)) return false;
    const int32_t index = font.GetGlyphIndexFromName(bytes, 0);
    // The index is checked before it reaches GetGlyph. On false, glyph keeps its former value.
    if (index < 0 || index >= font.GetGlyphCount()) return false;
    glyph = font.GetGlyph(index);
    return true;
}

// Sets exactly one of the symbolic and nonsymbolic bits, as readers expect. A nonsymbolic serif
// italic font gets 32 + 2 + 64 = 98. The all-cap bit is derived from the glyph names: there is an
// "A" but no "a".
int32_t FlagsOf(const GFFont& font, bool symbolic) {
    int32_t flags = symbolic ? kSymbolic : kNonsymbolic;
    if (font.IsFixedPitch()) flags += kFixedPitch;
    if (font.IsSerif()) flags += kSerif;
    if (font.IsScript()) flags += kScript;
    if (font.IsItalic()) flags += kItalic;
    if (!font.HasGlyphName(GBuffer("a")) && font.HasGlyphName(GBuffer("A"))) flags += kAllCap;
    if (font.IsSmallCap()) flags += kSmallCap;
    if (font.IsForceBold()) flags += kForceBold;
    return flags;
}

// Whether one of the font's names contains the given name, both normalised.
bool NamesContain(const GFFont& font, const GString& fontName) {
    GBuffer wanted = PDFDocBytes(fontName);
    GFParsedStream::NormalizeFontName(wanted);
    GArray<GString> names;
    font.GetNames(names);
    for (int32_t i = 0; i < names.GetCount(); ++i) {
        GBuffer own = PDFDocBytes(names[i]);
        GFParsedStream::NormalizeFontName(own);
        if (own.Find(wanted) >= 0) return true;
    }
    return false;
}

// The width the encoding gives a code: its glyph's, else fallback.
double CodeWidth(const GFEncodingSimple& encoding, int32_t code, double fallback) {
    GFGlyph glyph;
    if (encoding.GetGlyphForByte(static_cast<uint8_t>(code), glyph) && glyph.IsValid() && glyph.IsLoaded())
        return glyph.GetWidth();
    return fallback;
}

// The width of the font's ".notdef", or fallback when it has none.
double NotDefWidth(const GFEncodingSimple& encoding, double fallback) {
    if (!encoding.HasFont()) return fallback;
    GFGlyph glyph;
    return GlyphNamed(encoding.GetFont(), ".notdef", glyph) ? glyph.GetWidth() : fallback;
}

bool SameWidth(double a, double b) { return GAlmostEqual(false, a, b); }

// Picks the width that lets the Widths array lose the most codes at one end. It compares the run
// of equal widths from code 0 up with the run from code 255 down and returns the width of the
// longer, or that of code 0 on a tie. If codes 0 to 31 share one width and 200 to 255 another, the
// runs are 32 and 56 long and the second wins.
double ChooseMissingWidth(const GFEncodingSimple& encoding) {
    const double notdef = NotDefWidth(encoding, 0);
    double widths[256];
    for (int32_t c = 0; c < 256; ++c) widths[c] = CodeWidth(encoding, c, notdef);
    const double w0 = widths[0];
    for (int32_t i = 1; i < 256; ++i) {
        if (SameWidth(widths[i], w0)) continue;
        // The leading run covers at least 128 codes here, so the trailing one cannot be longer.
        if (i > 127) return w0;
        const double w255 = widths[255];
        int32_t n = 254;
        while (n >= 0 && SameWidth(widths[n], w255)) --n;
        return 255 - n > i ? w255 : w0;
    }
    return w0;
}

// Reads the stream to its end and resets it, so that the caller can then write the same data from
// the start.
int64_t CountBytes(GInStream& stream) {
    int64_t total = 0;
    GBuffer piece;
    for (;;) {
        const int32_t n = stream.Read(piece, 65536);
        if (n <= 0) break;
        total += n;
    }
    stream.Reset();
    return total;
}

// A descriptor holds at most one font program, so the old key goes before a new one is put, even
// if the kind changes.
void RemoveFontFiles(GADict& descriptor) {
    descriptor.Remove(kFontFile);
    descriptor.Remove(kFontFile2);
    descriptor.Remove(kFontFile3);
}

}  // namespace

namespace GOFontDictWriting {

GBuffer PDFDocBytes(const GString& text) {
    // A string without an encoding already holds plain bytes, which are taken as they are.
    if (!text.GetEncodingRef()) return text.GetBuffer();
    return text.ToBuffer(GPDFDocEncoding::Get());
}

GAStream NewFlateStream(const GADoc& doc, const GADict& dict, GInStream& data) {
    GArray<GAFilter> filters;
    filters.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    return GAStream(doc, dict, data, filters, false);
}

}  // namespace GOFontDictWriting

namespace GOFontDictBuilder {

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
double RoundMetric(double value) { return value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5); }

// Fills an existing descriptor in place. Metrics are rounded, while the bounding box is written as
// the font gives it. XHeight, Leading and StemH are put only when positive. A mode other than the
// two embedding ones leaves the font file keys alone.
void FillFontDescriptor(const GString& fontName, GADict& descriptor, const GFFont& font, int32_t mode,
                        bool symbolic) {
    const GADoc doc = descriptor.GetDoc();
    descriptor.Put(kFontName, Name(doc, PDFDocBytes(fontName)));
    const GRect box = font.GetBoundingBox();
    GAArray bbox(doc, kGADirect);
    bbox.Append(Number(doc, box.x0));
    bbox.Append(Number(doc, box.y0));
    bbox.Append(Number(doc, box.x1));
    bbox.Append(Number(doc, box.y1));
    descriptor.Put(kFontBBox, bbox);
    descriptor.Put(kType, Name(doc, kFontDescriptorValue));
    descriptor.Put(kFlags, Number(doc, FlagsOf(font, symbolic)));
    descriptor.Put(kItalicAngle, Number(doc, RoundMetric(font.GetItalicAngle())));
    descriptor.Put(kAscent, Number(doc, RoundMetric(font.GetAscent())));
    descriptor.Put(kDescent, Number(doc, RoundMetric(font.GetDescent())));
    GFGlyph glyph;
    // The top of "M" stands in for the cap height; a font without that glyph uses the top of its
    // bounding box.
    const double capHeight = GlyphNamed(font, "M", glyph) ? glyph.GetBounds().y1 : box.y1;
    descriptor.Put(kCapHeight, Number(doc, RoundMetric(capHeight)));
    if (GlyphNamed(font, "x", glyph)) {
        const double height = glyph.GetBounds().y1 - glyph.GetBounds().y0;
        if (height > 0) descriptor.Put(kXHeight, Number(doc, RoundMetric(height)));
    }
    descriptor.Put(kStemV, Number(doc, RoundMetric(font.GetStemV())));
    descriptor.Put(kMaxWidth, Number(doc, RoundMetric(font.GetMaxAdvanceWidth())));
    GString family;
    // The family is written only if the font itself carries the requested name, so a dictionary
    // under another name does not claim this font's family.
    if (font.GetFamilyName(family) && NamesContain(font, fontName))
        descriptor.Put(kFontFamily, GAString(doc, PDFDocBytes(family), kGADirect));
    // Rounding comes before the test, so a line height of 0.4 becomes 0 and is left out.
    const double leading = RoundMetric(font.GetLineHeight());
    if (leading > 0) descriptor.Put(kLeading, Number(doc, leading));
    const double stemH = RoundMetric(font.GetStemH());
    if (stemH > 0) descriptor.Put(kStemH, Number(doc, stemH));
    // This mode embeds the program in the form the font supplies, OpenType wrapper included;
    // kEmbedProgram reduces a CFF-based OpenType font to its CFF table.
    if (mode == kEmbedAsSupplied) {
        std::unique_ptr<GInStream> program;
        GName kind;
        font.GetFontProgram(program, kind);
        if (program) SetFontFile(descriptor, *program, kind);
    } else if (mode == kEmbedProgram) {
        EmbedFontProgram(descriptor, font, false);
    }
}

// The symbolic flag follows the base encoding here, whereas FillCIDFontDescriptor takes it from
// the font.
void FillDescriptorForEncoding(const GString& fontName, GADict& descriptor, const GFEncoding& encoding,
                               int32_t mode) {
    FillFontDescriptor(fontName, descriptor, encoding.GetFont(), mode, IsBuiltInBase(encoding));
}

void FillCIDFontDescriptor(const GString& fontName, GADict& descriptor, const GFEncoding& encoding,
                           int32_t mode) {
    GFFont font = encoding.GetFont();
    // Read before the conversion below, which replaces font, so that the flag describes the font
    // as supplied.
    const bool symbolic = font.GetSymbolicState() == 2;
    // A CIDFont cannot embed a Type 1 program, so it is converted to CFF first. Without embedding
    // the conversion would be wasted work.
    if (mode != kDescriptorOnly && font.GetFontImp().IsKindOf(GFStreamKind::FontType1()))
        font = ConvertToCFFFont(font);
    FillFontDescriptor(fontName, descriptor, font, mode, symbolic);
    // A bare CFF program of a CIDFont is a CIDFontType0C program.
    const GAObject program = descriptor.Get(kFontFile3);
    if (program.GetType() != kGAStreamType) return;
    GADict programDict = GAStream(program).GetDict();
    const GAObject subtype = programDict.Get(kSubtype);
    // Only Type1C is renamed; an OpenType program keeps its subtype, which is valid for CIDFonts
    // too.
    if (subtype.GetType() == kGANameType && GAName(subtype).GetBytes() == kType1CValue)
        programDict.Put(kSubtype, Name(descriptor.GetDoc(), kCIDFontType0CValue));
}

// With keepOpenType false, a CFF-based OpenType font is reduced to its CFF table and so ends up as
// Type1C instead of OpenType. If the font supplies no program, the descriptor keeps the font file
// it had.
void EmbedFontProgram(GADict& descriptor, const GFFont& font, bool keepOpenType) {
    if (!keepOpenType && font.GetFontImp().IsKindOf(GFStreamKind::FontOTFCFF())) {
        std::unique_ptr<GInStream> table = GFFontOTFCFF(font).GetCFFTableStream();
        SetFontFile(descriptor, *table, GFStreamKind::FontCFF());
        return;
    }
    std::unique_ptr<GInStream> program;
    GName kind;
    font.GetFontProgram(program, kind);
    if (program) SetFontFile(descriptor, *program, kind);
}

// Chooses the key by kind: TrueType goes to FontFile2, Type 1 to FontFile, CFF and CFF-based
// OpenType to FontFile3, where Subtype tells the two apart. For another kind the old font files
// are removed and nothing takes their place.
void SetFontFile(GADict& descriptor, GInStream& program, const GName& kind) {
    RemoveFontFiles(descriptor);
    const GADoc doc = descriptor.GetDoc();
    GADict dict(doc, kGADirect);
    const GName* key = nullptr;
    if (kind == GFStreamKind::FontTrueType()) {
        // CountBytes leaves the program at its start again, as NewFlateStream needs it below.
        dict.Put(kLength1, Number(doc, static_cast<double>(CountBytes(program))));
        key = &kFontFile2;
    } else if (kind == GFStreamKind::FontOTFCFF()) {
        dict.Put(kSubtype, Name(doc, kOpenTypeValue));
        key = &kFontFile3;
    } else if (kind == GFStreamKind::FontCFF()) {
        dict.Put(kSubtype, Name(doc, kType1CValue));
        key = &kFontFile3;
    } else if (kind == GFStreamKind::FontType1()) {
        // The lengths of the clear text, encrypted and trailing parts let a reader split the
        // program. If they cannot be determined the keys are omitted and the program is still
        // embedded.
        int64_t clear = 0, encrypted = 0, trailer = 0;
        if (GFFontType1::GetSegmentLengths(program, clear, encrypted, trailer)) {
            dict.Put(kLength1, Number(doc, static_cast<double>(clear)));
            dict.Put(kLength2, Number(doc, static_cast<double>(encrypted)));
            dict.Put(kLength3, Number(doc, static_cast<double>(trailer)));
        }
        // Finding the segments reads from the program, so it goes back to the start before it is
        // compressed.
        program.Reset();
        key = &kFontFile;
    } else {
        return;
    }
    descriptor.Put(*key, NewFlateStream(doc, dict, program));
}

// Infers the key from the stream's own dictionary, the reverse of SetFontFile. Subtype is tested
// first. Length2 then separates Type 1 from TrueType; Length1 would not do, as both can have it.
void AttachFontFile(GADict& descriptor, const GAStream& stream) {
    RemoveFontFiles(descriptor);
    const GADict dict = stream.GetDict();
    if (dict.Get(kSubtype).GetType() == kGANameType)
        descriptor.Put(kFontFile3, stream);
    else if (dict.Has(kLength2))
        descriptor.Put(kFontFile, stream);
    else
        descriptor.Put(kFontFile2, stream);
}

// Brings the two symbolic bits in line with the base encoding and keeps the other flags. Flags of
// 98 turned symbolic become 98 - 32 + 4 = 70.
void UpdateSymbolicFlag(GADict& fontDict, const GFEncoding& encoding) {
    const bool symbolic = IsBuiltInBase(encoding);
    const GAObject value = fontDict.Get(kFontDescriptor);
    const bool hasDescriptor = value.GetType() == kGADictType;
    GADict descriptor = hasDescriptor ? GADict(value) : GADict();
    int64_t flags = 0;
    bool hasFlags = false;
    if (hasDescriptor) {
        const GAObject number = descriptor.Get(kFlags);
        if (number.GetType() == kGANumberType) {
            const double read = GANumber(number).GetValue();
            // Flags outside 32 bits are no flags.
            if (std::isfinite(read) && std::fabs(read) < 4294967296.0) {
                // The range test above also keeps this conversion defined, since NaN or a huge
                // double has no int64_t value.
                flags = static_cast<int64_t>(read);
                hasFlags = true;
            }
        }
    }
    const bool current = hasFlags && (flags & kSymbolic) != 0;
    // Exactly one of the two bits should be set; a value such as 36, with both, is rewritten even
    // if the symbolic bit is right. Missing flags count as nonsymbolic, so they are written only
    // when symbolic is wanted.
    const bool consistent = !hasFlags || (((flags & kSymbolic) != 0) != ((flags & kNonsymbolic) != 0));
    if (consistent && current == symbolic) return;
    if (hasDescriptor) {
        const int64_t kept = hasFlags ? (flags & ~static_cast<int64_t>(kSymbolic | kNonsymbolic)) : 0;
        descriptor.Put(kFlags, Number(fontDict.GetDoc(),
                                      static_cast<double>(kept + (symbolic ? kSymbolic : kNonsymbolic))));
        return;
    }
    // Without a descriptor this point is reached only if symbolic is true, which is why the call
    // passes true.
    GADict made(fontDict.GetDoc(), kGAIndirect);
    FillFontDescriptor(encoding.GetFont().GetPostScriptName(), made, encoding.GetFont(), kDescriptorOnly,
                       true);
    fontDict.Put(kFontDescriptor, made);
}

// Returns true only if a subset tag was removed. A Type 3 font has no BaseFont, so its Name is
// used, then its descriptor's FontName; if neither fits, name stays empty and no error is raised.
// For other fonts a failed read of BaseFont is reported as a font without a name.
bool GetFontDictName(const GADict& fontDict, GBuffer& name, bool strip) {
    name = GBuffer();
    try {
        // A font without a Subtype name is named by its BaseFont.
        const GAObject subtypeValue = fontDict.Get(kSubtype);
        const GBuffer subtype =
            subtypeValue.GetType() == kGANameType ? GAName(subtypeValue).GetBytes() : GBuffer();
        if (subtype == kType3Value) {
            const GAObject value = fontDict.Get(kName);
            if (value.GetType() == kGANameType) {
                name = GAName(value).GetBytes();
            } else if (value.GetType() == kGAStringType) {
                GString text;
                GAString(value).GetText(text);
                name = PDFDocBytes(text);
            } else {
                const GAObject descriptor = fontDict.Get(kFontDescriptor);
                if (descriptor.GetType() == kGADictType) {
                    const GAObject fontName = GADict(descriptor).Get(kFontName);
                    if (fontName.GetType() == kGANameType) name = GAName(fontName).GetBytes();
                }
            }
            return false;
        }
        name = GAName(fontDict.Get(kBaseFont)).GetBytes();
    } catch (const GAException&) {
        name = GBuffer();
        throw GOSimpleException(GOExceptionCode::kFontHasNoName);
    }
    if (strip && name.GetLength() > kSubsetTagLength && name.GetData()[kSubsetTagLength - 1] == '+') {
        const GBuffer before = name;
        StripSubsetTag(name);
        // A plus sign in seventh place is not enough for a tag, so the comparison tells whether
        // the letters matched too.
        return name != before;
    }
    return false;
}

// Strips repeated tags as well: ABCDEF+GHIJKL+Foo becomes Foo. A name that is nothing but a tag
// stays as it is, so a name that has bytes never ends up empty.
void StripSubsetTag(GBuffer& name) {
    for (;;) {
        if (name.GetLength() <= kSubsetTagLength) return;
        const char* bytes = name.GetData();
        if (bytes[kSubsetTagLength - 1] != '+') return;
        for (int32_t i = 0; i < kSubsetTagLength - 1; ++i)
            if (bytes[i] < 'A' || bytes[i] > 'Z') return;
        name = name.Mid(kSubsetTagLength, name.GetLength() - kSubsetTagLength);
    }
}

// Tries PDFDocEncoding and then Mac Roman, accepting a result only if it converts back to the same
// text. If neither can hold the text, the PDFDocEncoding bytes are returned despite the loss.
GBuffer FontNameToBytes(const GString& text) {
    if (!text.GetEncodingRef()) return text.GetBuffer();
    const GBuffer pdfDoc = text.ToBuffer(GPDFDocEncoding::Get());
    if (GString(pdfDoc, GPDFDocEncoding::Get(), false) == text) return pdfDoc;
    if (GEncoding* macRoman = GEncoding::GetMacRoman()) {
        const GBuffer mac = text.ToBuffer(macRoman);
        if (GString(mac, macRoman, false) == text) return mac;
    }
    return pdfDoc;
}

// Turns name bytes into text. Under Japanese, Mac Roman is offered as the candidate encoding
// first; if detection fails altogether, the bytes are read as PDFDocEncoding, so text is set in
// each case.
void FontNameToText(const GBuffer& name, GString& text) {
    if (GStringFileManager::GetCurrentLanguageBytes() == GBuffer("jaJA") && GEncoding::GetMacRoman()) {
        GArray<GEncoding*> macRoman;
        macRoman.Append(GEncoding::GetMacRoman());
        if (GString::FromTextBytes(name, text, macRoman)) return;
    }
    if (GString::FromTextBytes(name, text)) return;
    text = GString(name, GPDFDocEncoding::Get(), false);
}

// Returns an empty GADict for a name that is not a standard font. Viewers know the metrics of the
// standard fonts, so neither descriptor nor widths are written.
GADict CreateStandardFontDict(const GString& fontName, const GEncoding* encoding, const GADoc& doc) {
    if (!GOFontResource::IsStandardFontName(fontName)) return GADict();
    GADict dict(doc, kGAIndirect);
    dict.Put(kType, Name(doc, kFontValue));
    dict.Put(kSubtype, Name(doc, kType1Value));
    dict.Put(kBaseFont, Name(doc, PDFDocBytes(fontName)));
    if (encoding) dict.Put(kEncoding, Name(doc, encoding->GetName()));
    return dict;
}

// Handles Type 1, CFF and TrueType fonts and returns an empty GADict for others. Both Type 1 and
// CFF programs make a Type1 font; the descriptor's font file key tells them apart.
GADict CreateSimpleFontDict(const GString& fontName, const GFEncodingSimple& encoding, int32_t mode,
                            const GADoc& doc) {
    const GFFont& font = encoding.GetFont();
    const GFFontImp& imp = font.GetFontImp();
    const GBuffer* subtype = nullptr;
    if (imp.IsKindOf(GFStreamKind::FontType1()) || imp.IsKindOf(GFStreamKind::FontCFF()))
        subtype = &kType1Value;
    else if (imp.IsKindOf(GFStreamKind::FontTrueType()))
        subtype = &kTrueTypeValue;
    else
        return GADict();
    GADict dict(doc, kGAIndirect);
    dict.Put(kType, Name(doc, kFontValue));
    dict.Put(kSubtype, Name(doc, *subtype));
    dict.Put(kBaseFont, Name(doc, PDFDocBytes(fontName)));
    GADict descriptor(doc, kGAIndirect);
    FillFontDescriptor(fontName, descriptor, font, mode, IsBuiltInBase(encoding));
    // Has to come before SetSimpleWidths. Without a descriptor in place, that call would make its
    // own in kDescriptorOnly mode and the one filled here, with its font program, would go unused.
    dict.Put(kFontDescriptor, descriptor);
    SetSimpleWidths(dict, encoding);
    SetSimpleEncoding(dict, encoding);
    return dict;
}

// Writes Widths, FirstChar and LastChar along with the descriptor's MissingWidth, which covers the
// codes outside that range. Without a descriptor it hands over to EnsureFontDescriptor, which adds
// one and calls back.
void SetSimpleWidths(GADict& fontDict, const GFEncodingSimple& encoding) {
    if (fontDict.Get(kFontDescriptor).GetType() != kGADictType) {
        EnsureFontDescriptor(fontDict, encoding);
        return;
    }
    const GADoc doc = fontDict.GetDoc();
    const double missing = ChooseMissingWidth(encoding);
    int32_t first = -1, last = -1;
    GAArray widths = MakeWidthsArray(encoding, first, last, doc, missing);
    // The array is empty if each code has the missing width. The second pass uses -1, a width no
    // ordinary glyph has, so that those codes are listed after all.
    if (widths.GetCount() == 0) widths = MakeWidthsArray(encoding, first, last, doc, -1);
    // Still nothing to list: a single entry for the space code keeps the array and its range
    // valid.
    if (widths.GetCount() == 0) {
        widths.Append(Number(doc, missing));
        first = last = 32;
    }
    fontDict.Put(kWidths, widths);
    fontDict.Put(kFirstChar, Number(doc, first));
    fontDict.Put(kLastChar, Number(doc, last));
    GADict(fontDict.Get(kFontDescriptor)).Put(kMissingWidth, Number(doc, missing));
}

// Lists the widths from the first to the last code that differs from missingWidth; first and last
// come back as -1 if there is none. Entry i belongs to code first + i, so gaps have to be filled.
// With a missing width of 0, 700 at code 65 and 650 at 67 give 700 0 650.
GAArray MakeWidthsArray(const GFEncodingSimple& encoding, int32_t& first, int32_t& last, const GADoc& doc,
                        double missingWidth) {
    GAArray widths(doc, kGAIndirect);
    first = last = -1;
    const double fallback = NotDefWidth(encoding, missingWidth);
    for (int32_t c = 0; c < 256; ++c) {
        const double w = CodeWidth(encoding, c, fallback);
        if (w == missingWidth) continue;
        if (first < 0) {
            first = c;
        } else {
            for (int32_t k = last + 1; k < c; ++k) widths.Append(Number(doc, missingWidth));
        }
        widths.Append(Number(doc, w));
        last = c;
    }
    return widths;
}

// Replaces Encoding and ToUnicode and brings the symbolic flag into line. Encoding becomes a plain
// name, or a dictionary if there are differences.
void SetSimpleEncoding(GADict& fontDict, const GFEncodingSimple& encoding) {
    UpdateSymbolicFlag(fontDict, encoding);
    const GADoc doc = fontDict.GetDoc();
    const GBuffer& base = encoding.GetBaseEncodingName();
    GAObject value;
    // These are the names PDF allows as a base encoding. Another base is not written, which leaves
    // the reader with the font's default.
    const bool namedBase = base == GBuffer("MacRomanEncoding") || base == GBuffer("MacExpertEncoding") ||
                           base == GBuffer("WinAnsiEncoding");
    if (namedBase) value = Name(doc, base);
    if (encoding.HasDifferences()) {
        GADict dict(doc, kGADirect);
        if (namedBase) dict.Put(kBaseEncoding, value);
        GAArray differences(doc, kGAIndirect);
        const GHashMap<uint8_t, GBuffer>& map = encoding.GetDifferences();
        // Starting at -2 makes code 0 begin a run; -1 would count it as a continuation and lose
        // its number.
        int32_t previous = -2;
        for (int32_t c = 0; c < 256; ++c) {
            const GBuffer* glyph = map.Find(static_cast<uint8_t>(c));
            if (!glyph) continue;
            // A code is written only where a run begins, and the names after it take the following
            // codes. Differences at 65, 66 and 70 give 65, two names, 70 and one name.
            if (c != previous + 1) differences.Append(Number(doc, c));
            differences.Append(Name(doc, *glyph));
            previous = c;
        }
        dict.Put(kDifferences, differences);
        value = dict;
    }
    if (value.IsValid())
        fontDict.Put(kEncoding, value);
    else
        fontDict.Remove(kEncoding);
    GFCMapUnicode map;
    if (encoding.GetUnicodeMap(map)) {
        std::unique_ptr<GInStream> source;
        map.GetSource(source);
        fontDict.Put(kToUnicode, NewFlateStream(doc, GADict(doc, kGADirect), *source));
    } else {
        fontDict.Remove(kToUnicode);
    }
}

// Returns the descriptor, making one without a font program if the key is absent; an existing one
// is not refilled.
GADict EnsureFontDescriptor(GADict& fontDict, const GFEncodingSimple& encoding) {
    if (!fontDict.Has(kFontDescriptor)) {
        GADict descriptor(fontDict.GetDoc(), kGAIndirect);
        // Attached before it is filled because SetSimpleWidths looks for it in fontDict; if it
        // were missing there, the two functions would call each other without end.
        fontDict.Put(kFontDescriptor, descriptor);
        GBuffer name;
        // The subset tag is stripped so that the descriptor is named after the font itself and its
        // family can be matched.
        GetFontDictName(fontDict, name, true);
        GString text;
        FontNameToText(name, text);
        FillFontDescriptor(text, descriptor, encoding.GetFont(), kDescriptorOnly, IsBuiltInBase(encoding));
        SetSimpleWidths(fontDict, encoding);
    }
    return fontDict.GetDict(kFontDescriptor);
}

}  // namespace GOFontDictBuilder
