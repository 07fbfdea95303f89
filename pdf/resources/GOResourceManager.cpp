#include "pdf/resources/GOResourceManager.h"

#include "pdf/objects/GAObjectUtils.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

const GName kColorSpace("ColorSpace");
const GName kDefaultCMYK("DefaultCMYK");
const GName kDefaultRGB("DefaultRGB");
const GName kDefaultGray("DefaultGray");

}  // namespace

GOResourceManager::GOResourceManager(const GADict& resources)
    : doc(resources.GetDoc()), resources(resources) {}

GOResourceManager::GOResourceManager(const GADoc& doc) : doc(doc) {}

GOResourceManager::~GOResourceManager() = default;

void GOResourceManager::SetParent(std::unique_ptr<GOResourceManager> value) { parent = std::move(value); }

GADict GOResourceManager::GetResourcesDict() {
    if (!resources.IsValid()) {
        resources = GADict(doc, kGADirect);
        modified = true;
    }
    return resources;
}

GAObject GOResourceManager::Lookup(const GName& category, const GName& name) const {
    int depth = 0;
    for (const GOResourceManager* manager = this; manager != nullptr && depth <= kMaxParents;
         manager = manager->parent.get(), ++depth) {
        if (!manager->resources.IsValid()) continue;
        const GAObject group = manager->resources.Get(category);
        if (group.GetType() != kGADictType) continue;
        const GAObject entry = GADict(group).Get(name);
        if (entry.GetType() != kGANullType) return entry;
    }
    return GAObject();
}

GRef<GOColorSpaceResource> GOResourceManager::GetDefault(const GName& name) const {
    const GAObject entry = Lookup(kColorSpace, name);
    if (!entry.IsValid()) return nullptr;
    if (GOObjectFactory* factory = GOObjectFactory::GetInstance()) return factory->GetColorSpace(entry);
    return GMakeRef<GOColorSpaceResource>(entry);
}

GRef<GOColorSpaceResource> GOResourceManager::GetDefaultCMYK() const { return GetDefault(kDefaultCMYK); }
GRef<GOColorSpaceResource> GOResourceManager::GetDefaultRGB() const { return GetDefault(kDefaultRGB); }
GRef<GOColorSpaceResource> GOResourceManager::GetDefaultGray() const { return GetDefault(kDefaultGray); }

void GOResourceManager::SetDefaultColorSpace(const GName& name, GOColorSpaceResource* space) {
    GADict dict = GetResourcesDict();
    if (space == nullptr) {
        const GAObject group = dict.Get(kColorSpace);
        if (group.GetType() == kGADictType) GADict(group).Remove(name);
        return;
    }
    GADict group = GAGetOrCreateDict(dict, kColorSpace, kGADirect);
    group.Put(name, space->GetObject());
    modified = true;
}
