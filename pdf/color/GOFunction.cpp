#include "pdf/color/GOFunction.h"

#include "base/core/GBuffer.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/objects/GAName.h"

GOFunction::~GOFunction() = default;

GOFunction* GOFunction::Clone(GOCloneStrategy* strategy) const {
    GAObject copy = object;
    if (strategy != nullptr) strategy->CloneObject(copy, false);
    return new GOFunction(copy);
}

bool GOFunction::IsIdentity() const {
    return object.IsValid() && object.GetType() == kGANameType &&
           GAName(object).GetBytes() == GBuffer("Identity");
}
