#include "pdf/objects/GACloneStrategy.h"

#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObjectFactory.h"

GACloneStrategy::~GACloneStrategy() = default;

void GACloneStrategy::Register(const GAObject& source, const GAObject& copy) {
    if (source.IsIndirect() || trackNext) copies.Set(GAObjectKey(source), GAObjectKey(copy));
    trackNext = false;
}

void GACloneStrategy::Forget(const GAObject& source) { copies.Remove(GAObjectKey(source)); }

bool GACloneStrategy::Lookup(const GAObject& source, GAObject& copy) {
    if (!source.IsIndirect() && trackNext) return false;
    const GAObjectKey* found = copies.Find(GAObjectKey(source));
    if (!found) return false;
    if (found->IsDirect()) {
        copy = GAObject(found->object);
        return true;
    }
    // An indirect copy comes from its document's factory by number.
    auto* doc = static_cast<GADocImp*>(const_cast<void*>(found->doc));
    copy = doc->GetObjectFactory()->GetIndirectObject(
        static_cast<int32_t>(found->number & GAObjectKey::kNumberMask), found->generation);
    return true;
}

GACopiesMap& GACloneStrategy::GetCopies() { return copies; }
