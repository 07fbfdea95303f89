/*
 * Answers questions about one PDF font dictionary and embeds, replaces or removes its font
 * program. GetMetrics reads widths, matrix and vertical bounds from the dictionary alone, while
 * LoadFont gets a program from the embedded stream or, when there is none, from an installed font.
 * Both run on first use and keep their results, as do the M height and the font source. The
 * embedding methods check the permission first, then edit the descriptor, then call ReleaseFont so
 * that later answers come from the changed dictionary. The base versions of the descriptor,
 * encoding and font-file lookups find nothing, and the callers cope with that.
 */
#include "pdf/fontresources/GOFontResource.h"

#include <cmath>
#include <limits>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GName.h"
#include "base/core/GPathBuffer.h"
#include "base/core/GString.h"
#include "base/io/GLocalizedString.h"
#include "fonts/encodings/GFEncoding.h"
#include "fonts/encodings/GFFontSubset.h"
#include "fonts/encodings/GFParsedStream.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFGlyph.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/fontresources/GOFontDictBuilder.h"
#include "pdf/fontresources/GOFontKeys.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectKey.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOObjectFactory.h"

using namespace GOFontKeys;

namespace {

// The number of a dictionary entry; fallback when it is no number.
double NumberOr(const GADict& dict, const GName& key, double fallback) {
    const GAObject value = dict.Get(key);
    return IsOfType(value, kGANumberType) ? GANumber(value).GetValue() : fallback;
}

// An array of count numbers into out; false when it is none.
bool Numbers(const GAObject& value, double* out, int32_t count) {
    if (!IsOfType(value, kGAArrayType)) return false;
    const GAArray array(value);
    // A longer array passes and only its first count items are read. Items before a wrong one are
    // already in out when false comes back, so out may be used only after true.
    if (array.GetCount() < count) return false;
    for (int32_t i = 0; i < count; ++i) {
        const GAObject item = array.Get(i);
        if (!IsOfType(item, kGANumberType)) return false;
        out[i] = GANumber(item).GetValue();
    }
    return true;
}

// The descriptor of exactly this dictionary, or an invalid GADict, which callers must test with
// IsValid. For a Type0 font the descendant has to be passed, as the descriptor hangs there.
GADict DescriptorOf(const GADict& font) {
    const GAObject value = font.Get(kFontDescriptor);
    return IsOfType(value, kGADictType) ? GADict(value) : GADict();
}

// The width of code from Widths; false when Widths has none for it.
bool WidthOf(const GADict& font, int32_t code, double& width) {
    const GAObject widths = font.Get(kWidths);
    if (!IsOfType(widths, kGAArrayType)) return false;
    const GAArray array(widths);
    const double first = NumberOr(font, kFirstChar, 0);
    // With FirstChar 32, code 65 takes item 33 of Widths; code 31 gives -1 and has no width. The
    // index stays a double until its range is checked, so a huge FirstChar cannot overflow an
    // integer, and the negated test also turns a NaN away.
    const double index = code - first;
    if (!(index >= 0 && index < array.GetCount())) return false;
    const GAObject item = array.Get(static_cast<int32_t>(index));
    if (!IsOfType(item, kGANumberType)) return false;
    width = GANumber(item).GetValue();
    return true;
}

bool SubtypeIs(const GADict& font, const GBuffer& value) {
    const GAObject subtype = font.Get(kSubtype);
    return IsOfType(subtype, kGANameType) && GAName(subtype).GetBytes() == value;
}

// The value of a one- to four-byte code, big-endian.
uint32_t CodeValue(const GCharCode& code) { return code.ToUInt32(); }

// The box's height, +infinity for an unbounded box.
double HeightOf(const GRect& box) {
    // One infinite side is enough, even a horizontal one. Testing first also avoids infinity minus
    // infinity, which would give NaN.
    if (std::isinf(box.x0) || std::isinf(box.y0) || std::isinf(box.x1) || std::isinf(box.y1))
        return std::numeric_limits<double>::infinity();
    return box.y1 - box.y0;
}

// GetSpaceWidth takes a width no larger than this, in either direction, as zero.
constexpr double kTolerance = 1.6e-05;

}  // namespace

// The program shared by a resource and its clones.
struct GOFontResource::Holder {
    // A null holder means that no load was tried; a holder with an empty font means that one was
    // tried and gave nothing.
    GFFont font;
};

// What GetMetrics reads from the dictionary, with the values that stand when entries are missing.
// A subtype other than Type3, Type0 or TrueType counts as Type1. The default matrix scales by a
// thousandth, so a width of 500 becomes 0.5. The known flags tell a code with a width of 0 from a
// code without any width, for which widths holds nothing of use.
struct GOFontResource::Metrics {
    int32_t kind = kType1;
    GMatrix fontMatrix{0.001, 0, 0, 0.001, 0, 0};
    double widths[256] = {};
    bool known[256] = {};
    double missingWidth = 0;
    double y0 = 0;
    double y1 = 1000;
};

GOFontResource::GOFontResource(const GADict& dict) : GOResource(dict) {}

// Starts with the source's cached answers and shares its holder, so a program already loaded is
// not loaded again.
GOFontResource::GOFontResource(const GOFontResource& source, GOCloneStrategy* strategy)
    : GOResource(source.GetObject()),
      holder(source.holder),
      fontSource(source.fontSource),
      installedState(source.installedState),
      marked(source.marked),
      mHeight(source.mHeight),
      metrics(source.metrics) {
    GAObject dict = GetObject();
    if (MapObject(dict, strategy, false)) {
        // The base version is called on purpose: this class's SetObject would call ReleaseFont and
        // drop the shared program. Only the metrics go, as they were read from the source's
        // dictionary.
        GOResource::SetObject(dict);
        metrics.reset();
        cloneOwnsObject = true;
    }
}

GOFontResource::~GOFontResource() = default;

void GOFontResource::FinishClone(const GOFontResource& source) {
    if (cloneOwnsObject) EnterCopy(this, true);
    if (HoldsLoadedData()) TouchLoadedFont();
    // A clone over a copied font-file stream takes the source's program
    // instead of parsing the copy.
    try {
        GAStream mine;
        GAStream theirs;
        if (!GetFontFileStream(mine) || !source.GetFontFileStream(theirs)) return;
        // Equal keys mean that both dictionaries use the same stream object, so there is no copy
        // to register.
        if (GAObjectKey(mine) == GAObjectKey(theirs)) return;
        GFFont font;
        // This can load the source's program on the spot; an empty one leaves nothing to hand on.
        if (!source.GetFont(font)) return;
        if (GOObjectFactory* factory = GOObjectFactory::GetInstance()) factory->CacheFontStream(mine, font);
    } catch (const GException&) {
        // The clone parses its own stream when it is asked.
    }
}

// True once a load was tried, the installed copy was settled or an M height was measured; after
// ReleaseFont all three tests fail. The cached metrics and font source do not count.
bool GOFontResource::HoldsLoadedData() const { return holder || installedState != 1 || mHeight > 0; }

const GOObjectKindSet& GOFontResource::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kFontResource);
    return kinds;
}

GOObject* GOFontResource::Clone(GOCloneStrategy* strategy) {
    auto* copy = new GOFontResource(*this, strategy);
    copy->FinishClone(*this);
    return copy;
}

void GOFontResource::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

void GOFontResource::SetObject(const GAObject& value) {
    GOResource::SetObject(GADict(value));
    // The cached answers describe the former dictionary.
    ReleaseFont();
}

int32_t GOFontResource::GetFontType() const { return GetMetrics().kind; }

bool GOFontResource::GetFontName(GBuffer& name, bool strip) const {
    return GOFontDictBuilder::GetFontDictName(GetFontDict(), name, strip);
}

bool GOFontResource::GetFontName(GString& name, bool strip) const {
    GBuffer bytes;
    // The result tells whether a subset tag was taken off, and Unembed decides by it whether to
    // rename the font.
    const bool stripped = GetFontName(bytes, strip);
    GOFontDictBuilder::FontNameToText(bytes, name);
    return stripped;
}

void GOFontResource::GetStrippedFontName(GString& name) const { GetFontName(name, true); }

void GOFontResource::GetFontMatrix(GMatrix& matrix) const { matrix = GetMetrics().fontMatrix; }

bool GOFontResource::GetFontBBox(GRect& box) const {
    const GAObject descriptor = GetFontDescriptor();
    if (!IsOfType(descriptor, kGADictType)) return false;
    const GAObject value = GADict(descriptor).Get(kFontBBox);
    if (!IsOfType(value, kGAArrayType)) return false;
    const GAArray array(value);
    // Here the array must have exactly four items, while GetMetrics accepts a longer one. On false
    // the box is left as the caller set it.
    if (array.GetCount() != 4) return false;
    box.x0 = GANumber(array.Get(0)).GetValue();
    box.y0 = GANumber(array.Get(1)).GetValue();
    box.x1 = GANumber(array.Get(2)).GetValue();
    box.y1 = GANumber(array.Get(3)).GetValue();
    return true;
}

// Every bit of mask must be set: flags 4 with mask 6 gives 4, not 6, so the answer is false. A
// mask of 0 is true for any font.
bool GOFontResource::HasFlags(int32_t mask) const { return (GetFontFlags() & mask) == mask; }

int32_t GOFontResource::GetFontFlags() const {
    // Stands when the descriptor has no numeric Flags, and when there is no descriptor and the
    // name gives no hint.
    int32_t flags = kFlagNonsymbolic;
    const GAObject descriptor = GetFontDescriptor();
    if (IsOfType(descriptor, kGADictType)) {
        const GAObject value = GADict(descriptor).Get(kFlags);
        if (IsOfType(value, kGANumberType)) flags = static_cast<int32_t>(GANumber(value).GetValue());
    } else {
        // Without a descriptor the name decides. Only ASCII letters are lowered, so the result
        // does not depend on the locale, and a match anywhere in the name is enough.
        GString name;
        GetFontName(name, true);
        GBuffer bytes;
        name.ConvertTo(bytes, GEncoding::GetUTF8());
        std::string lower(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (lower.find("symbol") != std::string::npos || lower.find("zapfdingbats") != std::string::npos)
            flags = kFlagSymbolic;
    }
    const bool symbolic = (flags & kFlagSymbolic) != 0;
    const bool nonsymbolic = (flags & kFlagNonsymbolic) != 0;
    // Callers get exactly one of the two bits. When both or neither are set, both are cleared and
    // the embedding state decides: symbolic for a font with an embedded program, nonsymbolic for
    // one without. The other flag bits are kept.
    if (symbolic == nonsymbolic) {
        flags &= ~(kFlagSymbolic | kFlagNonsymbolic);
        flags |= GetEmbeddingState() != kNotEmbedded ? kFlagSymbolic : kFlagNonsymbolic;
    }
    return flags;
}

void GOFontResource::SetFontFlags(int32_t flags) {
    CheckModifyPermission();
    GADict descriptor = GetFontDescriptorDict();
    // The value is stored as given, but GetFontFlags may read it back changed: 0 comes back with
    // one of the symbolic bits added. No cache holds the flags, so nothing has to be released.
    descriptor.Put(kFlags, GANumber(descriptor.GetDoc(), kGADirect, flags));
}

// An invalid object, which IsOfType rejects: GetFontFlags then goes by the name, GetFontBBox
// answers false and GetFontDescriptorDict throws.
GAObject GOFontResource::GetFontDescriptor() const { return GAObject(); }

GADict GOFontResource::GetFontDescriptorDict() {
    const GAObject descriptor = GetFontDescriptor();
    if (!IsOfType(descriptor, kGADictType)) throw GAExWrongObjectType();
    return GADict(descriptor);
}

// A null encoding makes GetMHeight and GetSpaceWidth skip the steps that need a character code.
GRef<GFEncoding> GOFontResource::DoGetTextEncoding() const { return nullptr; }

GRef<GFEncoding> GOFontResource::GetTextEncoding() const { return DoGetTextEncoding(); }

void GOFontResource::SetTextEncoding(GEncoding*, bool) { throw GOSimpleException(GExceptionCode::kGeneral); }

bool GOFontResource::IsFullyEncoded() const { return true; }

int32_t GOFontResource::GetCodeState(const GCharCode& code) const {
    const uint32_t value = CodeValue(code);
    // The range test must come first, as known has 256 entries. A two-byte code of value 321 has
    // no glyph here, while one of value 65 is looked up like the single byte 65.
    return value < 256 && GetMetrics().known[value] ? kGlyphFound : kNoGlyph;
}

bool GOFontResource::HasMissingCodes(const GBuffer& text) const {
    const Metrics& read = GetMetrics();
    // The cast matters where char is signed: byte 0xE9 has to index entry 233, not a negative one.
    // Empty text has no missing codes.
    for (int32_t i = 0; i < text.GetLength(); ++i)
        if (!read.known[static_cast<unsigned char>(text.GetData()[i])]) return true;
    return false;
}

void GOFontResource::GetWidths(const GCharCode& code, double (&widths)[2]) const {
    const Metrics& read = GetMetrics();
    const uint32_t value = CodeValue(code);
    // A code without an entry in Widths gets the descriptor's MissingWidth, or 0 without one.
    widths[0] = value < 256 && read.known[value] ? read.widths[value] : read.missingWidth;
    widths[1] = 0;
}

void GOFontResource::GetGlyphMetrics(int32_t code, double& width, GRect& box) const {
    double widths[2] = {0, 0};
    // Only the low byte counts: 321 (0x141) is measured as 65 (0x41).
    GetWidths(GCharCode(static_cast<uint8_t>(code & 0xff)), widths);
    width = widths[0];
    const Metrics& read = GetMetrics();
    // A box from the origin to the advance width with the font's common vertical bounds, not the
    // outline's own box; glyphs of equal width get equal boxes.
    box = GRect{0, read.y0, width, read.y1};
}

bool GOFontResource::GetGlyphOutline(int32_t, GPathBuffer&) const { return false; }

// Throws when there is no program, where the overload with an out parameter answers false.
// LoadFont leaves a holder in every case, so it can be read without a null test. The reference
// points into the holder and must not be kept across ReleaseFont.
const GFFont& GOFontResource::GetFont() const {
    LoadFont();
    if (holder->font.IsEmpty()) throw GOSimpleException(GOExceptionCode::kMissingFontMetrics);
    return holder->font;
}

bool GOFontResource::GetFont(GFFont& font) const {
    LoadFont();
    if (holder->font.IsEmpty()) return false;
    font = holder->font;
    return true;
}

bool GOFontResource::HasFont() const {
    LoadFont();
    return !holder->font.IsEmpty();
}

double GOFontResource::GetUnderlinePosition() const {
    GFFont font;
    if (!GetFont(font)) return 0;
    return font.GetUnderlinePosition();
}

void GOFontResource::LoadFont() const {
    if (holder) return;
    // Set before the work starts, so a failed load is remembered as an empty font and not repeated
    // until ReleaseFont, and a nested call returns at once. An embedded stream that gives no
    // program is final too: an installed font is looked for only when there is no stream.
    holder = std::make_shared<Holder>();
    try {
        GAStream stream;
        if (GetFontFileStream(stream)) {
            // The name only chooses among the members of a collection.
            GString name;
            try {
                GetFontName(name, true);
            } catch (const GException&) {
                name.Clear();
            }
            if (GOObjectFactory* factory = GOObjectFactory::GetInstance())
                factory->LoadEmbeddedFont(stream, holder->font, name);
        } else if (FindInstalledFont(holder->font)) {
            // Only success is noted here. After a failed search, or with an embedded stream, the
            // state stays 1 and IsInstalledFontAvailable does its own search.
            installedState = 2;
        }
    } catch (const GException&) {
        // Whatever the failed load left behind is replaced by an empty font, which the callers
        // take as no program.
        holder->font = GFFont();
    }
    TouchLoadedFont();
}

void GOFontResource::TouchLoadedFont() const {
    if (GOObjectFactory* factory = GOObjectFactory::GetInstance())
        factory->TouchLoadedFont(const_cast<GOFontResource&>(*this));
}

// Puts each cache back to its unasked value: -1 for the font source, 1 for the installed state,
// and a negative M height because GetMHeight takes 0 or more as measured. Only this resource's
// hold on the program ends; clones sharing the holder keep theirs.
void GOFontResource::ReleaseFont() {
    holder.reset();
    fontSource = -1;
    installedState = 1;
    mHeight = -1.0;
    metrics.reset();
}

bool GOFontResource::GetFontFileStream(GAStream&) const { return false; }

bool GOFontResource::FindInstalledFont(GFFont&) const { return false; }

bool GOFontResource::FindInstalledProgram(int32_t kind, GFFont& font) const {
    // Emptied first, so that a false answer never leaves an earlier program in font.
    font = GFFont();
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return false;
    GString name;
    GetFontName(name, true);
    return factory->FindInstalledFontProgram(name, kind, font, 0, true);
}

// Finds one font-file entry of a descriptor; stream is written only when the answer is true.
bool GOFontResource::DescriptorStream(const GAObject& descriptor, const GName& key, GAStream& stream) {
    if (!IsOfType(descriptor, kGADictType)) return false;
    const GAObject value = GADict(descriptor).Get(key);
    if (!IsOfType(value, kGAStreamType)) return false;
    stream = GAStream(value);
    return true;
}

// Tries four sources in turn: the glyph that the encoding gives for M, the program's glyph named
// M, the width of M, and the right edge of the font box. A font without a program whose M is 833
// wide thus answers 833.
double GOFontResource::GetMHeight() const {
    if (mHeight >= 0) return mHeight;
    double value = -1.0;
    static const GBuffer kM("M");
    const GRef<GFEncoding> encoding = DoGetTextEncoding();
    GCharCode code;
    if (encoding) encoding->GetCharCode(kM, code);
    const bool hasCode = encoding && code.GetLength() > 0;
    GFFont font;
    if (GetFont(font)) {
        if (hasCode && encoding->GetCodeStatus(code) == GFEncoding::kCodeShowsGlyph) {
            GFGlyph glyph;
            if (encoding->GetGlyph(code, glyph)) value = HeightOf(glyph.GetBounds());
        }
        // A negative value means that no glyph was measured. A height of 0 from the encoded glyph
        // skips this step and goes on to the width.
        if (value < 0) {
            const int32_t index = font.GetGlyphIndexFromName(kM, 0);
            if (index >= 0) {
                const GRect box = font.GetGlyph(index).GetBounds();
                if (box.x1 - box.x0 > 0 && box.y1 - box.y0 > 0) value = HeightOf(box);
            }
        }
    }
    // Written as a negation so that a NaN height also moves on to the next source.
    if (!(value > 0) && hasCode) {
        double widths[2] = {0, 0};
        GetWidths(code, widths);
        if (widths[0] > 0 || widths[1] > 0) value = std::max(widths[0], widths[1]);
    }
    if (!(value > 0)) {
        GRect box;
        GetFontBBox(box);
        // The right edge, as fonts have always been measured here.
        value = box.x1;
    }
    mHeight = value;
    return mHeight;
}

// Horizontal fonts only. The dictionary's width for the encoded space comes before the program's
// own space glyph, and 0 means that neither gave one. GetWidths falls back on MissingWidth, so
// that value can be the answer.
double GOFontResource::GetSpaceWidth() const {
    if (IsVertical()) return 0;
    static const GBuffer kSpace("space");
    if (const GRef<GFEncoding> encoding = DoGetTextEncoding()) {
        GCharCode code;
        encoding->GetCharCode(kSpace, code);
        if (code.GetLength() > 0) {
            double widths[2] = {0, 0};
            GetWidths(code, widths);
            if (std::fabs(widths[0]) > kTolerance) return widths[0];
        }
    }
    GFFont font;
    if (GetFont(font)) {
        const int32_t index = font.GetGlyphIndexFromName(kSpace, 0);
        if (index >= 0) return font.GetGlyph(index).GetWidth();
    }
    return 0;
}

void GOFontResource::SetFontName(const GString& name) {
    CheckModifyPermission();
    GADict font = GetFontDict();
    const GAObject present = font.Get(kBaseFont);
    // The new name is made in the document of the present BaseFont, or in the font dictionary's
    // when the entry is missing or null. Only this BaseFont changes; names in a descriptor or
    // descendant stay as they are.
    const GADoc doc =
        present.IsValid() && !IsOfType(present, kGANullType) ? GAName(present).GetDoc() : font.GetDoc();
    font.Put(kBaseFont, GAName(doc, GOFontDictBuilder::FontNameToBytes(name), kGADirect));
}

// The editing methods call this before anything else, so a refusal leaves the dictionary
// untouched. Either the owner or the modify bit is enough, and an object without a valid document
// may be edited freely.
void GOFontResource::CheckModifyPermission() const {
    const GADoc doc = GetObject().GetDoc();
    if (!doc.IsValid()) return;
    const uint32_t word = static_cast<uint32_t>(doc.GetPermissions());
    if ((word & GOPermission::kOwner) != 0 || (word & GOPermission::kModify) != 0) return;
    throw GOSimpleException(GOExceptionCode::kNoModifyPermission);
}

void GOFontResource::RaiseWithContext(int32_t code) const {
    // Opened before the exception is made, so that the font's context is in place when it is
    // thrown. The method never returns normally, which is why callers can end on it without a
    // return value.
    GOFontContextScope context(this);
    throw GOSimpleException(code);
}

// The embedding questions and operations.

bool GOFontResource::HasSubsetTag(const GAObject& name) {
    if (!IsOfType(name, kGANameType)) return false;
    const GBuffer bytes = GAName(name).GetBytes();
    // The test is for a plus sign as seventh byte: "ABCDEF+Sans" has a tag, "Sans+Bold" has not.
    // The six bytes before it are not checked to be capitals.
    return bytes.GetLength() >= 7 && bytes.GetData()[6] == '+';
}

bool GOFontResource::IsEmbedded() const {
    GAStream stream;
    return GetFontFileStream(stream);
}

bool GOFontResource::IsEmbeddedOpenType() const {
    try {
        const GAObject descriptor = GetFontDescriptor();
        if (!IsOfType(descriptor, kGADictType)) return false;
        const GAObject file = GADict(descriptor).Get(kFontFile3);
        if (!IsOfType(file, kGAStreamType)) return false;
        const GAObject subtype = GAStream(file).GetDict().Get(kSubtype);
        return IsOfType(subtype, kGANameType) && GAName(subtype).GetBytes() == kOpenTypeValue;
    } catch (const GAException&) {
        RaiseWithContext(GOExceptionCode::kNoEmbedStatus);
    }
}

int32_t GOFontResource::GetEmbeddingState() const {
    int32_t state = IsSubset() ? kEmbeddedSubset : IsEmbedded() ? kEmbeddedWhole : kNotEmbedded;
    // The OpenType answer replaces the other two, so an OpenType subset reports kEmbeddedOpenType;
    // IsSubset has to be asked to learn the rest.
    if (state != kNotEmbedded && IsEmbeddedOpenType()) state = kEmbeddedOpenType;
    return state;
}

// Goes by names, not by the program's glyphs: an embedded font is a subset when one of its names
// has a tag. A Type0 font is searched in its own BaseFont, then in the first descendant's BaseFont
// and descriptor, since its program hangs there. Type3 fonts are never subsets.
bool GOFontResource::IsSubset() const {
    GOFontContextScope context(this);
    if (!IsEmbedded()) return false;
    const GADict font = GetFontDict();
    if (SubtypeIs(font, kType3Value)) return false;
    if (SubtypeIs(font, kType0Value)) {
        if (HasSubsetTag(font.Get(kBaseFont))) return true;
        const GAArray descendants(font.Get(kDescendantFonts));
        if (descendants.GetCount() == 0) return false;
        const GADict descendant(descendants.Get(0));
        if (HasSubsetTag(descendant.Get(kBaseFont))) return true;
        const GADict descriptor = DescriptorOf(descendant);
        return descriptor.IsValid() && HasSubsetTag(descriptor.Get(kFontName));
    }
    if (HasSubsetTag(font.Get(kBaseFont))) return true;
    const GADict descriptor = DescriptorOf(font);
    return descriptor.IsValid() && HasSubsetTag(descriptor.Get(kFontName));
}

// The state is 1 while unknown, 2 when a copy was found and 0 when not. LoadFont may settle it as
// a by-product; otherwise a search of its own follows, and a failure there counts as not found.
bool GOFontResource::IsInstalledFontAvailable() const {
    if (installedState == 1) LoadFont();
    if (installedState == 1) {
        try {
            GFFont font;
            installedState = FindInstalledFont(font) ? 2 : 0;
        } catch (const GException&) {
            installedState = 0;
        }
        TouchLoadedFont();
    }
    return installedState == 2;
}

int32_t GOFontResource::GetFontSource(GString& name) const {
    if (fontSource != -1) return fontSource;
    int32_t source = kNoProgram;
    GFFont font;
    // The subset test must come before the embedded one, because a subset is embedded too.
    if (IsSubset()) {
        source = kSourceSubset;
    } else if (IsEmbedded()) {
        source = kSourceEmbedded;
    } else if (GetFont(font)) {
        source = kSourceSubstitute;
        GString wanted;
        GetStrippedFontName(wanted);
        // Both sides are normalised before they are compared. One match among the program's names
        // makes it the installed font itself; without a match it is a substitute.
        GFParsedStream::NormalizeFontName(wanted);
        GArray<GString> names;
        font.GetNames(names);
        for (int32_t i = 0; i < names.GetCount(); ++i) {
            GString own = names[i];
            GFParsedStream::NormalizeFontName(own);
            if (own == wanted) {
                source = kSourceInstalled;
                break;
            }
        }
    }
    if (source == kNoProgram) {
        name.Clear();
    } else {
        GetFontName(name, false);
    }
    fontSource = source;
    return source;
}

int32_t GOFontResource::GetFontSource() const {
    GString name;
    return GetFontSource(name);
}

bool GOFontResource::IsEmbeddingAllowed(int32_t use) const {
    GFFont font;
    // Without a program there is nothing that could forbid embedding, so the answer is true.
    if (!GetFont(font)) return true;
    return font.IsEmbeddingAllowed(use);
}

bool GOFontResource::CanEmbed(int32_t& reason) const {
    GFFont font;
    // Asks for the installed copy even when a program is already embedded. The reason is written
    // only when the answer is false.
    if (!FindInstalledFont(font)) {
        reason = kNoInstalledCopy;
        return false;
    }
    if (!font.IsEmbeddingAllowed(1)) {
        reason = kLicenceForbids;
        return false;
    }
    return true;
}

bool GOFontResource::EmbedFont() {
    CheckModifyPermission();
    const bool openType = IsEmbeddedOpenType();
    // An embedded program stays unless it is OpenType, which is replaced below.
    if (IsEmbedded() && !openType) return false;
    GFFont font;
    // Search and licence check come before Unembed, so a font that cannot be embedded again keeps
    // the program it has.
    if (!FindInstalledFont(font) || !font.IsEmbeddingAllowed(1)) return false;
    if (openType && !Unembed()) return false;
    GADict descriptor = GetFontDescriptorDict();
    GOFontDictBuilder::EmbedFontProgram(descriptor, font, false);
    ReleaseFont();
    return true;
}

// Unlike EmbedFont, this replaces an embedded program and refuses an OpenType one. Here too the
// installed font is found and its licence checked before the old program goes.
bool GOFontResource::EmbedFontKeepingFormat() {
    CheckModifyPermission();
    if (IsEmbeddedOpenType()) return false;
    GFFont font;
    if (!FindInstalledFont(font) || !font.IsEmbeddingAllowed(1)) return false;
    if (IsEmbedded() && !Unembed()) return false;
    GADict descriptor = GetFontDescriptorDict();
    GOFontDictBuilder::EmbedFontProgram(descriptor, font, true);
    ReleaseFont();
    return true;
}

bool GOFontResource::EmbedFontProgram(const GFFont& font) {
    CheckModifyPermission();
    GADict descriptor = GetFontDescriptorDict();
    GOFontDictBuilder::EmbedFontProgram(descriptor, font, false);
    ReleaseFont();
    GAStream stream;
    if (GetFontFileStream(stream)) {
        // Runs after ReleaseFont and with the stream just written, so that the next load can take
        // the program at hand instead of parsing the new stream.
        if (GOObjectFactory* factory = GOObjectFactory::GetInstance()) factory->CacheFontStream(stream, font);
    }
    return true;
}

bool GOFontResource::EmbedFontFileStream(const GAStream& stream) {
    CheckModifyPermission();
    GADict descriptor = GetFontDescriptorDict();
    GOFontDictBuilder::AttachFontFile(descriptor, stream);
    ReleaseFont();
    return true;
}

bool GOFontResource::EmbedSubset(GFFontSubset& subset) { return EmbedSubset(subset, GString(), GAObject()); }

bool GOFontResource::EmbedSubset(GFFontSubset& subset, const GString& name, const GAObject& stream) {
    // Stands outside the try block, so a refused permission is thrown, while a GException from the
    // steps below becomes a false answer.
    CheckModifyPermission();
    try {
        GString nameToSet = name;
        std::unique_ptr<GInStream> program;
        GName kind;
        // A ready stream is attached under the name given by the caller. Otherwise the subset
        // writes its own program, and the name that comes with it replaces the caller's.
        const bool withStream = stream.IsValid() && IsOfType(stream, kGAStreamType);
        if (!withStream) {
            GBuffer subsetName;
            program = subset.GetSubsetStream(subsetName, kind);
            nameToSet = GString(subsetName);
            if (!program) return false;
        }
        // Comes after the subset was made, so a subset without a program leaves the old one in
        // place, and before SetFontName, because Unembed may itself rewrite BaseFont.
        if (IsEmbeddedOpenType() && !Unembed()) return false;
        GADict descriptor = GetFontDescriptorDict();
        if (withStream)
            GOFontDictBuilder::AttachFontFile(descriptor, GAStream(stream));
        else
            GOFontDictBuilder::SetFontFile(descriptor, *program, kind);
        program.reset();
        SetFontName(nameToSet);
        ReleaseFont();
        return true;
    } catch (const GException&) {
        return false;
    }
}

void GOFontResource::UpdateGlyphSet(GFFontSubset&) {}

// False means that there was nothing to remove: a Type3 font, or no descriptor with a program. The
// descriptor is looked for in the font itself first, then for Type0 in its first descendant.
bool GOFontResource::Unembed() {
    CheckModifyPermission();
    try {
        GADict font = GetFontDict();
        if (SubtypeIs(font, kType3Value)) return false;
        GBuffer stripped;
        // Read before any entry changes; the result tells whether the names below have to be
        // rewritten.
        const bool tagRemoved = GetFontName(stripped, true);
        auto holdsProgram = [](const GADict& descriptor) {
            return descriptor.IsValid() &&
                   (descriptor.Has(kFontFile) || descriptor.Has(kFontFile2) || descriptor.Has(kFontFile3));
        };
        auto removeProgram = [](GADict& descriptor) {
            descriptor.Remove(kFontFile);
            descriptor.Remove(kFontFile2);
            descriptor.Remove(kFontFile3);
        };
        GADict descriptor = DescriptorOf(font);
        if (holdsProgram(descriptor)) {
            removeProgram(descriptor);
            if (tagRemoved) {
                const GAName renamed(font.GetDoc(), stripped, kGAIndirect);
                font.Put(kBaseFont, renamed);
                descriptor.Put(kFontName, renamed);
            }
            return true;
        }
        if (!SubtypeIs(font, kType0Value)) return false;
        const GAArray descendants(font.Get(kDescendantFonts));
        if (descendants.GetCount() == 0) return false;
        GADict descendant(descendants.Get(0));
        descriptor = DescriptorOf(descendant);
        if (!holdsProgram(descriptor)) return false;
        removeProgram(descriptor);
        if (tagRemoved) {
            // One indirect name object serves all three entries. They have to change together,
            // because IsSubset looks in each of them and a tag left in one would mark a whole font
            // embedded later as a subset.
            const GAName renamed(font.GetDoc(), stripped, kGAIndirect);
            font.Put(kBaseFont, renamed);
            descendant.Put(kBaseFont, renamed);
            descriptor.Put(kFontName, renamed);
        }
        return true;
    } catch (const GAException&) {
        RaiseWithContext(GOExceptionCode::kCannotUnembed);
    }
}

// The answers from the dictionary alone.

const GOFontResource::Metrics& GOFontResource::GetMetrics() const {
    if (metrics) return *metrics;
    // Filled as a local and stored at the end, so an exception on the way leaves no half-read
    // metrics. Clones may share the finished object, which is not changed afterwards.
    auto made = std::make_shared<Metrics>();
    const GADict font(GetObject());
    if (SubtypeIs(font, kType3Value)) made->kind = kType3;
    if (SubtypeIs(font, kType0Value)) made->kind = kType0;
    if (SubtypeIs(font, kTrueTypeValue)) made->kind = kTrueType;
    double m[6];
    // FontMatrix is read for Type3 fonts only; the other kinds keep the scale of a thousandth.
    if (made->kind == kType3 && Numbers(font.Get(kFontMatrix), m, 6))
        made->fontMatrix = GMatrix{m[0], m[1], m[2], m[3], m[4], m[5]};
    for (int32_t code = 0; code < 256; ++code) made->known[code] = WidthOf(font, code, made->widths[code]);
    const GADict descriptor = DescriptorOf(font);
    if (descriptor.IsValid()) made->missingWidth = NumberOr(descriptor, kMissingWidth, 0);
    double bbox[4];
    // The font's own box comes before the descriptor's, and only its vertical sides are used:
    // [-100 -250 1100 900] gives -250 and 900. Without a usable box the descriptor's Descent and
    // Ascent step in, with 0 and 1000 for missing ones.
    if (Numbers(font.Get(kFontBBox), bbox, 4) ||
        (descriptor.IsValid() && Numbers(descriptor.Get(kFontBBox), bbox, 4))) {
        made->y0 = bbox[1];
        made->y1 = bbox[3];
    } else if (descriptor.IsValid()) {
        made->y0 = NumberOr(descriptor, kDescent, 0);
        made->y1 = NumberOr(descriptor, kAscent, 1000);
    }
    metrics = std::move(made);
    return *metrics;
}

// The exception context.

GLocalizedString GOExceptionContextGOFontResource::GetMessage() const {
    // Reading the font's name can fail and ask for this message again, so the counter limits the
    // nesting. From a counter of 1, the outer call sees 1 and reads the name; a nested call sees 0
    // and answers with the fixed message. Restore counts up again on every way out, exceptions
    // included.
    const int32_t before = reentry--;
    struct Restore {
        int32_t& counter;
        ~Restore() { ++counter; }
    } restore{reentry};
    if (before > 0) {
        try {
            GString name;
            font->GetFontName(name, true);
            return GLocalizedString(name);
        } catch (const GException&) {
            // The failure's own context said so already; the record answers
            // as when asked again.
        }
    }
    return GLocalizedString(GOExceptionCode::kMissingFontName);
}

void GOExceptionContextGOFontResource::Push(const GOFontResource* font) {
    // The record keeps a plain pointer to the font, so the font has to live as long as the record
    // can be asked for its message.
    GExceptionContext::PushRecord(std::make_unique<GOExceptionContextGOFontResource>(font));
}
