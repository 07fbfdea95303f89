#include "pdf/resources/GOXObjectResource.h"

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/processing/GOVisitor.h"

namespace {

const GName kType("Type");
const GName kSubtype("Subtype");
const GName kLength("Length");
const GName kImageMask("ImageMask");
const GName kSMask("SMask");
const GName kSMaskInData("SMaskInData");
const GName kMask("Mask");

GAStream NewXObjectStream(const GADoc& doc) {
    GADict dict(doc, kGADirect);
    dict.Put(kType, GAName(doc, GBuffer("XObject"), kGADirect));
    return GAStream(doc, dict, GBuffer(), GArray<GAFilter>(), false);
}

}  // namespace

GOXObjectResource::GOXObjectResource(const GADoc& doc) : GOResource(NewXObjectStream(doc)) {}

GOXObjectResource::GOXObjectResource(const GOXObjectResource& other, GOCloneStrategy* strategy)
    : GOResource(other.GetObject()), ownCopy(MapObject(GetObject(), strategy, false)) {}

GOXObjectResource::~GOXObjectResource() = default;

GOObject* GOXObjectResource::EnterClone(GOXObjectResource* copy) { return EnterCopy(copy, copy->ownCopy); }

const GOObjectKindSet& GOXObjectResource::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kXObjectResource);
    return kinds;
}

GOObject* GOXObjectResource::Clone(GOCloneStrategy* strategy) {
    return EnterClone(new GOXObjectResource(*this, strategy));
}

void GOXObjectResource::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

int64_t GOXObjectResource::GetLength() const { return GetStream().GetDict().GetNumber(kLength).GetInt64(); }

std::unique_ptr<GInStream> GOXObjectResource::GetDataStream() const { return GetStream().GetInStream(true); }

bool GOXObjectResource::IsImage() const {
    try {
        const GAObject subtype = GetStream().GetDict().Get(kSubtype);
        return subtype.GetType() == kGANameType && GAName(subtype).GetBytes() == GBuffer("Image");
    } catch (const GAException&) {
        return false;
    }
}

bool GOXObjectResource::IsImageMask() const {
    try {
        const GAObject mask = GetStream().GetDict().Get(kImageMask);
        return mask.GetType() == kGABoolType && GABool(mask).GetValue();
    } catch (const GAException&) {
        return false;
    }
}

bool GOXObjectResource::HasOwnMask() const {
    try {
        const GADict dict = GetStream().GetDict();
        return dict.Has(kSMask) || dict.Has(kSMaskInData) || dict.Has(kMask);
    } catch (const GAException&) {
        return false;
    }
}
