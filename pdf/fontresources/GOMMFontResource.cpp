/*
 * Splits a font name into a family and design coordinates, and uses both to build an instance of
 * an installed master font. FindInstalledFont drives that path: it parses the name, finds the
 * master by family and has MakeInstance set it to the coordinates. The parsed parts are not
 * stored, so each call parses the name again. The embedding overrides run the base operation first
 * and then BecomeType1, which reads the descriptor that operation may have changed.
 */
#include "pdf/fontresources/GOMMFontResource.h"

#include <cstdint>
#include <limits>

#include "base/core/GString.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFFontType1.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/fontresources/GOFontDictBuilder.h"
#include "pdf/fontresources/GOFontKeys.h"
#include "pdf/objects/GAName.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

// The axes by the position of their coordinate in the name.
const char* const kAxes[] = {"Weight", "Width", "Optical-Size", "Style"};
// Bounds the index into kAxes, so it must equal the length of that array.
constexpr int32_t kAxisCount = 4;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// What atol reads of bytes [from, to): blanks, a sign, digits; saturated
// where atol would overflow.
int32_t ReadCoordinate(const char* from, const char* to) {
    while (from < to && IsSpace(*from)) ++from;
    bool negative = false;
    if (from < to && (*from == '+' || *from == '-')) negative = *from++ == '-';
    int64_t value = 0;
    // One past the largest int32_t, so that -2147483648 is still read exactly. A value below it
    // takes one more digit and reaches at most 21474836479, far inside 64 bits; later digits are
    // skipped. 99999999999 thus stops at 9999999999 and comes back as 2147483647.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; from < to && *from >= '0' && *from <= '9'; ++from)
        if (value < kLimit) value = value * 10 + (*from - '0');
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace

GOMMFontResource::GOMMFontResource(const GADict& dict) : GOSimpleFontResource(dict) {}

GOMMFontResource::GOMMFontResource(const GOMMFontResource& source, GOCloneStrategy* strategy)
    : GOSimpleFontResource(source, strategy) {}

GOMMFontResource::~GOMMFontResource() = default;

const GOObjectKindSet& GOMMFontResource::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOSimpleFontResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kMMFontResource);
    return kinds;
}

GOObject* GOMMFontResource::Clone(GOCloneStrategy* strategy) {
    auto* copy = new GOMMFontResource(*this, strategy);
    copy->FinishClone(*this);
    return copy;
}

void GOMMFontResource::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

// name and family must be different objects, because family is cleared before name is read.
// FamilyMM_366_465_11_ gives FamilyMM with Weight 366, Width 465 and Optical-Size 11. In _A_5
// nothing precedes the first underscore, so the family becomes _A, while A already counts as
// Weight 0 and 5 as Width.
void GOMMFontResource::ParseInstanceName(const GBuffer& name, GBuffer& family, DesignVector& vector) {
    family = GBuffer();
    vector = DesignVector();
    const char* bytes = name.GetData();
    const int32_t length = name.GetLength();
    int32_t position = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (bytes[i] != '_') continue;
        if (family.GetLength() == 0) family = name.Mid(0, i);
        // An underscore at the very end opens no coordinate.
        if (i + 1 >= length) break;
        int32_t end = i + 1;
        while (end < length && bytes[end] != '_') ++end;
        // A fifth coordinate and those after it are passed over, as kAxes has no name for them.
        if (position < kAxisCount)
            vector.Set(GBuffer(kAxes[position]), ReadCoordinate(bytes + i + 1, bytes + end));
        ++position;
        // The loop's own increment then lands on the underscore at end, which opens the next
        // coordinate.
        i = end - 1;
    }
    if (family.GetLength() == 0) family = name;
}

void GOMMFontResource::ParseInstanceName(GBuffer& family, DesignVector& vector) const {
    GBuffer name;
    GetFontName(name, true);
    ParseInstanceName(name, family, vector);
}

void GOMMFontResource::GetStrippedFontName(GString& name) const {
    GBuffer family;
    DesignVector vector;
    ParseInstanceName(family, vector);
    GOFontDictBuilder::FontNameToText(family, name);
}

bool GOMMFontResource::GetFontFileStream(GAStream& stream) const {
    const GAObject descriptor = GetFontDescriptor();
    if (descriptor.GetType() != kGADictType) return false;
    const GADict dict(descriptor);
    // An entry of another type does not end the search, and stream keeps its old value when
    // neither key holds one.
    for (const GName* key : {&GOFontKeys::kFontFile3, &GOFontKeys::kFontFile}) {
        const GAObject value = dict.Get(*key);
        if (value.GetType() == kGAStreamType) {
            stream = GAStream(value);
            return true;
        }
    }
    return false;
}

bool GOMMFontResource::FindMaster(const GString& family, GFFont& master) const {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    return factory != nullptr && factory->FindInstalledFontProgram(
                                     family, GOObjectFactory::kInstalledMultipleMaster, master, 0, true);
}

bool GOMMFontResource::MakeInstance(const GFFont& master, const DesignVector& vector,
                                    GFFont& instance) const {
    // The conversion to GFFontType1 below needs a Type 1 master, so the type is tested first.
    if (master.IsEmpty() || !GFFontType1::IsTypeOf(master)) return false;
    GHashMap<GBuffer, double> design;
    vector.ForEach([&](const GBuffer& axis, const int32_t& value) { design.Set(axis, value); });
    const GFFontType1 made = GFFontType1(master).CreateInstance(design);
    if (made.IsEmpty()) return false;
    instance = made;
    return true;
}

// A missing master and an instance that cannot be made end alike, with font emptied. An exception
// from MakeInstance leaves before that.
bool GOMMFontResource::FindInstalledFont(GFFont& font) const {
    GBuffer family;
    DesignVector vector;
    ParseInstanceName(family, vector);
    GFFont master;
    if (FindMaster(GString(family), master) && MakeInstance(master, vector, font)) return true;
    font = GFFont();
    return false;
}

// The stream only proves that a program is there; its content is not read. With wrote false the
// Subtype stays, even if the descriptor already holds a program.
void GOMMFontResource::BecomeType1(bool wrote) {
    GAStream program;
    if (!wrote || !GetFontFileStream(program)) return;
    GADict dict = GetFontDict();
    dict.Put(GOFontKeys::kSubtype, GAName(dict.GetDoc(), GOFontKeys::kType1Value, kGADirect));
}

bool GOMMFontResource::EmbedFont() {
    const bool done = GOSimpleFontResource::EmbedFont();
    BecomeType1(done);
    return done;
}

bool GOMMFontResource::EmbedFontProgram(const GFFont& font) {
    const bool done = GOSimpleFontResource::EmbedFontProgram(font);
    // Whatever the answer, the descriptor decides.
    BecomeType1(true);
    return done;
}

bool GOMMFontResource::EmbedFontFileStream(const GAStream& stream) {
    const bool done = GOSimpleFontResource::EmbedFontFileStream(stream);
    BecomeType1(true);
    return done;
}

bool GOMMFontResource::EmbedFontKeepingFormat() {
    const bool done = GOSimpleFontResource::EmbedFontKeepingFormat();
    BecomeType1(done);
    return done;
}

bool GOMMFontResource::EmbedSubset(GFFontSubset& subset, const GString& name, const GAObject& stream) {
    const bool done = GOSimpleFontResource::EmbedSubset(subset, name, stream);
    BecomeType1(done);
    return done;
}
