/*
 * Finds a Type 1 font's embedded or installed program and manages the glyph names its descriptor
 * lists in CharSet. LoadCharSet parses that string once, and the query methods call it before they
 * look at charSet. A null charSet can mean not read yet or read and absent, and charSetLoaded
 * tells the two apart. UpdateGlyphSet and ReleaseFont clear the flag so that the next query reads
 * the descriptor again, while RemoveCharSet sets it.
 */
#include "pdf/fontresources/GOType1FontResource.h"

#include <algorithm>
#include <vector>

#include "base/core/GName.h"
#include "base/core/GString.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "fonts/encodings/GFFontSubset.h"
#include "fonts/objects/GFFont.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/fontresources/GOFontKeys.h"
#include "pdf/objects/GAString.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOObjectFactory.h"

using namespace GOFontKeys;

namespace {

const GName kCharSetKey("CharSet");
const GBuffer kNotDef(".notdef");

// Unsigned bytes over the common length, a prefix first.
bool ByteLess(const GBuffer& a, const GBuffer& b) {
    // Plain char may be signed, which would sort bytes from 0x80 up before the ASCII letters.
    const auto* x = reinterpret_cast<const unsigned char*>(a.GetData());
    const auto* y = reinterpret_cast<const unsigned char*>(b.GetData());
    return std::lexicographical_compare(x, x + a.GetLength(), y, y + b.GetLength());
}

}  // namespace

GOType1FontResource::GOType1FontResource(const GADict& dict) : GOSimpleFontResource(dict) {}

// The copy shares the parsed set, which is const, and takes the flag with it, so it does not parse
// the string again.
GOType1FontResource::GOType1FontResource(const GOType1FontResource& source, GOCloneStrategy* strategy)
    : GOSimpleFontResource(source, strategy), charSet(source.charSet), charSetLoaded(source.charSetLoaded) {}

GOType1FontResource::~GOType1FontResource() = default;

// Tests the flag, not the pointer, because the finding that there is no CharSet is loaded data
// too.
bool GOType1FontResource::HoldsLoadedData() const {
    return GOSimpleFontResource::HoldsLoadedData() || charSetLoaded;
}

const GOObjectKindSet& GOType1FontResource::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOSimpleFontResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kType1FontResource);
    return kinds;
}

GOObject* GOType1FontResource::Clone(GOCloneStrategy* strategy) {
    auto* copy = new GOType1FontResource(*this, strategy);
    copy->FinishClone(*this);
    return copy;
}

void GOType1FontResource::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

bool GOType1FontResource::GetFontFileStream(GAStream& stream) const {
    GOFontContextScope context(this);
    const GAObject descriptor = GetFontDescriptor();
    // FontFile is asked for only when FontFile3 yields no stream.
    return DescriptorStream(descriptor, kFontFile3, stream) ||
           DescriptorStream(descriptor, kFontFile, stream);
}

bool GOType1FontResource::FindInstalledFont(GFFont& font) const {
    return FindInstalledProgram(GOObjectFactory::kInstalledType1, font);
}

bool GOType1FontResource::IsStandardFont() const {
    GString name;
    GetFontName(name, true);
    return IsStandardFontName(name);
}

void GOType1FontResource::LoadCharSet() const {
    if (charSetLoaded) return;
    // Set before the early returns below, so a missing descriptor or a value that is no string is
    // looked up only once.
    charSetLoaded = true;
    TouchLoadedFont();
    const GAObject descriptor = GetFontDescriptor();
    if (!IsOfType(descriptor, kGADictType)) return;
    const GAObject value = GADict(descriptor).Get(kCharSetKey);
    if (!IsOfType(value, kGAStringType)) return;
    auto names = std::make_shared<CharSet>();
    const GBuffer bytes = GAString(value).GetBytes();
    int32_t start = 0;
    // Runs one step past the end so that the last name is closed as well: "/A/B" has length 4, A
    // is stored at the slash at 2 and B at i = 4.
    for (int32_t i = 0; i <= bytes.GetLength(); ++i) {
        if (i < bytes.GetLength() && bytes.GetData()[i] != '/') continue;
        // Leading or doubled slashes leave an empty piece, which is not stored.
        if (i > start) names->Insert(bytes.Mid(start, i - start));
        start = i + 1;
    }
    charSet = std::move(names);
}

bool GOType1FontResource::HasCharSet() const {
    LoadCharSet();
    return charSet != nullptr;
}

bool GOType1FontResource::IsGlyphInCharSet(const GBuffer& glyphName) const {
    LoadCharSet();
    if (!charSet) return false;
    return glyphName == kNotDef || charSet->Contains(glyphName);
}

std::shared_ptr<const GOType1FontResource::CharSet> GOType1FontResource::GetCharSet() const {
    LoadCharSet();
    return charSet;
}

void GOType1FontResource::RemoveCharSet() {
    CheckModifyPermission();
    const GAObject descriptor = GetFontDescriptor();
    if (IsOfType(descriptor, kGADictType)) GADict(descriptor).Remove(kCharSetKey);
    // Marked as loaded with no set, so later queries answer "none" without going back to the
    // descriptor.
    charSetLoaded = true;
    charSet.reset();
}

void GOType1FontResource::UpdateGlyphSet(GFFontSubset& subset) {
    CheckModifyPermission();
    GADict descriptor = GetFontDescriptorDict();
    const GFFont& font = subset.GetFont();
    const int32_t mode = GetEncoding()->GetGlyphLookupMode();
    std::vector<GBuffer> names;
    const int32_t count = font.GetGlyphCount();
    for (int32_t glyph = 0; glyph < count; ++glyph) {
        if (!subset.ContainsGlyph(glyph)) continue;
        GBuffer name;
        // Every subset holds .notdef, which a CharSet implies.
        if (!font.GetGlyphName(glyph, mode, name) || name == kNotDef) continue;
        // Two glyphs may carry the same name; it is listed once.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), ByteLess);
    GBuffer text;
    for (const GBuffer& name : names) {
        text.Append("/", 1);
        text.Append(name.GetData(), name.GetLength());
    }
    descriptor.Put(kCharSetKey, GAString(descriptor.GetDoc(), text, kGADirect));
    // Unlike after a removal, the string just written has to be parsed by the next query.
    charSetLoaded = false;
    charSet.reset();
}

void GOType1FontResource::ReleaseFont() {
    charSet.reset();
    charSetLoaded = false;
    GOSimpleFontResource::ReleaseFont();
}
