#include "pdf/content/GOCloneStrategy.h"

#include <optional>
#include <utility>

#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOContent.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GAObject.h"
#include "pdf/objects/GAObjectKey.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/resources/GOObjectFactory.h"
#include "pdf/resources/GOResource.h"

namespace {

// The factory's resource for an object, or null.
GOResource* FactoryResource(const GAObject& object) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    return factory != nullptr ? factory->GetResource(object).Get() : nullptr;
}

// The resource the object strategy made a copy for already, or null.
GOResource* KnownCopy(GACloneStrategy& objects, GOResource* resource) {
    GAObject copy;
    if (!objects.Lookup(resource->GetObject(), copy)) return nullptr;
    return FactoryResource(copy);
}

}  // namespace

GOCloneStrategy::GOCloneStrategy(const GADoc& target, std::unique_ptr<GACloneStrategy> objects)
    : target(target), objects(std::move(objects)) {}

GOCloneStrategy::~GOCloneStrategy() = default;

GOContent* GOCloneStrategy::CloneContent(GOContent* content) {
    if (content == nullptr || !content->IsModified()) return nullptr;
    return static_cast<GOContent*>(content->Clone(this));
}

bool GOCloneStrategy::CloneObject(GAObject& object, bool force) {
    if (objects) {
        objects->TrackNextDirectObject();
        object.Clone(*objects, target);
        return true;
    }
    if (!force) return false;
    if (!object.IsValid() || object.GetType() == kGANullType) return true;
    GAShallowCloneStrategy shallow;
    object.Clone(shallow, object.GetDoc());
    return true;
}

GOCloneStrategyShallow::~GOCloneStrategyShallow() = default;

GOCloneStrategyDeepRes::GOCloneStrategyDeepRes(const GADoc& target)
    : GOCloneStrategy(target, std::make_unique<GADeepCloneStrategy>()) {}

GOCloneStrategyDeepRes::~GOCloneStrategyDeepRes() = default;

GOResource* GOCloneStrategyDeepRes::MapResource(GOResource* resource) {
    if (resource == nullptr) return nullptr;
    if (GOResource* known = KnownCopy(*GetObjectStrategy(), resource)) return known;
    return static_cast<GOResource*>(resource->Clone(this));
}

GOClippingObject* GOCloneStrategyDeepRes::MapClippingObject(GOClippingObject* clip) {
    return clip == nullptr ? nullptr : static_cast<GOClippingObject*>(clip->Clone(this));
}

GOCloneStrategyMergeRes::GOCloneStrategyMergeRes(const GADoc& target)
    : GOCloneStrategy(target, std::make_unique<GADeepCloneStrategy>()) {}

GOCloneStrategyMergeRes::~GOCloneStrategyMergeRes() = default;

GOResource* GOCloneStrategyMergeRes::MapResource(GOResource* resource) {
    if (resource == nullptr) return nullptr;
    if (GOResource* known = KnownCopy(*GetObjectStrategy(), resource)) return known;
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return static_cast<GOResource*>(resource->Clone(this));
    std::optional<uint64_t> contents;
    if (GOResource* equal = factory->FindEquivalentResource(resource, GetTargetDocument(), &contents)) {
        if (equal != resource) {
            GetObjectStrategy()->TrackNextDirectObject();
            GetObjectStrategy()->Register(resource->GetObject(), equal->GetObject());
        }
        return equal;
    }
    auto* copy = static_cast<GOResource*>(resource->Clone(this));
    // A deep copy hashes as its source does.
    if (contents) factory->IndexAs(copy, *contents);
    return copy;
}

GOClippingObject* GOCloneStrategyMergeRes::MapClippingObject(GOClippingObject* clip) {
    if (clip == nullptr) return nullptr;
    auto found = clips.find(clip);
    if (found != clips.end()) return found->second.copy.Get();
    GRef<GOClippingObject> copy(static_cast<GOClippingObject*>(clip->Clone(this)));
    clips.emplace(clip, Pair{GRef<GOClippingObject>(clip), copy});
    return copy.Get();
}

GOCloneStrategyReplaceRes::GOCloneStrategyReplaceRes(GACopiesMap& replacements, const GADoc& target)
    : GOCloneStrategy(target, std::make_unique<GAShallowCloneReplaceStrategy>(replacements)),
      replacements(&replacements) {}

GOCloneStrategyReplaceRes::~GOCloneStrategyReplaceRes() = default;

GOResource* GOCloneStrategyReplaceRes::MapResource(GOResource* resource) {
    if (resource == nullptr) return nullptr;
    const GAObjectKey key(resource->GetObject());
    if (const GAObjectKey* replacement = replacements->Find(key)) {
        if (GOResource* replaced = FactoryResource(GAObjectFromKey(*replacement))) return replaced;
    }
    if (resource->GetKindSet().Contains(GOObjectKind::kDeviceColorSpace)) return resource;
    auto* copy = static_cast<GOResource*>(resource->Clone(this));
    replacements->Set(key, GAObjectKey(copy->GetObject()));
    return copy;
}
