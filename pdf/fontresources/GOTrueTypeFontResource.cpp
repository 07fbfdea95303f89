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
    if (HasFlags(kFlagSymbolic)) return false;
    return GOSimpleFontResource::IsFullyEncoded();
}

bool GOTrueTypeFontResource::GetFontFileStream(GAStream& stream) const {
    const GAObject descriptor = GetFontDescriptor();
    if (descriptor.GetType() != kGADictType) return false;
    const GADict dict(descriptor);
    const GAObject openType = dict.Get(kFontFile3);
    if (openType.GetType() == kGAStreamType) {
        const GAObject subtype = GAStream(openType).GetDict().Get(kSubtype);
        if (subtype.GetType() == kGANameType && GAName(subtype).GetBytes() == kOpenTypeValue) {
            stream = GAStream(openType);
            return true;
        }
    }
    const GAObject trueType = dict.Get(kFontFile2);
    if (trueType.GetType() != kGAStreamType) return false;
    stream = GAStream(trueType);
    return true;
}

bool GOTrueTypeFontResource::FindInstalledFont(GFFont& font) const {
    GString name;
    GetFontName(name, true);
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) {
        font = GFFont();
        return false;
    }
    return factory->FindInstalledFontProgram(name, GOObjectFactory::kInstalledTrueType, font, 0, true);
}
