#include "pdf/resources/GOContentResources.h"

#include "base/core/GBuffer.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/processing/GOVisitor.h"

GOShadingResource::~GOShadingResource() = default;

const GOObjectKindSet& GOShadingResource::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kShadingResource);
    return kinds;
}

GOObject* GOShadingResource::Clone(GOCloneStrategy* strategy) {
    GAObject object = GetObject();
    const bool own = MapObject(object, strategy, false);
    return EnterCopy(new GOShadingResource(object), own);
}

void GOShadingResource::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}
