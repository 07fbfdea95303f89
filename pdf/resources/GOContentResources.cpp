#include "pdf/resources/GOContentResources.h"

#include "base/core/GBuffer.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/processing/GOVisitor.h"

namespace {

const GName kSubtype("Subtype");
const GName kImage("Image");
const GName kImageMask("ImageMask");
const GName kSMask("SMask");
const GName kSMaskInData("SMaskInData");
const GName kMask("Mask");

GADict DictOf(const GAObject& object) {
    if (object.GetType() == kGAStreamType) return GAStream(object).GetDict();
    if (object.GetType() == kGADictType) return GADict(object);
    return GADict();
}

}  // namespace

GOXObjectResource::~GOXObjectResource() = default;

const GOObjectKindSet& GOXObjectResource::GetKindSet() const {
    static const GOObjectKindSet plain =
        GOResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kXObjectResource);
    static const GOObjectKindSet image = plain | GOObjectKindSet(GOObjectKind::kImageResource);
    return IsImage() ? image : plain;
}

bool GOXObjectResource::IsImage() const {
    try {
        const GADict dict = DictOf(GetObject());
        if (!dict.IsValid()) return false;
        const GAObject subtype = dict.Get(kSubtype);
        return subtype.GetType() == kGANameType && GAName(subtype).GetBytes() == GBuffer("Image");
    } catch (const GAException&) {
        return false;
    }
}

bool GOXObjectResource::IsImageMask() const {
    try {
        const GADict dict = DictOf(GetObject());
        if (!dict.IsValid()) return false;
        const GAObject mask = dict.Get(kImageMask);
        return mask.GetType() == kGABoolType && GABool(mask).GetValue();
    } catch (const GAException&) {
        return false;
    }
}

bool GOXObjectResource::HasOwnMask() const {
    try {
        const GADict dict = DictOf(GetObject());
        return dict.IsValid() && (dict.Has(kSMask) || dict.Has(kSMaskInData) || dict.Has(kMask));
    } catch (const GAException&) {
        return false;
    }
}

GOObject* GOXObjectResource::Clone(GOCloneStrategy* strategy) {
    GAObject stream = GetObject();
    const bool own = MapObject(stream, strategy, false);
    return EnterCopy(new GOXObjectResource(stream), own);
}

void GOXObjectResource::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}
