#include "pdf/color/GOColorSpaceAccess.h"

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAObjectKey.h"
#include "pdf/objects/GAStream.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOResource.h"

namespace {

// The element that names the space below a family array; -1 for none.
int32_t BelowIndex(const GBuffer& family) {
    if (family == GBuffer("ICCBased") || family == GBuffer("Indexed") || family == GBuffer("Pattern"))
        return 1;
    if (family == GBuffer("Separation") || family == GBuffer("DeviceN")) return 2;
    return -1;
}

}  // namespace

void GORecordReplacedCopy(GOProcessingStrategy& strategy, GOResource& owner) {
    GRef<GOResource> copy = strategy.CloneResource(&owner);
    if (copy) strategy.ResourceReplaced(&owner, copy.Get(), false);
}

void GOProcessBelow(GOResource& owner, GOVisitor* visitor, const std::function<GOResource*()>& below) {
    GOProcessingStrategy* strategy = visitor->GetProcessingStrategy();
    if (strategy == nullptr) return;
    GOVisitGuarded(visitor, [&] {
        if (strategy->ProcessResource(below(), visitor)) GORecordReplacedCopy(*strategy, owner);
    });
}

bool GOLeadsBackTo(const GAObject& start, const GAObject& self) {
    static const GName kAlternate("Alternate");
    const GAObjectKey target(self);
    GAObject at = start;
    for (int32_t step = 0; step < kMaxColorSpaceChain; ++step) {
        if (!at.IsValid() || at.GetType() != kGAArrayType) return false;
        if (GAObjectKey(at) == target) return true;
        const GAArray array(at);
        const GAObject first = array.Get(0);
        if (first.GetType() != kGANameType) return false;
        const GBuffer family = GAName(first).GetBytes();
        const int32_t below = BelowIndex(family);
        if (below < 0) return false;
        at = array.Get(below);
        if (below == 1 && family == GBuffer("ICCBased")) {
            if (at.GetType() != kGAStreamType) return false;
            at = GAStream(at).GetDict().Get(kAlternate);
        }
    }
    return true;
}
