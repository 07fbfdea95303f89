/*
 * Supplies what sets a TrueType font apart from the other simple fonts: which embedded stream
 * holds its program, which kind of installed font can replace it, and when its encoding can count
 * as full. The rest is left to GOSimpleFontResource.
 */
#include "pdf/fontresources/GOTrueTypeFontResource.h"

#include "base/core/GString.h"
#include "fonts/objects/GFFont.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/fontresources/GOFontKeys.h"
#include "pdf/objects/GAName.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOObjectFactory.h"

using namespace GOFontKeys;

GOTrueTypeFontResource::GOTrueTypeFontResource(const GADict& dict) : GOSimpleFontResource(dict) {}

GOTrueTypeFontResource::GOTrueTypeFontResource(const GOTrueTypeFontResource& source,
                                               GOCloneStrategy* strategy)
    : GOSimpleFontResource(source, strategy) {}

GOTrueTypeFontResource::~GOTrueTypeFontResource() = default;

const GOObjectKindSet& GOTrueTypeFontResource::GetKindSet() const {
    // Built once, on the first call, from the base class's kinds plus this one.
    static const GOObjectKindSet kinds =
        GOSimpleFontResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kTrueTypeFontResource);
    return kinds;
}

GOObject* GOTrueTypeFontResource::Clone(GOCloneStrategy* strategy) {
    auto* copy = new GOTrueTypeFontResource(*this, strategy);
    copy->FinishClone(*this);
    return copy;
}

void GOTrueTypeFontResource::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

bool GOTrueTypeFontResource::IsFullyEncoded() const {
    // The symbolic flag decides before the base class looks at the encoding.
    if (HasFlags(kFlagSymbolic)) return false;
    return GOSimpleFontResource::IsFullyEncoded();
}

bool GOTrueTypeFontResource::GetFontFileStream(GAStream& stream) const {
    const GAObject descriptor = GetFontDescriptor();
    GAStream openType;
    if (DescriptorStream(descriptor, kFontFile3, openType)) {
        // FontFile3 can also hold formats such as bare CFF, so its Subtype must be the name
        // OpenType; with another value the stream is passed over and FontFile2 is tried.
        const GAObject subtype = openType.GetDict().Get(kSubtype);
        if (IsOfType(subtype, kGANameType) && GAName(subtype).GetBytes() == kOpenTypeValue) {
            stream = openType;
            return true;
        }
    }
    return DescriptorStream(descriptor, kFontFile2, stream);
}

bool GOTrueTypeFontResource::FindInstalledFont(GFFont& font) const {
    return FindInstalledProgram(GOObjectFactory::kInstalledTrueType, font);
}
