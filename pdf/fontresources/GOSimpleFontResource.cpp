/*
 * Answers questions about the widths, glyphs and bounds of one-byte codes from two caches filled
 * on demand, the encoding and a table of 256 widths. GetEncoding fills the first through
 * ReadEncoding; LoadWidths fills the second from Widths, else from standard metrics, else from the
 * glyphs the encoding finds. The caches are mutable, so const queries may load them. SetEncoding
 * writes a new encoding and its widths to the dictionary and marks the table stale, and
 * ReleaseFont drops both caches.
 */
#include "pdf/fontresources/GOSimpleFontResource.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/core/GCharCode.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GHashMap.h"
#include "base/core/GPathBuffer.h"
#include "base/core/GSet.h"
#include "base/core/GString.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "fonts/encodings/GFSimpleEncodingSetUp.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFGlyph.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/fontresources/GOFontDictBuilder.h"
#include "pdf/fontresources/GOFontKeys.h"
#include "pdf/fontresources/GOStandardFontMetrics.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/resources/GOObjectFactory.h"

using namespace GOFontKeys;

namespace {

// The uint8_t parameter keeps the code in 0 to 255. Where char is signed, byte 0xE9 would
// otherwise widen to -23 instead of 233.
GCharCode ByteCode(uint8_t code) { return GCharCode(code); }

}  // namespace

GOSimpleFontResource::GOSimpleFontResource(const GADict& dict) : GOFontResource(dict) {}

// widthsLoaded travels with the table it vouches for, so a copy of a loaded font can answer
// GetWidth without reading the dictionary again.
GOSimpleFontResource::GOSimpleFontResource(const GOSimpleFontResource& source, GOCloneStrategy* strategy)
    : GOFontResource(source, strategy),
      widthsLoaded(source.widthsLoaded),
      firstCode(source.firstCode),
      lastCode(source.lastCode),
      widthTable(source.widthTable),
      encoding(source.encoding) {}

GOSimpleFontResource::~GOSimpleFontResource() = default;

bool GOSimpleFontResource::HoldsLoadedData() const {
    return GOFontResource::HoldsLoadedData() || widthsLoaded || encoding;
}

const GOObjectKindSet& GOSimpleFontResource::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOFontResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kSimpleFontResource);
    return kinds;
}

GAObject GOSimpleFontResource::GetFontDescriptor() const { return GetFontDict().Get(kFontDescriptor); }

GADict GOSimpleFontResource::GetFontDescriptorDict() {
    GADict font = GetFontDict();
    // Fetched first because a descriptor that has to be made is filled from this encoding.
    const GRef<GFEncodingSimple> simple = GetEncoding();
    return GOFontDictBuilder::EnsureFontDescriptor(font, *simple);
}

GRef<GFEncoding> GOSimpleFontResource::DoGetTextEncoding() const {
    // The temporary reference lives until the new one has been taken, so the encoding stays alive
    // during the change of type.
    return GRef<GFEncoding>(GetEncoding().Get());
}

void GOSimpleFontResource::SetTextEncoding(GEncoding* value, bool force) {
    static const GBuffer kSimpleName("GFEncodingSimple");
    // The static_cast below checks nothing itself, so the name has to prove the type, and null
    // must be ruled out before the name is asked for.
    if (value == nullptr || value->GetName() != kSimpleName)
        throw GOSimpleException(GExceptionCode::kGeneral);
    SetEncoding(static_cast<GFEncodingSimple*>(value), force);
}

GRef<GFEncodingSimple> GOSimpleFontResource::GetEncoding() const {
    if (encoding) return encoding;
    // Stored before it is filled: a call that comes back here during the set-up gets this object
    // instead of starting a second one.
    encoding = GMakeRef<GFEncodingSimple>();
    // A reference of its own, so the result survives even if the member is cleared before the
    // return.
    const GRef<GFEncodingSimple> made = encoding;
    GFFont font;
    // The program goes in before ReadEncoding, which asks the target for it to choose between its
    // two ways of setting up.
    if (GetFont(font)) made->SetFont(font);
    ReadEncoding(*made);
    TouchLoadedFont();
    return made;
}

// Collects the base encoding name, the Differences and the ToUnicode map, then hands them on with
// the flags. A target that already has a program is set up from that program; one without, such as
// the temporary encoding in LoadWidths, is set up from the font's name.
void GOSimpleFontResource::ReadEncoding(GFEncodingSimple& target) const {
    const GADict font = GetFontDict();
    GFFont program;
    const bool hasProgram = target.CopyFont(program);
    GBuffer baseName;
    GHashMap<int32_t, GBuffer> differences;
    const GAObject value = font.Get(kEncoding);
    // Encoding may be a plain name, which is the base encoding without differences, or a
    // dictionary holding both. With any other type both stay empty.
    if (IsOfType(value, kGANameType)) {
        baseName = GAName(value).GetBytes();
    } else if (IsOfType(value, kGADictType)) {
        const GADict dict(value);
        const GAObject base = dict.Get(kBaseEncoding);
        if (IsOfType(base, kGANameType)) baseName = GAName(base).GetBytes();
        const GAObject list = dict.Get(kDifferences);
        if (IsOfType(list, kGAArrayType)) {
            const GAArray array(list);
            // The code the next name gets. In [65 /A /B 300 /C] A goes to 65, B to 66 and C to 44,
            // the low byte of 300. With no number in front, the first name gets 255 and the second
            // 0.
            int64_t code = -1;
            // A number no code can be (beyond 32 bits, not finite) places
            // the names after it nowhere.
            bool placed = true;
            for (int32_t i = 0; i < array.GetCount(); ++i) {
                const GAObject item = array.Get(i);
                if (IsOfType(item, kGANumberType)) {
                    const double number = GANumber(item).GetValue();
                    // Tested before the cast, since converting a double that int64_t cannot hold
                    // is undefined. A fraction is cut off, so 65.9 places at 65.
                    placed = std::isfinite(number) && std::fabs(number) < 2147483648.0;
                    code = placed ? static_cast<int64_t>(number) : 0;
                    continue;
                }
                // Codes count in one byte: a name before any number goes to 255.
                const GBuffer name = GAName(item).GetBytes();
                if (placed) differences.Set(static_cast<int32_t>(code & 0xff), name);
                ++code;
            }
        }
    }
    GFCMapUnicode toUnicode;
    const GAObject unicode = font.Get(kToUnicode);
    if (IsOfType(unicode, kGAStreamType)) {
        // A ToUnicode stream that fails to load counts as an absent one, so the failure does not
        // cost the font its encoding.
        try {
            if (GOObjectFactory* factory = GOObjectFactory::GetInstance()) {
                const GFParsedStream parsed =
                    factory->GetFontStream(GOObjectFactory::FontStreamKind::kCMap, GAStream(unicode));
                toUnicode = GFCMapUnicode(parsed);
            }
        } catch (const GException&) {
            toUnicode = GFCMapUnicode();
        }
    }
    const bool symbolic = HasFlags(kFlagSymbolic);
    const bool nonsymbolic = HasFlags(kFlagNonsymbolic);
    const bool embedded = IsEmbedded();
    if (hasProgram) {
        SetUpSimpleEncoding(program, symbolic, nonsymbolic, embedded, baseName, differences, toUnicode,
                            target);
    } else {
        GBuffer name;
        GetFontName(name, true);
        SetUpSimpleEncodingByName(name, GetFontType() == kTrueType, symbolic, nonsymbolic, embedded, baseName,
                                  differences, toUnicode, target);
    }
}

// Works out all 256 widths in one go. Codes outside FirstChar to LastChar get the missing width;
// if FirstChar is greater than LastChar, that is every code.
void GOSimpleFontResource::LoadWidths() const {
    if (widthsLoaded) return;
    const GADict font = GetFontDict();
    const GAObject first = font.Get(kFirstChar);
    const GAObject last = font.Get(kLastChar);
    // Codes are one byte: 300 reads as 44.
    const uint8_t from = IsOfType(first, kGANumberType)
                             ? static_cast<uint8_t>(static_cast<int64_t>(GANumber(first).GetValue()))
                             : 0;
    const uint8_t to = IsOfType(last, kGANumberType)
                           ? static_cast<uint8_t>(static_cast<int64_t>(GANumber(last).GetValue()))
                           : 255;
    const double missing = GetMissingWidth();
    GArray<double> table;
    // One entry for each value of a uint8_t, which is why GetWidth can index without a range
    // check.
    table.SetSize(256);
    const bool hasWidths = font.Has(kWidths);
    GAArray widths;
    int32_t count = 0;
    if (hasWidths) {
        widths = GAArray(font.Get(kWidths));
        count = widths.GetCount();
    }
    // Widths in the dictionary take precedence: with them the standard metrics are not even looked
    // up.
    const int32_t standard = hasWidths ? -1 : StandardMetricsIndex();
    // The codes' glyph names as the font dictionary gives them, without the
    // program; null where they come from the font's own encoding.
    const bool metrics = standard >= 0 && GetFontType() != kTrueType;
    GRef<GFEncodingSimple> names;
    if (metrics) {
        // Built without a program on purpose, so that ReadEncoding takes its path by name. The
        // cached encoding is left alone.
        names = GMakeRef<GFEncodingSimple>();
        ReadEncoding(*names);
        if (names->GetBaseEncodingName() == GBuffer("BuiltInEncoding")) names = nullptr;
    }
    for (int32_t code = 0; code < 256; ++code) {
        double width = missing;
        if (code >= from && code <= to) {
            if (hasWidths) {
                const int32_t i = code - from;
                // Widths may be shorter than the range. With FirstChar 32 and three entries, code
                // 34 reads index 2, while code 35 would need index 3 and keeps the missing width.
                if (i < count) {
                    width = GANumber(widths.Get(i)).GetValue();
                    if (width < 0) width = missing;
                }
            } else if (!metrics || !StandardWidth(names.Get(), standard, static_cast<uint8_t>(code), width)) {
                // Reached without Widths when the metrics do not apply or have no answer. GetGlyph
                // goes through the cached encoding, which is made now if it does not exist yet.
                GFGlyph glyph;
                bool found = false;
                // Caught for each code, so one glyph that fails to load costs only its own width
                // and not the whole table.
                try {
                    found = GetGlyph(static_cast<uint8_t>(code), glyph);
                } catch (const GException&) {
                    found = false;
                }
                if (found && glyph.GetWidth() >= 0) width = glyph.GetWidth();
            }
        }
        table[code] = width;
    }
    // The members change only once the table is complete. An exception before this point leaves
    // widthsLoaded false, and the next query starts over.
    widthTable = std::move(table);
    firstCode = from;
    lastCode = to;
    widthsLoaded = true;
    TouchLoadedFont();
}

// Returning true means the question is settled, possibly with the missing width, and the caller
// opens no glyph. False sends the caller on to the glyph itself.
bool GOSimpleFontResource::StandardWidth(const GFEncodingSimple* names, int32_t standard, uint8_t code,
                                         double& width) const {
    // The metrics are those of the installed substitutes: asking them first
    // spares the lookup and opening of a font program. A code without a
    // glyph name reaches no glyph in either.
    if (!names) {
        // The font's own encoding: the metrics hold Symbol's and
        // ZapfDingbats', the program any other.
        if (!GOStandardFontMetrics::GetFont(standard).codeWidths) return false;
        if (!GOStandardFontMetrics::GetWidthOfCode(standard, code, width)) width = GetMissingWidth();
        return true;
    }
    GBuffer name;
    if (!names->ByteToGlyphName(code, name) || name.GetLength() == 0) {
        if (!GOStandardFontMetrics::GetWidthOfCode(standard, code, width)) width = GetMissingWidth();
        return true;
    }
    // The glyph name is asked first, because the encoding may have moved the glyph away from the
    // code it has in the standard font.
    return GOStandardFontMetrics::GetWidth(standard, name, width) ||
           GOStandardFontMetrics::GetWidthOfCode(standard, code, width);
}

int32_t GOSimpleFontResource::StandardMetricsIndex() const {
    // An embedded program brings its own widths, so the standard metrics must not replace them.
    if (GetFontType() == kType3 || IsEmbedded()) return -1;
    GString name;
    try {
        GetFontName(name, true);
    } catch (const GException&) {
        // A name that cannot be read is treated as one that matches no standard font.
        return -1;
    }
    return GetStandardFontIndex(name);
}

double GOSimpleFontResource::GetMissingWidth() const {
    const GAObject descriptor = GetFontDescriptor();
    if (!IsOfType(descriptor, kGADictType)) return 0;
    const GAObject value = GADict(descriptor).Get(kMissingWidth);
    return IsOfType(value, kGANumberType) ? GANumber(value).GetValue() : 0;
}

double GOSimpleFontResource::GetWidth(uint8_t code) const {
    LoadWidths();
    return widthTable[code];
}

uint8_t GOSimpleFontResource::GetFirstChar() const {
    LoadWidths();
    return firstCode;
}

uint8_t GOSimpleFontResource::GetLastChar() const {
    LoadWidths();
    return lastCode;
}

double GOSimpleFontResource::GetWidthForGlyphName(const GBuffer& glyphName) const {
    uint8_t code = 0;
    if (!GetEncoding()->GlyphNameToByte(glyphName, code)) return GetMissingWidth();
    return GetWidth(code);
}

// True does not promise that a glyph was loaded: once the name has a code, GetGlyphBounds may
// still fall back to the font's box.
bool GOSimpleFontResource::GetGlyphBoundsForGlyphName(const GBuffer& glyphName, GRect& box) const {
    uint8_t code = 0;
    if (!GetEncoding()->GlyphNameToByte(glyphName, code)) return GetFontBBox(box);
    GetGlyphBounds(code, box);
    return true;
}

// box is input as well as output. When neither a glyph nor a font box is found, its vertical range
// stays as the caller passed it, so the caller should fill it first, as GetGlyphMetrics does.
void GOSimpleFontResource::GetGlyphBounds(uint8_t code, GRect& box) const {
    GFGlyph glyph;
    bool found = false;
    try {
        found = GetGlyph(code, glyph);
    } catch (const GException&) {
        found = false;
    }
    if (found) {
        box = glyph.GetBounds();
        return;
    }
    if (!GetFontBBox(box)) {
        const int32_t standard = StandardMetricsIndex();
        if (standard >= 0) GOStandardFontMetrics::GetFontBBox(standard, box);
    }
    const double width = GetWidth(code);
    // Keeps x0 at or below x1 for a negative width too: 500 gives 0 to 500, and -200 gives -200 to
    // 0.
    box.x0 = std::min(0.0, width);
    box.x1 = std::max(0.0, width);
}

bool GOSimpleFontResource::GetGlyphForGlyphName(const GBuffer& glyphName, GFGlyph& glyph) const {
    return GetEncoding()->GetGlyphByName(glyphName, glyph);
}

// Exceptions from loading the glyph pass through. LoadWidths, GetGlyphBounds and GetGlyphOutline
// catch them and carry on as if there were no glyph.
bool GOSimpleFontResource::GetGlyph(uint8_t code, GFGlyph& glyph) const {
    return GetEncoding()->GetGlyphForByte(code, glyph);
}

int32_t GOSimpleFontResource::GetCodeState(const GCharCode& code) const {
    return GetEncoding()->GetCodeStatus(code);
}

int32_t GOSimpleFontResource::GetCodeState(int32_t code) const {
    // Wrapping the byte in a GCharCode selects the other overload; a plain integer would call this
    // one again. Only the low byte counts, so 300 asks about 44.
    return GetCodeState(ByteCode(static_cast<uint8_t>(code & 0xff)));
}

bool GOSimpleFontResource::HasMissingCodes(const GBuffer& text) const {
    const GRef<GFEncodingSimple> simple = GetEncoding();
    // Comes before the loop, so a font without a program answers true even for empty text.
    if (!simple->HasFont()) return true;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        if (simple->GetCodeStatus(ByteCode(static_cast<uint8_t>(text.GetData()[i]))) != kGlyphFound)
            return true;
    }
    return false;
}

void GOSimpleFontResource::GetWidths(const GCharCode& code, double (&widths)[2]) const {
    widths[0] = GetWidth(static_cast<uint8_t>(code.ToUInt32() & 0xff));
    widths[1] = 0;
}

void GOSimpleFontResource::GetWidthAndBounds(uint8_t code, double& width, GRect& box) const {
    width = GetWidth(code);
    GetGlyphBounds(code, box);
}

void GOSimpleFontResource::GetGlyphMetrics(int32_t code, double& width, GRect& box) const {
    // Without a box of its own a glyph spans the descriptor's Descent to
    // Ascent, else 0 to 1000.
    box = GRect{0, 0, 0, 1000};
    const GAObject descriptor = GetFontDescriptor();
    if (IsOfType(descriptor, kGADictType)) {
        const GADict dict(descriptor);
        const GAObject descent = dict.Get(kDescent);
        const GAObject ascent = dict.Get(kAscent);
        if (IsOfType(descent, kGANumberType)) box.y0 = GANumber(descent).GetValue();
        if (IsOfType(ascent, kGANumberType)) box.y1 = GANumber(ascent).GetValue();
    }
    // The horizontal range is replaced in every case, the vertical one only where a glyph or a
    // font box supplies it.
    GetWidthAndBounds(static_cast<uint8_t>(code & 0xff), width, box);
}

bool GOSimpleFontResource::GetGlyphOutline(int32_t code, GPathBuffer& outline) const {
    GFGlyph glyph;
    try {
        if (!GetGlyph(static_cast<uint8_t>(code & 0xff), glyph)) return false;
    } catch (const GException&) {
        return false;
    }
    // Assigned only on success; on either false return outline keeps its old content.
    outline = glyph.GetOutline();
    return true;
}

bool GOSimpleFontResource::IsFullyEncoded() const {
    GFFont font;
    if (!GetFont(font)) return true;
    const int32_t count = font.GetGlyphCount();
    // 256 codes cannot reach more than 256 glyphs, so a larger program is answered without making
    // the encoding.
    if (count > 256) return false;
    std::vector<bool> reached(static_cast<size_t>(count), false);
    int32_t left = count;
    const GRef<GFEncodingSimple> simple = GetEncoding();
    for (int32_t code = 0; code < 256; ++code) {
        int32_t gid = -1;
        if (!simple->CodeToGID(ByteCode(static_cast<uint8_t>(code)), gid)) continue;
        // Each glyph is counted off once. If codes 65 and 97 both lead to glyph 1, left drops by
        // one, not two. The range test also guards the index into reached.
        if (gid >= 0 && gid < count && !reached[static_cast<size_t>(gid)]) {
            reached[static_cast<size_t>(gid)] = true;
            --left;
        }
    }
    return left == 0;
}

void GOSimpleFontResource::GetGlyphNames(const GBuffer& codes, GArray<GBuffer>& names) const {
    names = GArray<GBuffer>();
    const GRef<GFEncodingSimple> simple = GetEncoding();
    for (int32_t i = 0; i < codes.GetLength(); ++i) {
        GBuffer name;
        // Bytes without a glyph name are skipped and repeats are dropped, so positions in names do
        // not match positions in codes.
        if (!simple->ByteToGlyphName(static_cast<uint8_t>(codes.GetData()[i]), name)) continue;
        names.AddUnique(name);
    }
}

void GOSimpleFontResource::SetEncoding(GFEncodingSimple* value, bool force) {
    if (value == nullptr) return;
    // Setting the current encoding again is a no-op unless forced; force rewrites the dictionary
    // from it, for instance after it was changed in place.
    if (!force && encoding && value == encoding.Get()) return;
    CheckModifyPermission();
    // Keeps value alive until the member takes it over, even if the cached encoding was its only
    // other owner.
    const GRef<GFEncodingSimple> held(value);
    GFFont font;
    // value may still carry the program of another font. It has to be tied to this one, or to
    // none, before widths are made from it.
    if (GetFont(font))
        value->SetFont(font);
    else
        value->ClearFont();
    GADict dict = GetFontDict();
    const GADoc doc = dict.GetDoc();
    int32_t first = -1;
    int32_t last = -1;
    // Made before the first change to the dictionary, so the exception below leaves its entries as
    // they were.
    const GAArray widths = GOFontDictBuilder::MakeWidthsArray(*value, first, last, doc, GetMissingWidth());
    if (first < 0 || last < first || !widths.IsValid()) throw GOException(GOExceptionCode::kFontWidthsTable);
    // Encoding, with ToUnicode written from the encoding's map or removed.
    GOFontDictBuilder::SetSimpleEncoding(dict, *value);
    dict.Put(kFirstChar, GANumber(doc, kGADirect, first));
    dict.Put(kLastChar, GANumber(doc, kGADirect, last));
    dict.Put(kWidths, widths);
    encoding = held;
    // The old table no longer fits; the next query reads the Widths just written.
    widthsLoaded = false;
}

void GOSimpleFontResource::ReleaseFont() {
    // The flag has to fall together with the table, or GetWidth would index an empty array.
    // Encodings already handed out live on through their own references.
    widthsLoaded = false;
    firstCode = 0;
    lastCode = 255;
    widthTable = GArray<double>();
    encoding = nullptr;
    GOFontResource::ReleaseFont();
}

void GOSimpleFontResource::SetFontName(const GString& name) {
    GOFontResource::SetFontName(name);
    const GAObject value = GetFontDescriptor();
    if (!IsOfType(value, kGADictType)) throw GAExWrongObjectType();
    GADict descriptor(value);
    descriptor.Put(kFontName,
                   GAName(descriptor.GetDoc(), GOFontDictBuilder::FontNameToBytes(name), kGADirect));
    // The cached encoding and widths may depend on the old name, so they are dropped and made
    // again on the next query.
    ReleaseFont();
}
