#include "pdf/resources/GOResource.h"

#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOObjectFactory.h"

GOResource::~GOResource() = default;

bool GOResource::MapObject(GAObject& object, GOCloneStrategy* strategy, bool force) {
    return strategy != nullptr && strategy->CloneObject(object, force);
}

GOObject* GOResource::EnterCopy(GOResource* copy, bool own) {
    if (own) {
        if (GOObjectFactory* factory = GOObjectFactory::GetInstance()) factory->RegisterResource(copy);
    }
    return copy;
}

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
    const bool own = MapObject(list, strategy, false);
    return EnterCopy(new GOPropertiesResource(GADict(list)), own);
}

void GOPropertiesResource::Accept(GOVisitor* visitor) {
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}
