#include "pdf/resources/GOResource.h"

#include "pdf/content/GOCloneStrategy.h"

GOResource::~GOResource() = default;

const GOObjectKindSet& GOResource::GetKindSet() const {
    static const GOObjectKindSet kinds = GOObject::GetKindSet() | GOObjectKindSet(GOObjectKind::kResource);
    return kinds;
}

GOPropertiesResource::~GOPropertiesResource() = default;

const GOObjectKindSet& GOPropertiesResource::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kPropertiesResource);
    return kinds;
}

GOObject* GOPropertiesResource::Clone(GOCloneStrategy* strategy) {
    GAObject list = GetObject();
    if (strategy != nullptr) strategy->CloneObject(list, false);
    return new GOPropertiesResource(GADict(list));
}
