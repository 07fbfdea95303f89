#include "pdf/resources/GOResource.h"

#include "pdf/content/GOCloneStrategy.h"

GOResource::~GOResource() = default;

GOPropertiesResource::~GOPropertiesResource() = default;

GOObject* GOPropertiesResource::Clone(GOCloneStrategy* strategy) {
    GAObject list = GetObject();
    if (strategy != nullptr) strategy->CloneObject(list, false);
    return new GOPropertiesResource(GADict(list));
}
