#include "pdf/interactive/GOAnnotation.h"

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "pdf/objects/GAName.h"

namespace {

const GName kSubtype("Subtype");
const GName kP("P");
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

void GOAnnotation::Accept(GOVisitor*) {}
