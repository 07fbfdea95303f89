/*
 * Gives resources their shared behaviour for copying, rebinding and copy-on-write. Clone maps the
 * PDF object through a strategy and registers the copy with the factory only if the object became
 * its own. PrepareObjectForChange hands back the resource to write to, which may be a different
 * one, so a caller must go on with the answer.
 */
#include "pdf/resources/GOResource.h"

#include <cassert>

#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GAException.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOObjectFactory.h"

GOResource::~GOResource() = default;

bool GOResource::MapObject(GAObject& object, GOCloneStrategy* strategy, bool force) {
    // Without a strategy nothing is mapped: the copy shares the object, and EnterCopy leaves it
    // out of the cache.
    return strategy != nullptr && strategy->CloneObject(object, force);
}

GOObject* GOResource::EnterCopy(GOResource* copy, bool own) {
    if (own) {
        if (GOObjectFactory* factory = GOObjectFactory::GetInstance()) factory->RegisterResource(copy);
    }
    return copy;
}

GOResource* GOResource::ResourceForObject(const GAObject& value) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return nullptr;
    // The factory's cache holds the resource; the caller gets no count.
    return factory->GetResource(value).Get();
}

void GOResource::SetObject(const GAObject& value) {
    object = value;
    // Comes after the rebinding, so an override already sees the new object.
    ClearCachedState();
}

namespace {

// The document counts the containers of the objects made since it was
// opened; an object of the file has no count (-1).
bool UsedAtMostOnce(const GAObject& object) {
    try {
        const int32_t containers = object.GetCreationState();
        // Both -1 and 2 give false, and so does a failed query below: in doubt the object counts
        // as shared and is copied.
        return containers == 0 || containers == 1;
    } catch (const GAException&) {
        return false;
    }
}

}  // namespace

GRef<GOResource> GOResource::PrepareObjectForChange(GACloneStrategy* strategy) {
    if (!object.IsIndirect() || (GetRefCount() < 3 && UsedAtMostOnce(object))) {
        prepared = true;
        return GRef<GOResource>(this);
    }
    GAObject copy = object;
    GAShallowCloneStrategy shallow;
    copy.Clone(strategy != nullptr ? *strategy : shallow, object.GetDoc());
    // ResourceForObject hands back a plain pointer, so the handle takes its count at once.
    GRef<GOResource> answer(ResourceForObject(copy));
    if (!answer) {
        // No factory: a copy of the resource over the new object.
        answer.Reset(static_cast<GOResource*>(Clone(nullptr)));
        // Clone with a null strategy stays on the old object; SetObject moves the answer to the
        // copy and drops state derived from the old one.
        answer->SetObject(copy);
    }
    // Only the answer is marked, so this resource still fails CheckPreparedForChange unless it was
    // prepared before.
    answer->prepared = true;
    return answer;
}

void GOResource::CheckPreparedForChange() const {
    assert(prepared && "a resource is changed before PrepareObjectForChange");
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
