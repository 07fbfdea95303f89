/*
 * Reads, measures and rewrites composite fonts: a Type0 dictionary and its first descendant
 * CIDFont. The encoding's CMap splits text into codes and turns codes into CIDs, and CIDs lead to
 * glyphs, widths and vertical metrics. The encoding, metric tables, CIDSet and writing mode are
 * read on first use and cached even by const methods, so a method that edits the dictionaries must
 * also drop or replace the caches it outdates. ReplaceEncoding carries out changes of encoding,
 * and the embedding methods write the CIDToGIDMap first, then the program, then the CMap.
 */
#include "pdf/fontresources/GOType0FontResource.h"

#include <algorithm>
#include <memory>
#include <set>

#include "base/core/GBuffer.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GNumericHelpers.h"
#include "base/core/GPathBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "fonts/encodings/GFCIDToGIDMap.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/encodings/GFFontSubset.h"
#include "fonts/encodings/GFParsedStreamManager.h"
#include "fonts/encodings/GFPredefinedCMaps.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFGlyph.h"
#include "pdf/content/GOClipText.h"
#include "pdf/content/GOException.h"
#include "pdf/content/GOText.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/fontresources/GOCompositeArrayCreator.h"
#include "pdf/fontresources/GOFontDictBuilder.h"
#include "pdf/fontresources/GOFontDictWriting.h"
#include "pdf/fontresources/GOFontFileManager.h"
#include "pdf/fontresources/GOFontKeys.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOObjectFactory.h"

using namespace GOFontKeys;

namespace {

const GName kCIDSet("CIDSet");
const GBuffer kIdentityH("Identity-H");
const GBuffer kIdentityV("Identity-V");
const GBuffer kIdentity("Identity");

// The parsed-stream manager of the installed fonts and CMaps; one that
// finds nothing before the start.
std::shared_ptr<GFParsedStreamManager> Manager() {
    if (GOFontFileManager* files = GOFontFileManager::Get()) return files->GetParsedStreamManager();
    return std::make_shared<GFParsedStreamManager>();
}

GBuffer CMapName(const GFCMapCID& cmap) {
    // An empty CMap gets an empty name, which equals neither identity name.
    if (cmap.IsEmpty()) return GBuffer();
    GString name;
    cmap.GetCMapName(name);
    return name.ToBuffer(GEncoding::GetASCII());
}

// Of the type; an empty handle is of none.
bool IsIdentityName(const GBuffer& name) { return name == kIdentityH || name == kIdentityV; }

GBuffer ASCIIText(const GAObject& value) {
    GString text;
    GAString(value).GetText(text);
    return text.ToBuffer(GEncoding::GetASCII());
}

// The CIDs whose glyphs a subset keeps.
class GatherCIDsInSubset : public GFEncodingComposite::CIDGIDProcessor {
public:
    GatherCIDsInSubset(const GFFontSubset& subset, GOType0FontResource::CIDSet& cids)
        : subset(subset), cids(cids) {}
    void Process(int32_t cid, int32_t gid) override {
        // The test is on the glyph, but the CID is what is kept: if CID 34 maps to glyph 3, a
        // subset holding glyph 3 adds 34.
        if (subset.ContainsGlyph(gid)) cids.insert(cid);
    }

private:
    const GFFontSubset& subset;
    GOType0FontResource::CIDSet& cids;
};

// An identity map is written as the name Identity, and another one as a compressed stream of its
// bytes.
GAObject CIDToGIDMapValue(const GADoc& doc, const GFCIDToGIDMap& map) {
    if (map.IsIdentity()) return GOFontDictWriting::Name(doc, kIdentity);
    std::unique_ptr<GInStream> bytes = map.MakeStream();
    return GOFontDictWriting::NewFlateStream(doc, GADict(doc, kGADirect), *bytes);
}

}  // namespace

GOType0FontResource::GOType0FontResource(const GADict& dict) : GOFontResource(dict) {}

// The clone starts from the source's loaded encoding, tables and CIDSet instead of reading them
// again. The cached defaultWidth and defaultVerticalAdvance are not taken over; the clone reads
// them when first asked.
GOType0FontResource::GOType0FontResource(const GOType0FontResource& source, GOCloneStrategy* strategy)
    : GOFontResource(source, strategy),
      encoding(source.encoding),
      widths(source.widths),
      vertical(source.vertical),
      cidSet(source.cidSet),
      cidSetLoaded(source.cidSetLoaded),
      writingVertical(source.writingVertical) {}

GOType0FontResource::~GOType0FontResource() = default;

const GOObjectKindSet& GOType0FontResource::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOFontResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kType0FontResource);
    return kinds;
}

GOObject* GOType0FontResource::Clone(GOCloneStrategy* strategy) {
    auto* copy = new GOType0FontResource(*this, strategy);
    copy->FinishClone(*this);
    // The loaders call TouchLoadedFont when they fill a cache. A clone receives filled caches
    // without running a loader, so the call is made here.
    if (encoding || widths || vertical || cidSet || cidSetLoaded) copy->TouchLoadedFont();
    return copy;
}

void GOType0FontResource::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

GADict GOType0FontResource::GetDescendantFont() const {
    return GAArray(GetFontDict().Get(kDescendantFonts)).GetDict(0);
}

int32_t GOType0FontResource::GetDescendantKind() const {
    // A font whose descendant cannot be read counts as kOtherDescendant instead of raising an
    // error. GetFontFileStream and FindInstalledFont both answer false for that kind.
    try {
        const GAObject subtype = GetDescendantFont().Get(kSubtype);
        if (!subtype.IsOfType(kGANameType)) return kOtherDescendant;
        const GBuffer bytes = GAName(subtype).GetBytes();
        if (bytes == kCIDFontType0Value) return kCIDFontType0;
        if (bytes == kCIDFontType2Value) return kCIDFontType2;
    } catch (const GException&) {
    }
    return kOtherDescendant;
}

void GOType0FontResource::GetDescendantFontName(GBuffer& name, bool strip) const {
    name = GAName(GetDescendantFont().Get(kBaseFont)).GetBytes();
    if (strip) GOFontDictBuilder::StripSubsetTag(name);
}

void GOType0FontResource::GetDescendantFontName(GString& name, bool strip) const {
    GBuffer bytes;
    GetDescendantFontName(bytes, strip);
    // Bytes that cannot be decoded as text are taken over as they are, so name is set either way.
    if (!GString::FromTextBytes(bytes, name, GArray<GEncoding*>())) name = GString(bytes);
}

bool GOType0FontResource::IsEncodingEmbedded() const {
    return GetFontDict().Get(kEncoding).IsOfType(kGAStreamType);
}

GAObject GOType0FontResource::GetFontDescriptor() const {
    // Callers get a null object for a missing, invalid or unreadable descriptor, so one type test
    // on the result is enough for them.
    try {
        const GAObject first = GAArray(GetFontDict().Get(kDescendantFonts)).Get(0);
        if (!first.IsOfType(kGADictType)) return GANull();
        const GAObject descriptor = GADict(first).Get(kFontDescriptor);
        return descriptor.IsValid() ? descriptor : GANull();
    } catch (const GException&) {
        return GANull();
    }
}

const GFEncodingComposite& GOType0FontResource::GetCompositeEncoding() const {
    if (encoding) return *encoding;
    // The member is set before it is filled. A call that comes back here while the font or a map
    // is being loaded gets the partly filled encoding instead of starting a second load.
    encoding = GRef<GFEncodingComposite>(new GFEncodingComposite);
    GOFontContextScope context(this);
    GFFont font;
    if (GetFont(font)) encoding->SetFont(font);
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    GFCMapCID cmap;
    if (factory && factory->GetEncodingCMap(GetFontDict().Get(kEncoding), cmap)) encoding->SetCMap(cmap);
    // Each stage keeps what the earlier ones read when it fails.
    try {
        // This stage runs after the CMap is set because it passes on the CMap's writing mode,
        // which is a parameter of the collection's setup.
        const GADict info = GetDescendantFont().GetDict(kCIDSystemInfo);
        const GBuffer registry = ASCIIText(info.Get(kRegistry));
        const GBuffer ordering = ASCIIText(info.Get(kOrdering));
        const int64_t supplement = GATruncateNumber<int64_t>(GANumber(info.Get(kSupplement)).GetValue());
        SetCIDSystemInfoWithOrderingCMaps(*Manager(), registry, ordering, supplement,
                                          encoding->GetCMap().GetWMode(), *encoding);
    } catch (const GException&) {
    }
    try {
        const GBuffer name = CMapName(encoding->GetCMap());
        // Glyph numbers come from a CIDToGIDMap for a CIDFontType2 with its own program or a
        // subset name, and for a font of any kind under an Identity CMap. Other fonts are left
        // without a map.
        if ((GetDescendantKind() == kCIDFontType2 && (IsEmbedded() || IsSubset())) || IsIdentityName(name)) {
            std::unique_ptr<GFCIDToGIDMap> map;
            const GAObject first = GAArray(GetFontDict().Get(kDescendantFonts)).Get(0);
            if (first.IsOfType(kGADictType)) {
                const GAObject value = GADict(first).Get(kCIDToGIDMap);
                if (value.IsOfType(kGAStreamType)) map = ReadCIDToGIDMap(*GAStream(value).GetInStream(true));
            }
            // A CIDToGIDMap entry that is absent or not a stream, such as the name Identity, gives
            // a default-constructed map. If reading a stream throws, no map is set at all.
            encoding->SetCIDToGIDMap(map ? std::move(map) : std::make_unique<GFCIDToGIDMap>());
        }
    } catch (const GException&) {
    }
    try {
        const GAObject toUnicode = GetFontDict().Get(kToUnicode);
        GFCMapUnicode map;
        if (toUnicode.IsOfType(kGAStreamType) && factory &&
            factory->GetToUnicodeCMap(GAStream(toUnicode), map))
            encoding->SetUnicodeMap(map);
    } catch (const GException&) {
    }
    TouchLoadedFont();
    return *encoding;
}

GRef<GFEncoding> GOType0FontResource::DoGetTextEncoding() const {
    // The handle refers to the cached encoding itself, not to a copy, so a change made through it
    // shows in this font too.
    return GRef<GFEncoding>(const_cast<GFEncodingComposite*>(&GetCompositeEncoding()));
}

std::unique_ptr<GFCIDToGIDMap> GOType0FontResource::ReadCIDToGIDMap(GInStream& data) {
    // The map reads to its end or to kMaxBytes, whatever the filters would
    // still give.
    return std::make_unique<GFCIDToGIDMap>(data);
}

const GOCIDWidthTable& GOType0FontResource::GetWidthTable() const {
    if (!widths) {
        // A table that cannot be read is not kept: the next call reads again.
        const GAObject w = GetDescendantFont().Get(kW);
        // A W that is absent or not an array gives an empty table, and that one is kept: lookups
        // then miss and GetCIDWidth falls back on DW.
        widths = std::make_shared<const GOCIDWidthTable>(
            w.IsOfType(kGAArrayType) ? GOCIDWidthTable::Read(GAArray(w)) : GOCIDWidthTable());
        TouchLoadedFont();
    }
    return *widths;
}

const GOCIDVerticalTable& GOType0FontResource::GetVerticalTable() const {
    // Loaded like the W table: an absent W2 is cached as an empty table, while a read that throws
    // leaves the member null.
    if (!vertical) {
        const GAObject w2 = GetDescendantFont().Get(kW2);
        vertical = std::make_shared<const GOCIDVerticalTable>(
            w2.IsOfType(kGAArrayType) ? GOCIDVerticalTable::Read(GAArray(w2)) : GOCIDVerticalTable());
        TouchLoadedFont();
    }
    return *vertical;
}

double GOType0FontResource::GetCIDWidth(int32_t cid) const {
    double width = 0;
    if (GetWidthTable().Find(cid, width)) return width;
    return GetDefaultWidth();
}

double GOType0FontResource::GetDefaultWidth() const {
    if (!defaultWidth) {
        // A missing, mistyped or unreadable DW gives kDefaultWidth. The result is cached in each
        // case, so code that changes DW has to call DropMetrics or ReleaseFont before asking
        // again.
        double value = kDefaultWidth;
        try {
            const GAObject dw = GetDescendantFont().Get(kDW);
            if (dw.IsOfType(kGANumberType)) value = GANumber(dw).GetValue();
        } catch (const GException&) {
        }
        defaultWidth = value;
    }
    return *defaultWidth;
}

double GOType0FontResource::GetDefaultVerticalAdvance() const {
    if (!defaultVerticalAdvance) {
        double value = kDefaultVerticalAdvance;
        try {
            const GAObject dw2 = GetDescendantFont().Get(kDW2);
            // DW2 is [originY advance], so the advance is the second element: [880 -1000] gives
            // -1000. A shorter array, or one without a number there, leaves the default.
            if (dw2.IsOfType(kGAArrayType) && GAArray(dw2).GetCount() >= 2 &&
                GAArray(dw2).Get(1).IsOfType(kGANumberType))
                value = GAArray(dw2).GetNumber(1).GetValue();
        } catch (const GException&) {
        }
        defaultVerticalAdvance = value;
    }
    return *defaultVerticalAdvance;
}

double GOType0FontResource::GetDefaultVerticalOriginY() const {
    // The origin is the first element of DW2, so an array of one number is enough here although
    // GetDefaultVerticalAdvance needs two. This value is not cached; each call reads the
    // dictionary.
    try {
        const GAObject dw2 = GetDescendantFont().Get(kDW2);
        if (dw2.IsOfType(kGAArrayType) && GAArray(dw2).GetCount() >= 1 &&
            GAArray(dw2).Get(0).IsOfType(kGANumberType))
            return GAArray(dw2).GetNumber(0).GetValue();
    } catch (const GException&) {
    }
    return kDefaultVerticalOriginY;
}

void GOType0FontResource::GetVerticalMetrics(int32_t cid, double& w1y, double& vx, double& vy) const {
    GOCIDVerticalMetrics metrics;
    // A W2 entry supplies all three values together; they are not mixed with the defaults.
    if (GetVerticalTable().Find(cid, metrics)) {
        w1y = metrics.advance;
        vx = metrics.originX;
        vy = metrics.originY;
        return;
    }
    w1y = GetDefaultVerticalAdvance();
    // Without a W2 entry the origin is centred over the glyph's horizontal advance: a CID of width
    // 600 gets vx 300.
    vx = GetCIDWidth(cid) * 0.5;
    vy = GetDefaultVerticalOriginY();
}

double GOType0FontResource::GetVerticalAdvance(int32_t cid) const {
    double w1y = 0, vx = 0, vy = 0;
    GetVerticalMetrics(cid, w1y, vx, vy);
    return w1y;
}

void GOType0FontResource::GetVerticalOrigin(int32_t cid, double& vx, double& vy) const {
    double w1y = 0;
    GetVerticalMetrics(cid, w1y, vx, vy);
}

void GOType0FontResource::GetWidths(const GCharCode& code, double (&out)[2]) const {
    int32_t cid = 0;
    // A code without a CID is measured as CID 0, the same substitution SplitCodes makes, so both
    // agree on such codes.
    if (!GetCompositeEncoding().GetCIDForCode(code, cid)) cid = 0;
    if (IsVertical()) {
        // In vertical mode out holds the position vector (vx, vy), not an advance; the advance
        // comes from GetVerticalAdvance. In horizontal mode it is the width and 0.
        GetVerticalOrigin(cid, out[0], out[1]);
        return;
    }
    out[0] = GetCIDWidth(cid);
    out[1] = 0;
}

void GOType0FontResource::GetCIDGlyphBounds(int32_t cid, double& left, double& bottom, double& right,
                                            double& top) const {
    GFGlyph glyph;
    if (FindGlyphForCID(cid, glyph)) {
        const GRect box = glyph.GetBounds();
        left = box.x0;
        bottom = box.y0;
        right = box.x1;
        top = box.y1;
        return;
    }
    // Without a glyph the box is put together from metrics: left and top from the font box, right
    // from the CID's width, bottom from the vertical metrics. With vy 880 and w1y -1000, bottom is
    // -120.
    GRect box{0, 0, 0, 0};
    GetFontBBox(box);
    double w1y = 0, vx = 0, vy = 0;
    GetVerticalMetrics(cid, w1y, vx, vy);
    left = box.x0;
    bottom = vy + w1y;
    right = GetCIDWidth(cid);
    top = box.y1;
}

bool GOType0FontResource::FindGlyphForCID(int32_t cid, GFGlyph& glyph) const {
    return GetCompositeEncoding().FindGlyphForCID(cid, glyph);
}

bool GOType0FontResource::GetCIDOutline(int32_t cid, GPathBuffer& outline) const {
    GFGlyph glyph;
    // A glyph can be found and still have no loaded outline. In that case, as for a missing glyph,
    // outline is left untouched.
    if (!FindGlyphForCID(cid, glyph) || !glyph.IsValid() || !glyph.IsLoaded()) return false;
    outline = glyph.GetOutline();
    return true;
}

bool GOType0FontResource::SplitCodes(const GBuffer& text, GArray<GCharCode>& codes,
                                     GArray<int32_t>& cids) const {
    // Both arrays are emptied first and then filled in step, so cids[i] always belongs to
    // codes[i]. A code without a CID keeps its place with CID 0.
    codes.SetSize(0);
    cids.SetSize(0);
    const GFEncodingComposite& e = GetCompositeEncoding();
    const bool complete = e.SplitCharCodes(text, codes);
    for (int32_t i = 0; i < codes.GetCount(); ++i) {
        int32_t cid = 0;
        if (!e.GetCIDForCode(codes[i], cid)) cid = 0;
        cids.Append(cid);
    }
    // False reports that SplitCharCodes did not split the whole text cleanly; the codes it did
    // find, with their CIDs, are still in the arrays.
    return complete;
}

int32_t GOType0FontResource::GetCIDCodeState(int32_t cid) const {
    const GFEncodingComposite& e = GetCompositeEncoding();
    GCharCode code;
    // The CID is turned back into a code, whose state is then the answer. A CID that no code
    // reaches cannot be shown, whatever the font program holds.
    if (!e.GetCodeForCID(cid, code)) return kNoGlyph;
    return e.GetCodeStatus(code);
}

bool GOType0FontResource::IsVertical() const {
    // Once the encoding is loaded its CMap answers, ahead of the value cached below. An empty CMap
    // counts as horizontal.
    if (encoding) return !encoding->GetCMap().IsEmpty() && encoding->GetCMap().GetWMode() != 0;
    // The writing mode is the CMap's alone: a text walk that asks for it
    // neither finds the font program nor reads the collection's CMaps.
    if (!writingVertical) {
        const GAObject value = GetFontDict().Get(kEncoding);
        int32_t wmode = 0;
        // A name with a known writing mode is settled here without asking the factory for its
        // CMap.
        if (value.IsOfType(kGANameType) && GetBuiltInCMapWMode(GAName(value).GetBytes(), wmode)) {
            writingVertical = wmode != 0;
            return *writingVertical;
        }
        GOFontContextScope context(this);
        GOObjectFactory* factory = GOObjectFactory::GetInstance();
        GFCMapCID cmap;
        // A missing factory, an Encoding that gives no CMap and an empty CMap are all cached as
        // horizontal.
        writingVertical =
            factory && factory->GetEncodingCMap(value, cmap) && !cmap.IsEmpty() && cmap.GetWMode() != 0;
    }
    return *writingVertical;
}

bool GOType0FontResource::CanEmbed(int32_t& reason) const {
    if (!GOFontResource::CanEmbed(reason)) return false;
    // The base class's objections come first and keep their own reason. This check adds a font
    // whose encoding stands on an empty substitute CMap, since no real CMap could then be written
    // along with the program.
    if (GetCompositeEncoding().UsesEmptyFallbackCMap()) {
        reason = kNoEncodingCMap;
        return false;
    }
    return true;
}

int32_t GOType0FontResource::GetCodeState(const GCharCode& code) const {
    return GetCompositeEncoding().GetCodeStatus(code);
}

bool GOType0FontResource::HasMissingCodes(const GBuffer& text) const {
    const GFEncodingComposite& e = GetCompositeEncoding();
    // Without a font no code can show a glyph, so the answer is true even for empty text. With a
    // font, empty text gives false.
    if (!e.HasFont()) return true;
    GArray<GCharCode> codes;
    e.GetCMap().SplitCodes(text, codes);
    for (int32_t i = codes.GetCount() - 1; i >= 0; --i)
        if (e.GetCodeStatus(codes[i]) != GFEncoding::kCodeShowsGlyph) return true;
    return false;
}

bool GOType0FontResource::IsFullyEncoded() const {
    const GFEncodingComposite& e = GetCompositeEncoding();
    const GFCMapCID& cmap = e.GetCMap();
    // The two branches test different things: for CIDFontType0 that each CID of the CMap has a
    // code showing a glyph, for the other kinds that each glyph of the font is reached by some
    // code.
    if (GetDescendantKind() == kCIDFontType0) {
        if (IsIdentityName(CMapName(cmap))) return true;
        if (cmap.IsEmpty()) return false;
        // Every CID of the CMap's range has a code, and the code a glyph.
        const int32_t low = std::max(cmap.GetLowestCID(), 0);
        const int32_t high = std::min(cmap.GetHighestCID(), GFCIDToGIDMap::kMaxCIDs - 1);
        for (int32_t cid = low; cid <= high; ++cid) {
            GCharCode code;
            if (!cmap.GetCode(cid, code) || e.GetCodeStatus(code) != GFEncoding::kCodeShowsGlyph)
                return false;
        }
        return true;
    }
    const int32_t count = GetFont().GetGlyphCount();
    // One flag for each glyph keeps a glyph reached by several codes from being counted twice. In
    // a font of 3 glyphs, codes leading to 0, 1 and 1 bring left from 3 to 1, and the answer is
    // false.
    std::vector<bool> reached(static_cast<size_t>(std::max(count, 0)), false);
    int32_t left = count;
    if (!cmap.IsEmpty()) {
        GFCMapCIDMappingList list;
        GFCMapCID::GetMappings(list, cmap, GFCMapCID::kCIDMappings, false);
        for (int32_t i = 0; i < list.GetCount() && left > 0; ++i) {
            int32_t gid = -1;
            // A glyph number outside the font is skipped before it is used as an index into
            // reached; the order of these tests matters.
            if (!e.CodeToGID(list.pairs[size_t(i)].first, gid) || gid < 0 || gid >= count ||
                reached[size_t(gid)])
                continue;
            reached[size_t(gid)] = true;
            --left;
        }
    }
    return left == 0;
}

// Clears what was read from the dictionaries and the font program, so the next question reads them
// afresh. References obtained from GetCompositeEncoding or the table getters must not be used
// after this call.
void GOType0FontResource::ReleaseFont() {
    encoding = GRef<GFEncodingComposite>();
    widths.reset();
    vertical.reset();
    cidSet.reset();
    cidSetLoaded = false;
    defaultWidth.reset();
    defaultVerticalAdvance.reset();
    writingVertical.reset();
    GOFontResource::ReleaseFont();
}

// Forgets the horizontal and vertical metrics but keeps the encoding and the CIDSet, for use after
// W, DW, W2 or DW2 has been rewritten.
void GOType0FontResource::DropMetrics() {
    widths.reset();
    vertical.reset();
    defaultWidth.reset();
    defaultVerticalAdvance.reset();
}

bool GOType0FontResource::GetFontFileStream(GAStream& stream) const {
    const GAObject descriptor = GetFontDescriptor();
    if (!descriptor.IsOfType(kGADictType)) return false;
    const int32_t kind = GetDescendantKind();
    if (kind == kOtherDescendant) return false;
    const GADict dict(descriptor);
    const GAObject cff = dict.Get(kFontFile3);
    // FontFile3 serves both descendant kinds and wins over FontFile2; its Subtype is not looked at
    // here.
    if (cff.IsOfType(kGAStreamType)) {
        stream = GAStream(cff);
        return true;
    }
    // Only a CIDFontType2 can have its program in FontFile2, so a CIDFontType0 ends here without
    // one.
    if (kind != kCIDFontType2) return false;
    const GAObject trueType = dict.Get(kFontFile2);
    if (!trueType.IsOfType(kGAStreamType)) return false;
    stream = GAStream(trueType);
    return true;
}

bool GOType0FontResource::FindInstalledFont(GFFont& font) const {
    // Cleared at the start, and again after an exception, so the caller does not keep a font from
    // an earlier call or from a search that broke off.
    font = GFFont();
    try {
        const int32_t kind = GetDescendantKind();
        if (kind == kOtherDescendant) return false;
        GOObjectFactory* factory = GOObjectFactory::GetInstance();
        if (!factory) return false;
        GString name;
        GetStrippedFontName(name);
        // The descendant's kind decides which installed programs qualify: CFF for CIDFontType0,
        // TrueType for CIDFontType2. The search uses the name without its subset tag, since an
        // installed font does not carry one.
        return factory->FindInstalledFontProgram(
            name,
            kind == kCIDFontType0 ? GOObjectFactory::kInstalledCFF : GOObjectFactory::kInstalledTrueTypeCID,
            font, 0, true);
    } catch (const GException&) {
        font = GFFont();
        return false;
    }
}

void GOType0FontResource::GetStrippedFontName(GString& name) const {
    GBuffer bytes;
    GetDescendantFontName(bytes, true);
    GOFontDictBuilder::FontNameToText(bytes, name);
}

// CIDSet.

GBuffer GOType0FontResource::MakeCIDSetBytes(const CIDSet& cids) {
    // The highest CID in range fixes the length: 10 needs 10 / 8 + 1 = 2 bytes. Negative CIDs and
    // those from kMaxCIDs up are ignored, and a set with nothing left gives an empty buffer.
    int32_t highest = -1;
    for (int32_t cid : cids)
        if (cid >= 0 && cid < GFCIDToGIDMap::kMaxCIDs) highest = std::max(highest, cid);
    GBuffer bytes;
    if (highest < 0) return bytes;
    bytes.SetLength(highest / 8 + 1);
    char* data = bytes.GetWritableData();
    std::fill(data, data + bytes.GetLength(), 0);
    // The first CID of a byte is its high bit: CID 10 is byte 1, bit 0x80 >> 2, which is 0x20.
    // ReadCIDSet undoes this with the same bit order.
    for (int32_t cid : cids)
        if (cid >= 0 && cid <= highest)
            data[cid / 8] = static_cast<char>(data[cid / 8] | (0x80 >> (cid % 8)));
    return bytes;
}

std::shared_ptr<GOType0FontResource::CIDSet> GOType0FontResource::ReadCIDSet(GInStream& data) {
    auto cids = std::make_shared<CIDSet>();
    int32_t at = 0;
    GBuffer piece;
    // A read may return less than asked for, so at carries the byte position across pieces. The
    // limit caps the size of the set, however much data the filters would give.
    while (at < kMaxCIDSetBytes) {
        const int32_t n = data.Read(piece, kMaxCIDSetBytes - at);
        if (n <= 0) break;
        for (int32_t i = 0; i < n; ++i) {
            const auto byte = static_cast<unsigned char>(piece.GetData()[i]);
            // Byte 1 with the value 0x20 has bit 2 set and gives CID 1 * 8 + 2 = 10.
            for (int32_t bit = 0; bit < 8; ++bit)
                if (byte & (0x80 >> bit)) cids->insert((at + i) * 8 + bit);
        }
        at += n;
    }
    return cids;
}

void GOType0FontResource::LoadCIDSet() const {
    if (cidSetLoaded) return;
    // Set before the read, so a font without a CIDSet is not searched again on each question. A
    // null cidSet then means that there is none.
    cidSetLoaded = true;
    TouchLoadedFont();
    const GAObject descriptor = GetFontDescriptor();
    if (!descriptor.IsOfType(kGADictType)) return;
    const GAObject stream = GADict(descriptor).Get(kCIDSet);
    if (!stream.IsOfType(kGAStreamType)) return;
    cidSet = ReadCIDSet(*GAStream(stream).GetInStream(true));
}

bool GOType0FontResource::HasCIDSet() const {
    LoadCIDSet();
    return cidSet != nullptr;
}

bool GOType0FontResource::IsCIDInCIDSet(int32_t cid) const {
    LoadCIDSet();
    return cidSet && cidSet->count(cid) != 0;
}

std::shared_ptr<const GOType0FontResource::CIDSet> GOType0FontResource::GetCIDSet() const {
    LoadCIDSet();
    return cidSet;
}

void GOType0FontResource::RemoveCIDSet() {
    CheckModifyPermission();
    const GAObject descriptor = GetFontDescriptor();
    if (descriptor.IsOfType(kGADictType)) GADict(descriptor).Remove(kCIDSet);
    cidSet.reset();
    // The absence is now known, so the flag is set to true and later questions need not look at
    // the descriptor.
    cidSetLoaded = true;
}

void GOType0FontResource::UpdateGlyphSet(GFFontSubset& subset) {
    CheckModifyPermission();
    GADict descriptor = GetFontDescriptorDict();
    const GFEncodingComposite& current = GetCompositeEncoding();
    CIDSet cids;
    GatherCIDsInSubset gather(subset, cids);
    // The subset knows glyphs by the numbers of its own font. If this font's encoding uses another
    // program, its CIDs could lead to different numbers, so a copy of the encoding is pointed at
    // the subset's font. Working on a copy leaves the cached encoding as it was.
    if (current.GetFont().GetImplementation() != subset.GetFont().GetImplementation()) {
        GFEncodingComposite copy(current);
        copy.SetFont(subset.GetFont());
        copy.ProcessCIDs(gather);
    } else {
        current.ProcessCIDs(gather);
    }
    const GBuffer bytes = MakeCIDSetBytes(cids);
    GMemoryInStream data(bytes);
    const GADoc doc = descriptor.GetDoc();
    descriptor.Put(kCIDSet, GOFontDictWriting::NewFlateStream(doc, GADict(doc, kGADirect), data));
    // The cached set describes the previous stream; clearing the flag makes the next question read
    // the one just written.
    cidSetLoaded = false;
    cidSet.reset();
}

// Rewriting.

void GOType0FontResource::SetTextEncoding(GEncoding* newEncoding, bool force) {
    auto* composite = dynamic_cast<GFEncodingComposite*>(newEncoding);
    // A null argument fails the cast as well and ends in this exception, whereas ReplaceEncoding
    // treats null as nothing to do.
    if (!composite) throw GOSimpleException(GExceptionCode::kGeneral);
    ReplaceEncoding(composite, force);
}

void GOType0FontResource::ReplaceEncoding(GFEncodingComposite* next, bool force) {
    if (!next) return;
    // Setting the encoding already in use does nothing unless forced. The comparison is by
    // identity, so an equal but separate encoding is still written.
    if (!force && encoding && next == encoding.Get()) return;
    CheckModifyPermission();
    // Holds a reference for the whole rewrite, so next lives on even if the caller has no handle
    // of its own; it becomes the cached encoding at the end.
    GRef<GFEncodingComposite> keep(next);
    GFFont font;
    // The new encoding gets this font's program before the arrays and the glyph map are made from
    // it. Without a program, a font or map left over from elsewhere is removed instead.
    if (GetFont(font)) {
        next->SetFont(font);
    } else {
        next->SetCIDToGIDMap(nullptr);
        next->ClearFont();
    }
    GADict fontDict = GetFontDict();
    GADict descendant = GetDescendantFont();
    const GFEncodingComposite& current = GetCompositeEncoding();
    const int32_t mode = next->GetCMap().GetWMode() != 0 ? 1 : 0;
    const bool hasW2 = descendant.Has(kW2);
    const bool collectionChanged = next->GetRegistry() != current.GetRegistry() ||
                                   next->GetOrdering() != current.GetOrdering() ||
                                   next->GetSupplement() != current.GetSupplement();
    const GADoc doc = fontDict.GetDoc();
    // Everything is made before anything is written.
    std::optional<GAArray> w, w2;
    double dw = kDefaultWidth, vy = kDefaultVerticalOriginY, w1y = kDefaultVerticalAdvance;
    // Another registry, ordering or supplement can change what a CID stands for, so W is made
    // anew. A font going vertical without a W2 needs one. In the remaining cases the existing
    // arrays still fit and are not touched.
    if (collectionChanged || (!hasW2 && mode == 1)) {
        const GOCompositeArrayCreator creator(*next, doc);
        auto made = [](const GAArray& array) {
            if (!array.IsValid()) throw GOException(GOExceptionCode::kFontWidthsTable);
            return array;
        };
        if (collectionChanged) {
            dw = creator.GetDefaultWidth();
            w = made(creator.GetW());
        }
        if (mode == 1) {
            w1y = creator.GetDefaultVerticalAdvance();
            vy = creator.GetDefaultVerticalOriginY();
            w2 = made(creator.GetW2());
            // W2 alone is being made here, but if the creator works with another default width
            // than the font has, W and DW are rewritten too, so that they match each other.
            if (!w && creator.GetDefaultWidth() != GetDefaultWidth()) {
                dw = creator.GetDefaultWidth();
                w = made(creator.GetW());
            }
        }
    }
    const GFCIDToGIDMap* map = nullptr;
    // An embedded CIDFontType2 finds its glyphs by number, so a change of CIDs needs a new map,
    // and failing to make one stops the rewrite before any entry has changed. For other fonts map
    // stays null and the old entry is removed below.
    if (GetDescendantKind() == kCIDFontType2 && IsEmbedded()) {
        next->CreateCIDToGIDMap(false);
        map = next->GetCIDToGIDMap();
        if (!map) throw GOException(GOExceptionCode::kCIDToGIDMapFailed);
    }
    // An embedded CMap stays embedded. An embedded font under Identity-H or Identity-V has only a
    // name, because those need no stream, but its next CMap might need one, so it is embedded as
    // well.
    bool embedCMap = IsEncodingEmbedded();
    if (!embedCMap && IsEmbedded()) embedCMap = IsIdentityName(CMapName(current.GetCMap()));

    // SetType0Encoding writes ToUnicode from the new map, or removes it when
    // the new encoding has none; the same map stays written.
    GOFontDictBuilder::SetType0Encoding(fontDict, *next, embedCMap);
    GOFontDictBuilder::SetCIDSystemInfo(descendant, *next);
    if (w) {
        if (w->GetCount() == 0)
            descendant.Remove(kW);
        else
            descendant.Put(kW, *w);
        // A missing DW reads as the default, so a default value is left out instead of written.
        // The same goes for DW2 below, provided both its numbers are defaults.
        if (GAlmostEqual(false, dw, kDefaultWidth))
            descendant.Remove(kDW);
        else
            descendant.Put(kDW, GOFontDictWriting::Number(doc, dw));
    }
    if (w2) {
        if (w2->GetCount() == 0)
            descendant.Remove(kW2);
        else
            descendant.Put(kW2, *w2);
        if (GAlmostEqual(false, vy, kDefaultVerticalOriginY) &&
            GAlmostEqual(false, w1y, kDefaultVerticalAdvance)) {
            descendant.Remove(kDW2);
        } else {
            GAArray dw2(doc, kGADirect);
            // The origin goes first and the advance second, the order in which the DW2 getters
            // read them.
            dw2.Append(GOFontDictWriting::Number(doc, vy));
            dw2.Append(GOFontDictWriting::Number(doc, w1y));
            descendant.Put(kDW2, dw2);
        }
    } else if (w) {
        // Reached when the collection changed and the new mode is horizontal. The old vertical
        // entries are keyed by CIDs of the previous collection, so they go.
        descendant.Remove(kW2);
        descendant.Remove(kDW2);
    }
    if (map)
        descendant.Put(kCIDToGIDMap, CIDToGIDMapValue(descendant.GetDoc(), *map));
    else
        descendant.Remove(kCIDToGIDMap);
    // From here on current may refer to a destroyed encoding and must not be used.
    encoding = keep;
    // The tables answer from the entries just written.
    DropMetrics();
    TouchLoadedFont();
}

void GOType0FontResource::SetCMapName(const GString& name) {
    const GFEncodingComposite& current = GetCompositeEncoding();
    const GBuffer wanted = name.ToBuffer(GEncoding::GetASCII());
    // Asking for the CMap already in use leaves the dictionaries alone. Otherwise a fresh encoding
    // is set up from the name and the present font, and ReplaceEncoding writes it.
    if (wanted == CMapName(current.GetCMap())) return;
    GRef<GFEncodingComposite> next(new GFEncodingComposite);
    SetUpCompositeEncodingForCMapName(*Manager(), GetFont(), IsEmbedded(), wanted, *next);
    ReplaceEncoding(next.Get(), false);
}

void GOType0FontResource::SetWritingMode(int32_t mode) {
    if (mode < 0 || mode > 1) throw GOException(GOExceptionCode::kUnknownWritingMode);
    const GFEncodingComposite& current = GetCompositeEncoding();
    auto modeOf = [](const GFEncodingComposite& e) {
        return !e.GetCMap().IsEmpty() && e.GetCMap().GetWMode() != 0 ? 1 : 0;
    };
    if (modeOf(current) != mode) {
        // The change is made on a copy, because ReplaceEncoding compares the new encoding with the
        // current one and returns early when given the same object.
        GRef<GFEncodingComposite> copy(new GFEncodingComposite(current));
        GOObjectFactory* factory = GOObjectFactory::GetInstance();
        GFCMapCID cmap;
        const GBuffer name = CMapName(current.GetCMap());
        const GBuffer from(mode == 1 ? "-H" : "-V");
        const int32_t n = name.GetLength();
        // Horizontal and vertical CMaps come in pairs that differ in the last two characters: for
        // mode 1, "GBK-EUC-H" is cut to "GBK-EUC" and becomes "GBK-EUC-V".
        if (factory && n >= 2 && name.Mid(n - 2, 2) == from) {
            GBuffer other = name.Mid(0, n - 2);
            other.Append(mode == 1 ? "-V" : "-H", 2);
            factory->GetCMapByName(GString(other, GEncoding::GetASCII(), false), cmap);
        }
        // Without a counterpart of that name, the Identity CMap of the wanted mode is used.
        if (cmap.IsEmpty() && factory)
            factory->GetCMapByName(GString(mode == 1 ? "Identity-V" : "Identity-H"), cmap);
        copy->SetCMap(cmap);
        ReplaceEncoding(copy.Get(), false);
    }
    // The mode is read back from the encoding now in place, since no CMap may have been found. An
    // empty CMap counts as horizontal, so a request for vertical then ends here.
    if (modeOf(GetCompositeEncoding()) != mode) throw GOException(GOExceptionCode::kWritingModeUnchanged);
}

void GOType0FontResource::SetFontName(const GString& name) {
    GBuffer old;
    // Read before the base class renames the font, for the comparison at the end. Both names are
    // taken without the subset tag, so a change of tag alone does not count.
    GetFontName(old, true);
    GOFontResource::SetFontName(name);
    const GBuffer bytes = GOFontDictBuilder::FontNameToBytes(name);
    const GAArray descendants(GetFontDict().Get(kDescendantFonts));
    // The name is repeated in each descendant's BaseFont and in its descriptor's FontName, and all
    // of them have to agree with the Type0 dictionary.
    for (int32_t i = 0; i < descendants.GetCount(); ++i) {
        GADict descendant = descendants.GetDict(i);
        descendant.Put(kBaseFont, GAName(descendant.GetDoc(), bytes, kGADirect));
        GADict descriptor = descendant.GetDict(kFontDescriptor);
        descriptor.Put(kFontName, GAName(descriptor.GetDoc(), bytes, kGADirect));
    }
    GBuffer now;
    GetFontName(now, true);
    // A font that is neither embedded nor a subset gets its program by name, so a new name can
    // mean another program and the loaded one is dropped. An embedded program does not depend on
    // the name.
    if (now != old && !IsEmbedded() && !IsSubset()) ReleaseFont();
}

// Embedding.

void GOType0FontResource::WriteCIDToGIDMap() {
    if (GetDescendantKind() != kCIDFontType2) return;
    GADict descendant = GetDescendantFont();
    // Called for its effect: it makes sure that encoding is not null before it is used directly.
    GetCompositeEncoding();
    encoding->CreateCIDToGIDMap(false);
    if (const GFCIDToGIDMap* map = encoding->GetCIDToGIDMap())
        descendant.Put(kCIDToGIDMap, CIDToGIDMapValue(descendant.GetDoc(), *map));
}

bool GOType0FontResource::EmbedEncodingCMap() {
    GADict fontDict = GetFontDict();
    const GAObject value = fontDict.Get(kEncoding);
    if (value.IsOfType(kGANameType)) {
        // Identity-H and Identity-V stay names, since they are predefined and need no data.
        // Another name is replaced by a stream of its CMap, and an Encoding that is already a
        // stream is left as it is.
        if (!IsIdentityName(GAName(value).GetBytes()))
            fontDict.Put(kEncoding, GOFontDictBuilder::MakeCMapStream(fontDict.GetDoc(),
                                                                      GetCompositeEncoding().GetCMap()));
        return true;
    }
    return value.IsOfType(kGAStreamType);
}

bool GOType0FontResource::EmbedFont() {
    CheckModifyPermission();
    WriteCIDToGIDMap();
    // The CMap is embedded only after the program has gone in: if the base class answers false,
    // Encoding stays unchanged.
    return GOFontResource::EmbedFont() && EmbedEncodingCMap();
}

bool GOType0FontResource::EmbedFontKeepingFormat() {
    CheckModifyPermission();
    WriteCIDToGIDMap();
    return GOFontResource::EmbedFontKeepingFormat() && EmbedEncodingCMap();
}

bool GOType0FontResource::EmbedSubset(GFFontSubset& subset, const GString& name, const GAObject& stream) {
    CheckModifyPermission();
    WriteCIDToGIDMap();
    return GOFontResource::EmbedSubset(subset, name, stream) && EmbedEncodingCMap();
}

bool GOType0FontResource::EmbedFontProgram(const GFFont& font) {
    CheckModifyPermission();
    // The old encoding belongs to the old program. It is released and rebuilt, then given the new
    // font, so that the CIDToGIDMap written next holds glyph numbers of the program being
    // embedded.
    ReleaseFont();
    GetCompositeEncoding();
    encoding->SetFont(font);
    WriteCIDToGIDMap();
    GOFontResource::EmbedFontProgram(font);
    return EmbedEncodingCMap();
}

bool GOType0FontResource::EmbedFontFileStream(const GAStream& stream) {
    CheckModifyPermission();
    WriteCIDToGIDMap();
    GOFontResource::EmbedFontFileStream(stream);
    return EmbedEncodingCMap();
}

bool GOType0FontResource::Unembed() {
    CheckModifyPermission();
    const bool unembedded = GOFontResource::Unembed();
    GADict descendant = GetDescendantFont();
    GADict fontDict = GetFontDict();
    // Text being walked whose codes only its ToUnicode map gives a meaning
    // keeps that meaning without the program: the font says its CIDs are
    // Adobe-Identity.
    GOContentObject* current = GOTraversalContext::GetCurrentObject();
    // The object being walked matters only if it is text or clip text, is shown in this very font
    // and has CIDs without a meaning.
    const GOTextBase* text = dynamic_cast<GOText*>(current);
    if (text == nullptr) text = dynamic_cast<GOClipText*>(current);
    if (text != nullptr && text->GetFont() == this && text->HasMeaninglessCIDs()) {
        // A clone takes the new collection, so other holders of the cached encoding do not see it
        // change.
        GRef<GFEncodingComposite> identity(
            static_cast<GFEncodingComposite*>(GetCompositeEncoding().Clone().Get()));
        identity->SetCIDSystemInfo(GBuffer("Adobe"), GBuffer("Identity"), 0);
        GOFontDictBuilder::SetType0Encoding(fontDict, *identity,
                                            fontDict.Get(kEncoding).IsOfType(kGAStreamType));
        GOFontDictBuilder::SetCIDSystemInfo(descendant, *identity);
        encoding = identity;
    }
    bool removedMap = false;
    // CIDToGIDMap holds glyph numbers of the embedded program and says nothing about a substitute,
    // so it goes together with the program.
    if (descendant.Has(kCIDToGIDMap)) {
        descendant.Remove(kCIDToGIDMap);
        removedMap = true;
    }
    if (fontDict.Get(kEncoding).IsOfType(kGAStreamType)) {
        const GFCMapCID& cmap = GetCompositeEncoding().GetCMap();
        GFCMapCID found;
        GOObjectFactory* factory = GOObjectFactory::GetInstance();
        const GBuffer name = CMapName(cmap);
        // An embedded CMap goes back to a plain name only if the CMap found under that name is
        // equal to it. A customized CMap that borrows a known name stays a stream, because the
        // name would change the meaning of the codes.
        if (factory && !cmap.IsEmpty() &&
            factory->GetCMapByName(GString(name, GEncoding::GetASCII(), false), found) &&
            found.GetImplementation()->Equals(*cmap.GetImplementation()))
            fontDict.Put(kEncoding, GOFontDictWriting::Name(fontDict.GetDoc(), name));
    }
    // Comes last because cmap above refers into the cached encoding.
    ReleaseFont();
    return unembedded || removedMap;
}
