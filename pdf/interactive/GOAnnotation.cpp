#include "pdf/interactive/GOAnnotation.h"

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAObjectUtils.h"

namespace {

const GName kSubtype("Subtype");
const GName kP("P");
const GName kRect("Rect");
const GBuffer kText("Text");

}  // namespace

GOAnnotation::~GOAnnotation() = default;

uint32_t GOAnnotation::GetSubtypeFlag() const {
    const GAObject subtype = dict.Get(kSubtype);
    return subtype.GetType() == kGANameType && GAName(subtype).GetBytes() == kText ? kTextFlag : 0;
}

void GOAnnotation::SetPage(const GADict& value) {
    page = value;
    if (!dict.Has(kP)) dict.Put(kP, value);
}

GRect GOAnnotation::GetRect() const {
    const GAObject value = dict.Get(kRect);
    if (!value.IsValid() || value.GetType() != kGAArrayType || GAArray(value).GetCount() != 4) return GRect();
    GRect rect;
    try {
        GAGetRectangle(GAArray(value), rect);
    } catch (const GAException&) {
        return GRect();
    }
    return rect;
}

void GOAnnotation::Accept(GOVisitor*) {}
