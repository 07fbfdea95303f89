#include "pdf/resources/GOColorSpaceResource.h"

#include "base/core/GBuffer.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAName.h"

namespace {

const GBuffer kPattern("Pattern");

}  // namespace

GOColorSpaceResource::~GOColorSpaceResource() = default;

bool GOColorSpaceResource::IsUniform() const {
    GAObject family = GetObject();
    if (family.GetType() == kGAArrayType) {
        const GAArray array(family);
        if (array.GetCount() == 0) return true;
        family = array.Get(0);
    }
    return !(family.GetType() == kGANameType && GAName(family).GetBytes() == kPattern);
}

GOObject* GOColorSpaceResource::Clone(GOCloneStrategy* strategy) {
    GAObject object = GetObject();
    if (strategy != nullptr) strategy->CloneObject(object, false);
    return new GOColorSpaceResource(object);
}
