#include "pdf/content/GOContainer.h"

#include "base/core/GName.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOResourceManager.h"

namespace {

const GName kDefaultCMYK("DefaultCMYK");
const GName kDefaultGray("DefaultGray");
const GName kDefaultRGB("DefaultRGB");

GOColorSpaceResource* Mapped(GOCloneStrategy* strategy, GOColorSpaceResource* space) {
    if (strategy == nullptr || space == nullptr) return space;
    return static_cast<GOColorSpaceResource*>(strategy->MapResource(space));
}

}  // namespace

GOContainer::GOContainer(const GOContainer& other, GOCloneStrategy* strategy)
    : nestedSet(other.nestedSet),
      used(other.used),
      nestedUsed(other.nestedUsed),
      nestedOther(other.nestedOther),
      defaultCMYK(Mapped(strategy, other.GetDefaultCMYK())),
      defaultGray(Mapped(strategy, other.GetDefaultGray())),
      defaultRGB(Mapped(strategy, other.GetDefaultRGB())),
      usageKnown(other.usageKnown),
      inherited(other.inherited) {}

GOContainer::GOContainer() = default;

GOContainer::~GOContainer() = default;

void GOContainer::SetParameterUsage(ParameterMask usedMask, ParameterMask nestedUsedMask,
                                    ParameterMask nestedOtherMask) {
    used = usedMask;
    nestedUsed = nestedUsedMask;
    nestedOther = nestedOtherMask;
    usageKnown = true;
}

const GOObjectKindSet& GOContainer::GetKindSet() const {
    static const GOObjectKindSet kinds(GOObjectKind::kContainer);
    return kinds;
}

void GOContainer::GetInitialGraphicState(GOGraphicState&) const {}

GMatrix GOContainer::GetContentMatrix() { return GMatrix(); }

GMatrix GOContainer::GetPlacementMatrix() { return GMatrix(); }

bool GOContainer::GetContentBBox(GRect&) { return false; }

GOPage* GOContainer::GetPage() { return nullptr; }

void GOContainer::SetDefaultCMYK(GOColorSpaceResource* space) {
    SettleDefaultColorSpaces();
    defaultCMYK.Reset(space);
    if (GOResourceManager* manager = GetResourceManager()) manager->SetDefaultColorSpace(kDefaultCMYK, space);
}

void GOContainer::SetDefaultGray(GOColorSpaceResource* space) {
    SettleDefaultColorSpaces();
    defaultGray.Reset(space);
    if (GOResourceManager* manager = GetResourceManager()) manager->SetDefaultColorSpace(kDefaultGray, space);
}

void GOContainer::SetDefaultRGB(GOColorSpaceResource* space) {
    SettleDefaultColorSpaces();
    defaultRGB.Reset(space);
    if (GOResourceManager* manager = GetResourceManager()) manager->SetDefaultColorSpace(kDefaultRGB, space);
}

void GOContainer::UpdateDefaultColorSpaces() {
    defaultsDeferred = false;
    GOResourceManager* manager = GetResourceManager();
    if (manager == nullptr) {
        defaultCMYK = nullptr;
        defaultGray = nullptr;
        defaultRGB = nullptr;
        return;
    }
    defaultCMYK = manager->GetDefaultCMYK();
    defaultGray = manager->GetDefaultGray();
    defaultRGB = manager->GetDefaultRGB();
}

void GOContainer::ComputeParameterUsage() { ComputeParameterUsage(0); }

void GOContainer::ComputeParameterUsage(int32_t depth) {
    GOContent* content = GetContent();
    if (content == nullptr) return;
    computing = true;
    ParameterMask other = nestedOther;
    ParameterMask nested = nestedUsed;
    const GOObjectKindSet form(GOObjectKind::kForm);
    for (int32_t i = 0; i < content->GetCount(); ++i) {
        GOContentObject* object = content->GetObject(i);
        if (!object->GetKindSet().Intersects(form)) continue;
        GOContainer* inner = object->GetNestedContainer();
        if (inner == nullptr) continue;
        if (inner->computing || depth >= kMaxNesting) {
            other = ~ParameterMask(0);
            continue;
        }
        if (!inner->usageKnown) inner->ComputeParameterUsage(depth + 1);
        other |= inner->nestedOther & ~inner->nestedSet;
        nested |= (inner->used | inner->nestedUsed) & ~inner->nestedSet;
    }
    computing = false;
    SetParameterUsage(used, nested, other);
}
