#include "pdf/objects/GACloneStrategy.h"

#include "pdf/objects/GAObjectUtils.h"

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
    copy = GAObjectFromKey(*found);
    return true;
}

GACopiesMap& GACloneStrategy::GetCopies() { return copies; }
