#include "pdf/objects/GACloneStrategies.h"

#include "pdf/objects/GADoc.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAObjectUtils.h"

int32_t GADeepCloneStrategy::DecideElement(const GAObject&) { return GACloneDecision::kCopy; }
int32_t GADeepCloneStrategy::DecideEntry(const GName&, const GAObject&) { return GACloneDecision::kCopy; }
GAObject GADeepCloneStrategy::ReplaceElement(const GAObject&) { return GANull(); }
GAObject GADeepCloneStrategy::ReplaceEntry(const GName&, const GAObject&) { return GANull(); }

int32_t GAShallowCloneStrategy::DecideElement(const GAObject&) { return GACloneDecision::kShareIndirect; }
int32_t GAShallowCloneStrategy::DecideEntry(const GName&, const GAObject&) {
    return GACloneDecision::kShareIndirect;
}

int32_t GACloneKeepStrategy::DecideEntry(const GName& key, const GAObject&) {
    return clonedKeys.Find(key) ? GACloneDecision::kCopy : GACloneDecision::kShareIndirect;
}

void GACloneKeepStrategy::AddClonedKey(const GName& key) { clonedKeys.Insert(key); }

int32_t GAPartialCloneStrategy::DecideElement(const GAObject& element) {
    return excludedObjects.Find(element.GetImp()) ? GACloneDecision::kLeaveOut : GACloneDecision::kCopy;
}

int32_t GAPartialCloneStrategy::DecideEntry(const GName& key, const GAObject& value) {
    return excludedKeys.Find(key) ? GACloneDecision::kLeaveOut : DecideElement(value);
}

void GAPartialCloneStrategy::ExcludeObject(const GAObject& object) {
    excludedObjects.Set(object.GetImp(), object);
}
void GAPartialCloneStrategy::ExcludeKey(const GName& key) { excludedKeys.Insert(key); }

GADeepCloneReplaceStrategy::GADeepCloneReplaceStrategy(const GAReplacementMap& map) : replacements(&map) {}

int32_t GADeepCloneReplaceStrategy::DecideElement(const GAObject& element) {
    return replacements->Find(element.GetImp()) ? GACloneDecision::kReplace : GACloneDecision::kCopy;
}

int32_t GADeepCloneReplaceStrategy::DecideEntry(const GName&, const GAObject& value) {
    return DecideElement(value);
}

GAObject GADeepCloneReplaceStrategy::ReplaceElement(const GAObject& element) {
    const GAObject* found = replacements->Find(element.GetImp());
    if (!found || !found->IsValid()) return GANull();
    if (found->IsIndirect()) return *found;
    // Every place gets a copy of its own: a direct object has one place.
    GAObject copy(*found);
    GAShallowCloneStrategy shallow;
    copy.Clone(shallow, found->GetDoc());
    return copy;
}

GAObject GADeepCloneReplaceStrategy::ReplaceEntry(const GName&, const GAObject& value) {
    return ReplaceElement(value);
}

GAShallowCloneReplaceStrategy::GAShallowCloneReplaceStrategy(GACopiesMap& map) : registry(&map) {}
GAShallowCloneReplaceStrategy::~GAShallowCloneReplaceStrategy() = default;

int32_t GAShallowCloneReplaceStrategy::DecideElement(const GAObject& element) {
    if (registry->IsEmpty()) return GACloneDecision::kShareIndirect;
    GAObject candidate = GASubstitute(element, *registry, &held);
    if (candidate.IsSame(element)) return GACloneDecision::kShareIndirect;
    held.Append(candidate);
    substitutes.Set(GAObjectKey(element), GAObjectKey(candidate));
    return GACloneDecision::kReplace;
}

int32_t GAShallowCloneReplaceStrategy::DecideEntry(const GName&, const GAObject& value) {
    return DecideElement(value);
}

GAObject GAShallowCloneReplaceStrategy::ReplaceElement(const GAObject& element) {
    const GAObjectKey* found = substitutes.Find(GAObjectKey(element));
    if (!found) return GANull();
    GAObject substitute = GAObjectFromKey(*found);
    if (!substitute.IsIndirect()) GAImportInto(substitute, substitute.GetDoc(), false);
    return substitute;
}

GAObject GAShallowCloneReplaceStrategy::ReplaceEntry(const GName&, const GAObject& value) {
    return ReplaceElement(value);
}

void GAShallowCloneReplaceStrategy::Register(const GAObject& source, const GAObject& copy) {
    GAObject known;
    if (Lookup(source, known) && known.GetDoc().GetDocImp() == copy.GetDoc().GetDocImp()) return;
    held.Append(source);
    held.Append(copy);
    registry->Set(GAObjectKey(source), GAObjectKey(copy));
}

void GAShallowCloneReplaceStrategy::Forget(const GAObject& source) { registry->Remove(GAObjectKey(source)); }

bool GAShallowCloneReplaceStrategy::Lookup(const GAObject& source, GAObject& copy) {
    if (!source.IsIndirect() && trackNext) return false;
    const GAObjectKey* found = registry->Find(GAObjectKey(source));
    if (!found) return false;
    copy = GAObjectFromKey(*found);
    if (!copy.IsIndirect()) GAImportInto(copy, copy.GetDoc(), false);
    return true;
}

GACopiesMap& GAShallowCloneReplaceStrategy::GetCopies() { return *registry; }
