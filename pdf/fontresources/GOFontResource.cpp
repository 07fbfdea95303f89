#include "pdf/fontresources/GOFontResource.h"

#include <memory>

#include "base/core/GName.h"
#include "base/core/GString.h"
#include "base/io/GLocalizedString.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAName.h"

namespace {

const GName kBaseFont("BaseFont");

// A subset tag: six letters and a plus sign before the name.
constexpr int32_t kSubsetTagLength = 7;

}  // namespace

GOFontResource::~GOFontResource() = default;

const GOObjectKindSet& GOFontResource::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kFontResource);
    return kinds;
}

GOObject* GOFontResource::Clone(GOCloneStrategy* strategy) {
    GAObject dict = GetObject();
    const bool own = MapObject(dict, strategy, false);
    return EnterCopy(new GOFontResource(GADict(dict)), own);
}

void GOFontResource::GetName(GString& name, bool withoutSubsetTag) const {
    const GAObject value = GADict(GetObject()).Get(kBaseFont);
    if (!value.IsValid() || value.GetType() == kGANullType) {
        name.Clear();
        return;
    }
    GBuffer bytes = GAName(value).GetBytes();
    if (withoutSubsetTag && bytes.GetLength() > kSubsetTagLength &&
        bytes.GetData()[kSubsetTagLength - 1] == '+')
        bytes = bytes.Mid(kSubsetTagLength, -1);
    name = GString(bytes);
}

GLocalizedString GOExceptionContextGOFontResource::GetMessage() const {
    const int32_t before = reentry--;
    struct Restore {
        int32_t& counter;
        ~Restore() { ++counter; }
    } restore{reentry};
    if (before > 0) {
        try {
            GString name;
            font->GetName(name, true);
            return GLocalizedString(name);
        } catch (const GException&) {
            // The failure's own context said so already; the record answers
            // as when asked again.
        }
    }
    return GLocalizedString(GOExceptionCode::kMissingFontName);
}

void GOExceptionContextGOFontResource::Push(const GOFontResource* font) {
    GExceptionContext::PushRecord(std::make_unique<GOExceptionContextGOFontResource>(font));
}
