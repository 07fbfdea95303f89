// The composite font writers and the entry points of the font dictionary
// builder.
#include <memory>
#include <set>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/core/GNumericHelpers.h"
#include "base/core/GRef.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GInStream.h"
#include "base/io/GWinAnsiEncoding.h"
#include "fonts/encodings/GFCIDToGIDMap.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "fonts/encodings/GFParsedStreamManager.h"
#include "fonts/encodings/GFPredefinedCMaps.h"
#include "fonts/encodings/GFSimpleEncodingSetUp.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFFileManager.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFFontCFF.h"
#include "fonts/objects/GFFontImp.h"
#include "pdf/fontresources/GOCompositeArrayCreator.h"
#include "pdf/fontresources/GOFontDictBuilder.h"
#include "pdf/fontresources/GOFontDictWriting.h"
#include "pdf/fontresources/GOFontFileManager.h"
#include "pdf/fontresources/GOFontKeys.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAString.h"

namespace {

using GOFontDictWriting::Name;
using GOFontDictWriting::NewFlateStream;
using GOFontDictWriting::Number;
using GOFontDictWriting::PDFDocBytes;

using namespace GOFontKeys;

// Value of CIDToGIDMap when CID and glyph index are the same. The two names below it are compared
// byte for byte in SetType0Encoding to keep those CMaps out of the file.
const GBuffer kIdentityValue("Identity");
const GBuffer kIdentityH("Identity-H");
const GBuffer kIdentityV("Identity-V");

// Default metrics are doubles, so the comparison leaves room for rounding; an exact test could
// write an entry that merely restates the PDF default.
bool Near(double a, double b) { return GAlmostEqual(false, a, b); }

GBuffer CMapNameBytes(const GFCMap& cmap) {
    GString name;
    cmap.GetCMapName(name);
    return PDFDocBytes(name);
}

GAString Text(const GADoc& doc, const GBuffer& bytes) { return GAString(doc, bytes, kGADirect); }

// Works on a new dictionary and on one already filled: without a Unicode map the old ToUnicode
// entry goes, so that it can't describe a previous encoding.
void PutUnicodeMap(GADict& fontDict, const GFEncoding& encoding) {
    GFCMapUnicode map;
    if (!encoding.GetUnicodeMap(map)) {
        fontDict.Remove(kToUnicode);
        return;
    }
    std::unique_ptr<GInStream> source;
    map.GetSource(source);
    const GADoc doc = fontDict.GetDoc();
    fontDict.Put(kToUnicode, NewFlateStream(doc, GADict(doc, kGADirect), *source));
}

// A CMap's stream without its UseCMap.
GAStream CMapStream(const GADoc& doc, const GFCMap& cmap) {
    GADict dict(doc, kGADirect);
    dict.Put(kType, Name(doc, kCMapValue));
    dict.Put(kCMapName, Name(doc, CMapNameBytes(cmap)));
    GADict info(doc, kGADirect);
    GBuffer registry, ordering;
    cmap.GetRegistry(registry);
    cmap.GetOrdering(ordering);
    info.Put(kRegistry, Text(doc, registry));
    info.Put(kOrdering, Text(doc, ordering));
    info.Put(kSupplement, Number(doc, cmap.GetSupplement()));
    dict.Put(kCIDSystemInfo, info);
    // WMode is written as 0 or 1 only; a nonzero value of another size becomes 1.
    dict.Put(kWMode, Number(doc, cmap.GetWMode() != 0 ? 1 : 0));
    std::unique_ptr<GInStream> source;
    cmap.GetSource(source);
    return NewFlateStream(doc, dict, *source);
}

bool IsTrueType(const GFFont& font) { return font.GetFontImp().IsKindOf(GFStreamKind::FontTrueType()); }

bool IsCFF(const GFFont& font) { return font.GetFontImp().IsKindOf(GFStreamKind::FontCFF()); }

// Converts completely into the encoding.
bool Converts(const GString& text, GEncoding* encoding) {
    // The converted bytes are thrown away; only the status counts, and a partial conversion is a
    // failure here.
    GBuffer out;
    return text.ConvertTo(out, encoding) == GEncoding::kConverted;
}

// The tests run in order, and the text matters only for a horizontal TrueType font that is not
// embedded. A CFF font that isn't CID-keyed, with 256 glyphs, is composite when embedded and
// simple when not; with 255 glyphs it is simple either way.
bool NeedsComposite(bool trueType, bool cff, bool cidKeyed, int32_t glyphCount, bool embed,
                    const GString& text, bool vertical) {
    if (vertical) return true;
    if (trueType) {
        if (embed) return true;
        // One encoding must hold the whole text. A text with one character found only in WinAnsi
        // and another found only in Mac Roman fails both conversions and needs a composite font.
        return !Converts(text, GWinAnsiEncoding::Get()) && !Converts(text, GEncoding::GetMacRoman());
    }
    if (cff) return cidKeyed || (embed && glyphCount >= 256);
    return false;
}

// Every font that is not TrueType shares one pair of results: 1 when simple, 5 when composite.
// TrueType gives 3 or 6.
int32_t FontTypeOf(bool composite, bool trueType) {
    namespace B = GOFontDictBuilder;
    if (composite) return trueType ? B::kCompositeTrueTypeFont : B::kCompositeFont;
    return trueType ? B::kSimpleTrueTypeFont : B::kSimpleFont;
}

}  // namespace

namespace GOFontDictBuilder {

GADict CreateType0FontDict(const GString& fontName, const GFEncodingComposite& encoding, int32_t mode,
                           const GADoc& doc) {
    const GFFont& font = encoding.GetFont();
    const GFFontImp& imp = font.GetFontImp();
    const GBuffer* subtype = nullptr;
    // The kind is settled before any object is made, so an unsupported font returns the empty
    // handle with nothing added to the document.
    if (imp.IsKindOf(GFStreamKind::FontCFF()) || imp.IsKindOf(GFStreamKind::FontType1()))
        subtype = &kCIDFontType0Value;
    else if (imp.IsKindOf(GFStreamKind::FontTrueType()))
        subtype = &kCIDFontType2Value;
    else
        return GADict();
    GADict dict(doc, kGAIndirect);
    dict.Put(kType, Name(doc, kFontValue));
    dict.Put(kSubtype, Name(doc, kType0Value));
    dict.Put(kBaseFont, Name(doc, PDFDocBytes(fontName)));
    GAArray descendants(doc, kGADirect);
    descendants.Append(CreateCIDFontDict(fontName, *subtype, encoding, mode, doc));
    dict.Put(kDescendantFonts, descendants);
    // The CMap follows the font program: both embedding modes, 2 and 3, also embed the CMap, while
    // kDescriptorOnly refers to it by name.
    SetType0Encoding(dict, encoding, mode != kDescriptorOnly);
    return dict;
}

GADict CreateCIDFontDict(const GString& fontName, const GBuffer& subtype, const GFEncodingComposite& encoding,
                         int32_t mode, const GADoc& doc) {
    GADict dict(doc, kGAIndirect);
    dict.Put(kType, Name(doc, kFontValue));
    dict.Put(kSubtype, Name(doc, subtype));
    dict.Put(kBaseFont, Name(doc, PDFDocBytes(fontName)));
    // The empty dictionary must be in place first, because SetCIDSystemInfo looks it up by key
    // instead of creating it.
    dict.Put(kCIDSystemInfo, GADict(doc, kGAIndirect));
    SetCIDSystemInfo(dict, encoding);
    SetCompositeWidths(dict, encoding);
    // A null map means that the encoding has none, and then no CIDToGIDMap entry is written at
    // all.
    if (const GFCIDToGIDMap* map = encoding.GetCIDToGIDMap()) {
        if (map->IsIdentity()) {
            dict.Put(kCIDToGIDMap, Name(doc, kIdentityValue));
        } else {
            std::unique_ptr<GInStream> bytes = map->MakeStream();
            dict.Put(kCIDToGIDMap, NewFlateStream(doc, GADict(doc, kGADirect), *bytes));
        }
    }
    GADict descriptor(doc, kGAIndirect);
    FillCIDFontDescriptor(fontName, descriptor, encoding, mode);
    dict.Put(kFontDescriptor, descriptor);
    return dict;
}

void SetCIDSystemInfo(GADict& cidFontDict, const GFEncodingComposite& encoding) {
    // The entries go through this handle straight into the dictionary already stored in the
    // CIDFont, so nothing is put back afterwards.
    GADict info = cidFontDict.GetDict(kCIDSystemInfo);
    const GADoc doc = cidFontDict.GetDoc();
    info.Put(kRegistry, Text(doc, encoding.GetRegistry()));
    info.Put(kOrdering, Text(doc, encoding.GetOrdering()));
    info.Put(kSupplement, Number(doc, static_cast<double>(encoding.GetSupplement())));
}

// Each of the four keys is either put or removed on every path, so the function can also refresh a
// CIDFont whose old widths no longer apply.
void SetCompositeWidths(GADict& cidFontDict, const GFEncodingComposite& encoding) {
    const GADoc doc = cidFontDict.GetDoc();
    const GOCompositeArrayCreator creator(encoding, doc);
    const GAArray w = creator.GetW();
    if (w.GetCount() > 0)
        cidFontDict.Put(kW, w);
    else
        cidFontDict.Remove(kW);
    // A reader assumes 1000 when DW is absent. A default width of 1000 therefore removes the key,
    // while 500.5 is rounded and written as 501.
    if (Near(creator.GetDefaultWidth(), 1000))
        cidFontDict.Remove(kDW);
    else
        cidFontDict.Put(kDW, Number(doc, RoundMetric(creator.GetDefaultWidth())));
    // W2 and DW2 have a meaning only in vertical writing, so a CMap in any mode but 1 ends here.
    if (encoding.GetCMap().GetWMode() != 1) {
        cidFontDict.Remove(kW2);
        cidFontDict.Remove(kDW2);
        return;
    }
    const GAArray w2 = creator.GetW2();
    if (w2.GetCount() > 0)
        cidFontDict.Put(kW2, w2);
    else
        cidFontDict.Remove(kW2);
    const double vy = creator.GetDefaultVerticalOriginY();
    const double w1y = creator.GetDefaultVerticalAdvance();
    // DW2 holds both numbers or is absent, where absent means 880 and -1000. Both must match to
    // drop it: an origin of 880 with an advance of -900 still writes [880 -900].
    if (Near(vy, 880) && Near(w1y, -1000)) {
        cidFontDict.Remove(kDW2);
    } else {
        GAArray dw2(doc, kGADirect);
        // The order is fixed by the PDF format: the vertical origin first, then the advance.
        dw2.Append(Number(doc, vy));
        dw2.Append(Number(doc, w1y));
        cidFontDict.Put(kDW2, dw2);
    }
}

void SetType0Encoding(GADict& type0Dict, const GFEncodingComposite& encoding, bool embedCMap) {
    const GADoc doc = type0Dict.GetDoc();
    const GFCMapCID& cmap = encoding.GetCMap();
    const GBuffer name = CMapNameBytes(cmap);
    // The two Identity CMaps are predefined in PDF, so their names suffice even when embedding is
    // asked for.
    if (embedCMap && name != kIdentityH && name != kIdentityV)
        type0Dict.Put(kEncoding, MakeCMapStream(doc, cmap));
    else
        type0Dict.Put(kEncoding, Name(doc, name));
    PutUnicodeMap(type0Dict, encoding);
}

GAStream MakeCMapStream(const GADoc& doc, const GFCMapCID& cmap) {
    // The chain from the CMap up, each CMap once.
    std::vector<GFCMap> chain{cmap};
    // CMaps are told apart by the address of their implementation object, not by name, so two
    // different CMaps with equal names both stay in the chain.
    std::set<const GFCMapImp*> seen{&cmap.GetCMapImp()};
    for (;;) {
        GFCMap parent;
        // The chain also counts the starting CMap, hence ">" and not ">=": if the limit were 2,
        // the loop would stop at three entries, the CMap and two parents.
        if (static_cast<int32_t>(chain.size()) > GFCMapImp::kMaxParents || !chain.back().GetUseCMap(parent))
            break;
        // Ends a cycle: when A uses B and B uses A, the second A is not inserted and the chain
        // stays A, B.
        if (!seen.insert(&parent.GetCMapImp()).second) break;
        chain.push_back(parent);
    }
    GAStream above;
    // Walks from the topmost parent down, since a child needs its parent's stream for UseCMap. For
    // A using B using C, C is written first without UseCMap, then B pointing to C, then A pointing
    // to B, and A is returned.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        GAStream stream = CMapStream(doc, *it);
        if (above.IsValid()) stream.GetDict().Put(kUseCMap, above);
        above = stream;
    }
    return above;
}

bool NeedsCompositeFont(const GFFont& font, bool embed, const GString& text, bool vertical) {
    const bool cff = IsCFF(font);
    // The CFF view of the font is built only after the kind is known to be CFF; the && must keep
    // this order.
    const bool cidKeyed = cff && GFFontCFF(font).GetFontImp().IsCIDKeyed();
    return NeedsComposite(IsTrueType(font), cff, cidKeyed, font.GetGlyphCount(), embed, text, vertical);
}

bool NeedsCompositeFont(const GFFileInfo& file, bool embed, const GString& text, bool vertical) {
    const GName& type = file.GetType();
    // A record names OpenType CFF as a kind of its own, so both kinds are tested to treat such a
    // font as CFF.
    const bool cff = type == GFStreamKind::FontCFF() || type == GFStreamKind::FontOTFCFF();
    // The CID flag is passed for every kind, but NeedsComposite reads it only for CFF.
    return NeedsComposite(type == GFStreamKind::FontTrueType(), cff, file.IsCIDFont(), file.GetGlyphCount(),
                          embed, text, vertical);
}

int32_t ChooseFontType(const GFFont& font, bool embed, const GString& text, bool vertical) {
    return FontTypeOf(NeedsCompositeFont(font, embed, text, vertical), IsTrueType(font));
}

int32_t ChooseFontType(const GFFileInfo& file, bool embed, const GString& text, bool vertical) {
    return FontTypeOf(NeedsCompositeFont(file, embed, text, vertical),
                      file.GetType() == GFStreamKind::FontTrueType());
}

// Sets up an encoding for the text, then hands it to the composite or simple writer. The caller
// decides on composite beforehand, for instance with NeedsCompositeFont; it is not checked against
// the font here.
GADict CreateFontDictForFont(const GFFont& font, const GADoc& doc, bool composite, int32_t mode,
                             const GString& text, const GString& fontName, bool check, int32_t writingMode) {
    const GString name = fontName.IsEmpty() ? font.GetPostScriptName() : fontName;
    const bool embed = mode != kDescriptorOnly;
    if (composite) {
        if (writingMode != 0 && writingMode != 1) return GADict();
        // Shared ownership keeps the manager alive while the encoding is set up, whether it comes
        // from the font file manager or is made here.
        std::shared_ptr<GFParsedStreamManager> manager;
        if (GOFontFileManager* files = GOFontFileManager::Get()) manager = files->GetParsedStreamManager();
        // Before the start nothing is installed: a manager that finds nothing.
        if (!manager) manager = std::make_shared<GFParsedStreamManager>();
        GRef<GFEncodingComposite> encoding(new GFEncodingComposite);
        SetUpCompositeEncodingForFont(*manager, font, embed, text, writingMode, *encoding);
        // Tested after the set-up, which shapes the encoding, and before any dictionary is made.
        // Without check, a text that converts only in part still gets its font.
        if (check && !Converts(text, encoding.Get())) return GADict();
        return CreateType0FontDict(name, *encoding, mode, doc);
    }
    // Simple fonts are written horizontally only, so vertical text must come with composite set.
    if (writingMode != 0) return GADict();
    GRef<GFEncodingSimple> encoding(new GFEncodingSimple);
    SetUpSimpleEncodingForFont(font, embed, text, *encoding);
    if (check && !Converts(text, encoding.Get())) return GADict();
    return CreateSimpleFontDict(name, *encoding, mode, doc);
}

GADict CreateFontDictForEncoding(const GFEncoding& encoding, const GADoc& doc, int32_t mode,
                                 const GString& fontName) {
    const GString name = fontName.IsEmpty() ? encoding.GetFont().GetPostScriptName() : fontName;
    // The class of the encoding, not the kind of font, picks the writer; that writer can still
    // return an empty handle if the font does not suit it.
    if (const auto* simple = dynamic_cast<const GFEncodingSimple*>(&encoding))
        return CreateSimpleFontDict(name, *simple, mode, doc);
    if (const auto* composite = dynamic_cast<const GFEncodingComposite*>(&encoding))
        return CreateType0FontDict(name, *composite, mode, doc);
    return GADict();
}

}  // namespace GOFontDictBuilder
