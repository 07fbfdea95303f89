/*
 * Runs the bookkeeping of a visitor's walk: what was entered, what was replaced, and which
 * replacement a user of an old object receives. In the default strategy an offered resource is
 * visited first, the visit may record replacements in resourceReplacements, CloneResource then
 * copies the resource against that map, and the new pair is recorded for later users. An object is
 * marked as entered before its visit, so reaching it again from inside that visit does not start a
 * second one. The generator's strategy visits a clip at each offer and replaces nothing. The maps
 * take no lock.
 */
#include "pdf/processing/GOProcessingStrategy.h"

#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOSoftMaskDict.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOResource.h"

GOProcessingStrategy::~GOProcessingStrategy() = default;

void GOProcessingStrategy::ProcessContent(GOContent* content, GOVisitor* visitor) {
    if (content != nullptr) content->Process(visitor, false);
}

GRef<GOResource> GOProcessingStrategy::ReplaceResource(GOResource* resource, GOVisitor* visitor,
                                                       bool selected) {
    // The offer comes before the test of selected, so an unselected element still has its resource
    // visited; it just gets no copy. Cloning must follow the visit, since the visit fills the map
    // the clone reads.
    if (!ProcessResource(resource, visitor) || !selected) return nullptr;
    GRef<GOResource> replacement = CloneResource(resource);
    if (replacement) ResourceReplaced(resource, replacement.Get(), false);
    return replacement;
}

GRef<GOResource> GOProcessingStrategy::ReplaceGroupResource(GOResource* resource, GOVisitor* visitor,
                                                            bool selected) {
    // Unlike ReplaceResource, selected plays no part until the return: the copy is made and its
    // pair recorded even when this owner gets null, so the map already names the copy for other
    // users.
    if (!ProcessResource(resource, visitor)) return nullptr;
    GRef<GOResource> replacement = CloneResource(resource);
    if (replacement) ResourceReplaced(resource, replacement.Get(), false);
    return selected ? replacement : nullptr;
}

GOProcessingStrategyDefault::GOProcessingStrategyDefault() = default;

// The maps are missing from the initializer list and so start empty, while a modified flag set in
// other is also set in the copy.
GOProcessingStrategyDefault::GOProcessingStrategyDefault(const GOProcessingStrategyDefault& other)
    : GOProcessingStrategy(other),
      kindSet(other.kindSet),
      processOnce(other.processOnce),
      modified(other.modified) {}

GOProcessingStrategyDefault::~GOProcessingStrategyDefault() = default;

GRef<GOResource> GOProcessingStrategyDefault::CloneResource(GOResource* resource) {
    if (resource == nullptr) return nullptr;
    GOCloneStrategyReplaceRes strategy(resourceReplacements, resource->GetObject().GetDoc());
    return GRef<GOResource>(static_cast<GOResource*>(resource->Clone(&strategy)));
}

void GOProcessingStrategyDefault::ResourceReplaced(GOResource* old, GOResource* replacement, bool forget) {
    if (old == nullptr || replacement == nullptr) return;
    const GAObjectKey key(old->GetObject());
    // Both maps share one key and must change together: resourceReplacements holds just keys, and
    // heldReplacements keeps the object behind the new key alive.
    resourceReplacements.Set(key, GAObjectKey(replacement->GetObject()));
    heldReplacements.Set(key, replacement->GetObject());
    // This drops the mark but not the pair; ProcessResource discards the pair when old is next
    // offered.
    if (forget) processedResources.Remove(key);
}

void GOProcessingStrategyDefault::ObjectReplaced(const GAObject& old, const GAObject& replacement) {
    const GAObjectKey key(old);
    resourceReplacements.Set(key, GAObjectKey(replacement));
    heldReplacements.Set(key, replacement);
    // A direct object's key is its address: it is held so that no other
    // object takes the address while the pair is recorded.
    heldOriginals.Set(key, old);
}

// The first offer visits the resource, later ones just look up the result. For a resource offered
// twice whose visit records a pair, both calls return true but Accept runs once.
bool GOProcessingStrategyDefault::ProcessResource(GOResource* resource, GOVisitor* visitor) {
    if (resource == nullptr) return false;
    const GAObject object = resource->GetObject();
    const GAObjectKey key(object);
    if (!processedResources.Contains(key)) {
        // The mark goes in before Accept so that a resource that leads back to itself ends the
        // recursion. Earlier pairs are dropped here too, so the answer reflects this visit and not
        // one made before the resource was forgotten.
        processedResources.Set(key, object);
        resourceReplacements.Remove(key);
        heldReplacements.Remove(key);
        resource->Accept(visitor);
    }
    return resourceReplacements.Contains(key);
}

GOClippingObject* GOProcessingStrategyDefault::ProcessClippingObject(GOClippingObject* clip,
                                                                     GOVisitor* visitor) {
    if (clip == nullptr) return nullptr;
    // Keeps the clip alive through Accept, even if the visit makes the strategy forget its clips.
    GRef<GOClippingObject> held(clip);
    if (!processedClips.Contains(clip)) {
        processedClips.Set(clip, held);
        clip->Accept(visitor);
    }
    // A pair with a null replacement returns null, meaning the clip goes away; no pair at all
    // returns the clip itself. The pair owns the returned replacement, so the raw pointer lasts
    // only while the pair or another reference does.
    if (const ClipPair* pair = clipReplacements.Find(clip)) return pair->replacement.Get();
    return clip;
}

void GOProcessingStrategyDefault::ClippingObjectReplaced(GOClippingObject* old, GOClippingObject* replacement,
                                                         bool forget) {
    if (old == nullptr) return;
    clipReplacements.Set(old, ClipPair{GRef<GOClippingObject>(old), GRef<GOClippingObject>(replacement)});
    if (forget) processedClips.Remove(old);
}

void GOProcessingStrategyDefault::ProcessSoftMask(GOSoftMaskDict* mask, GOVisitor* visitor) {
    if (mask == nullptr || processedMasks.Contains(mask)) return;
    // Marked before Process, so a mask reached again through its own content is not entered a
    // second time.
    processedMasks.Set(mask, GRef<GOSoftMaskDict>(mask));
    mask->Process(visitor);
}

void GOProcessingStrategyDefault::ForgetClippingObjects() {
    processedClips.RemoveAll();
    clipReplacements.RemoveAll();
}

void GOProcessingStrategyDefault::Reset() {
    ForgetClippingObjects();
    processedResources.RemoveAll();
    // The pairs and the objects held for them go together: a direct object's key is its address,
    // which may be reused once the object is released.
    resourceReplacements.RemoveAll();
    heldReplacements.RemoveAll();
    heldOriginals.RemoveAll();
}

bool GOProcessingStrategyDefault::TestAndClearModified() {
    const bool was = modified;
    modified = false;
    return was;
}

void GOProcessingStrategyDefault::ForgetResource(GOResource* resource) {
    if (resource != nullptr) processedResources.Remove(GAObjectKey(resource->GetObject()));
}

void GOProcessingStrategyDefault::RemoveKinds(const GOObjectKindSet& kinds) { kindSet = kindSet - kinds; }

bool GOProcessingStrategyDefault::HasClippingReplacement(GOClippingObject* clip) const {
    return clipReplacements.Contains(clip);
}

GOProcStrategyGenerator::GOProcStrategyGenerator() = default;

GOProcStrategyGenerator::~GOProcStrategyGenerator() = default;

// The answer rests on this fixed kind and not on kindSet, so edits through EditKindSet do not
// change it.
bool GOProcStrategyGenerator::ShouldProcess(const GOObjectKindSet& kinds) const {
    return kinds.Intersects(GOObjectKindSet(GOObjectKind::kSoftMaskContent));
}

GOClippingObject* GOProcStrategyGenerator::ProcessClippingObject(GOClippingObject* clip, GOVisitor* visitor) {
    if (clip != nullptr) clip->Accept(visitor);
    return clip;
}

void GOProcStrategyGenerator::ProcessSoftMask(GOSoftMaskDict* mask, GOVisitor*) {
    // The generator writes a changed mask's group back once; the mask's own
    // regeneration comes with the content generator.
    if (mask != nullptr && !handledMasks.Contains(mask)) handledMasks.Set(mask, GRef<GOSoftMaskDict>(mask));
}

GRef<GOResource> GOProcStrategyGenerator::CloneResource(GOResource*) { return nullptr; }
