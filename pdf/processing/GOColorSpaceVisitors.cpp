#include "pdf/processing/GOColorSpaceVisitors.h"

#include "base/core/GName.h"
#include "pdf/color/GOColorState.h"
#include "pdf/content/GOContainer.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOPath.h"
#include "pdf/content/GOText.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOPageContent.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOResourceManager.h"

namespace {

using F = GOColorSpaceResource::Family;

// Palettes over palettes end here.
constexpr int32_t kMaxDepth = 16;

// 0 CMYK, 1 RGB, 2 Gray; -1 for another family.
int32_t DeviceIndex(int32_t family) {
    switch (family) {
        case F::kDeviceCMYK:
            return 0;
        case F::kDeviceRGB:
            return 1;
        case F::kDeviceGray:
            return 2;
        default:
            return -1;
    }
}

constexpr int32_t kComponents[3] = {4, 3, 1};

int32_t ComponentCount(GOColorSpaceResource& space) {
    if (!space.GetKindSet().Contains(GOObjectKind::kUniformColorSpace)) return 0;
    return static_cast<GOUniformColorSpace&>(space).GetComponentCount();
}

bool Enabled(const GODefaultFamilies& families, int32_t i) {
    return i == 0 ? families.cmyk : i == 1 ? families.rgb : families.gray;
}

GRef<GOColorSpaceResource> ManagerDefault(GOResourceManager& resources, int32_t i) {
    return i == 0   ? resources.GetDefaultCMYK()
           : i == 1 ? resources.GetDefaultRGB()
                    : resources.GetDefaultGray();
}

void RunOver(GOContent& content, GOVisitor& visitor) { content.Accept(&visitor); }

// The space a replacement looks at below space: the alternate of a
// Separation or DeviceN space (the space its tints resolve into), else the
// base space; space itself when there is none.
GOColorSpaceResource* Below(GOColorSpaceResource& space) {
    const int32_t family = space.GetFamily();
    if (family == F::kSeparation || family == F::kDeviceN) return space.GetResolvedSpace();
    return space.GetBaseSpace();
}

}  // namespace

// The replacing base.

GOColorSpaceReplacer::~GOColorSpaceReplacer() = default;

bool GOColorSpaceReplacer::PrepareBelow(GOColorSpaceResource* space, int32_t depth) {
    if (space == nullptr || depth > kMaxDepth) return false;
    if (space->GetFamily() == F::kColoredTilingPattern) return false;
    GOColorSpaceResource* below = Below(*space);
    if (below == nullptr || below == space) return false;
    return PrepareReplacement(below);
}

GRef<GOColorSpaceResource> GOColorSpaceReplacer::Replace(GOColorSpaceResource* space) {
    if (space == nullptr) return nullptr;
    GRef<GOColorSpaceResource> held(space);
    if (!PrepareReplacement(space)) return nullptr;
    if (const GRef<GOColorSpaceResource>* direct = substitutes.Find(GAObjectKey(space->GetObject())))
        return *direct;
    GRef<GOResource> clone = strategy.CloneResource(space);
    if (!clone) return nullptr;
    return GRef<GOColorSpaceResource>(static_cast<GOColorSpaceResource*>(clone.Get()));
}

void GOColorSpaceReplacer::Record(GOColorSpaceResource* space, GOColorSpaceResource* substitute) {
    strategy.ResourceReplaced(space, substitute, false);
    substitutes.Set(GAObjectKey(space->GetObject()), GRef<GOColorSpaceResource>(substitute));
}

template <class Painted>
void GOColorSpaceReplacer::ReplaceColors(Painted& object) {
    if (GRef<GOColorSpaceResource> r = Replace(object.GetFillColor().GetSpace()))
        object.SetFillColorSpace(r.Get());
    if (GRef<GOColorSpaceResource> r = Replace(object.GetStrokeColor().GetSpace()))
        object.SetStrokeColorSpace(r.Get());
}

void GOColorSpaceReplacer::Visit(GOPath& object) { ReplaceColors(object); }

void GOColorSpaceReplacer::Visit(GOText& object) { ReplaceColors(object); }

void GOColorSpaceReplacer::Visit(GOPageContent& object) {
    GOContainer* container = object.GetContainer();
    GOPage* page = container != nullptr ? container->GetPage() : nullptr;
    if (page == nullptr || !page->IsTransparencyGroup()) return;
    if (GRef<GOColorSpaceResource> r = Replace(page->GetGroupColorSpace())) page->SetGroupColorSpace(r.Get());
}

// Device to Default.

GOReplaceWithDefaultCS::GOReplaceWithDefaultCS(GOColorSpaceResource* cmyk, GOColorSpaceResource* rgb,
                                               GOColorSpaceResource* gray) {
    GOColorSpaceResource* given[3] = {cmyk, rgb, gray};
    GOColorSpaceResource** kept[3] = {&defaultCMYK, &defaultRGB, &defaultGray};
    // A space whose count is not known here (0) is taken at its word.
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t n = given[i] != nullptr ? ComponentCount(*given[i]) : -1;
        if (n == kComponents[i] || n == 0) *kept[i] = given[i];
    }
}

GOReplaceWithDefaultCS::~GOReplaceWithDefaultCS() = default;

void GOReplaceWithDefaultCS::DropDeviceDefaults(GRef<GOColorSpaceResource>& cmyk,
                                                GRef<GOColorSpaceResource>& rgb,
                                                GRef<GOColorSpaceResource>& gray) {
    if (cmyk && cmyk->GetFamily() == F::kDeviceCMYK) cmyk = nullptr;
    if (rgb && rgb->GetFamily() == F::kDeviceRGB) rgb = nullptr;
    if (gray && gray->GetFamily() == F::kDeviceGray) gray = nullptr;
}

bool GOReplaceWithDefaultCS::PrepareReplacement(GOColorSpaceResource* space) {
    if (space == nullptr) return false;
    const int32_t i = DeviceIndex(space->GetFamily());
    if (i < 0) return PrepareBelow(space, 0);
    GOColorSpaceResource* substitute = i == 0 ? defaultCMYK : i == 1 ? defaultRGB : defaultGray;
    if (substitute == nullptr) return false;
    Record(space, substitute);
    return true;
}

// Default to device.

GOReplaceWithDeviceCS::GOReplaceWithDeviceCS(GOResourceManager& resources,
                                             const GODefaultFamilies& families) {
    static const char* const names[3] = {"DeviceCMYK", "DeviceRGB", "DeviceGray"};
    for (int32_t i = 0; i < 3; ++i) {
        if (!Enabled(families, i)) continue;
        defaults[i] = ManagerDefault(resources, i);
        devices[i] = resources.GetColorSpace(GName(names[i]));
    }
}

GOReplaceWithDeviceCS::~GOReplaceWithDeviceCS() = default;

bool GOReplaceWithDeviceCS::PrepareReplacement(GOColorSpaceResource* space) {
    if (space == nullptr) return false;
    for (int32_t i = 0; i < 3; ++i) {
        if (defaults[i] && devices[i] && space->IsEqual(*defaults[i])) {
            Record(space, devices[i].Get());
            return true;
        }
    }
    return PrepareBelow(space, 0);
}

// The survey.

GOVGetDefaultAndDeviceColorspaceUsage::GOVGetDefaultAndDeviceColorspaceUsage(GOResourceManager& resources,
                                                                             GOColorSpaceUsage& usage)
    : resources(resources), usage(usage) {
    usage = GOColorSpaceUsage();
}

GOVGetDefaultAndDeviceColorspaceUsage::~GOVGetDefaultAndDeviceColorspaceUsage() = default;

bool GOVGetDefaultAndDeviceColorspaceUsage::IsComplete() const {
    for (int32_t i = 0; i < 3; ++i)
        if (usage.defined[i] && !(usage.defaultUsed[i] && usage.deviceUsed[i])) return false;
    return true;
}

void GOVGetDefaultAndDeviceColorspaceUsage::Visit(GOContent&) {
    static const int32_t families[3] = {F::kDeviceCMYK, F::kDeviceRGB, F::kDeviceGray};
    for (int32_t i = 0; i < 3; ++i) {
        GRef<GOColorSpaceResource> space = ManagerDefault(resources, i);
        usage.defined[i] = static_cast<bool>(space);
        compared[i] = space && space->GetFamily() != families[i] ? space : nullptr;
    }
}

void GOVGetDefaultAndDeviceColorspaceUsage::Visit(GOPageContent& object) {
    Visit(static_cast<GOContent&>(object));
    GOContainer* container = object.GetContainer();
    GOPage* page = container != nullptr ? container->GetPage() : nullptr;
    if (page != nullptr && page->IsTransparencyGroup()) Examine(page->GetGroupColorSpace());
}

void GOVGetDefaultAndDeviceColorspaceUsage::ExamineColors(const GOColor& fill, const GOColor& stroke) {
    if (!IsComplete()) Examine(fill.GetSpace());
    if (!IsComplete()) Examine(stroke.GetSpace());
}

void GOVGetDefaultAndDeviceColorspaceUsage::Visit(GOPath& object) {
    ExamineColors(object.GetFillColor(), object.GetStrokeColor());
}

void GOVGetDefaultAndDeviceColorspaceUsage::Visit(GOText& object) {
    ExamineColors(object.GetFillColor(), object.GetStrokeColor());
}

void GOVGetDefaultAndDeviceColorspaceUsage::Examine(GOColorSpaceResource* space, int32_t depth) {
    if (space == nullptr || depth > kMaxDepth) return;
    Visit(*space);
    if (DeviceIndex(space->GetFamily()) >= 0 || space->GetFamily() == F::kColoredTilingPattern) return;
    GOColorSpaceResource* below = Below(*space);
    if (below != nullptr && below != space) Examine(below, depth + 1);
}

void GOVGetDefaultAndDeviceColorspaceUsage::Visit(GOColorSpaceResource& object) {
    const int32_t device = DeviceIndex(object.GetFamily());
    if (device >= 0) {
        usage.deviceUsed[device] = true;
        return;
    }
    if (!object.IsUniform()) return;
    // Equal spaces have equal counts; a count not known here (0) leaves the
    // comparison to decide.
    const int32_t n = ComponentCount(object);
    for (int32_t i = 0; i < 3; ++i)
        if ((n == kComponents[i] || n == 0) && !usage.defaultUsed[i] && compared[i] &&
            compared[i]->IsEqual(object))
            usage.defaultUsed[i] = true;
}

// The generator's steps.

void GOPrepareDefaultColorSpaces(GOContainer* container, GOContent& content, GOResourceManager& resources) {
    // Without Default spaces the survey could only answer no.
    if (!resources.GetDefaultCMYK() && !resources.GetDefaultRGB() && !resources.GetDefaultGray()) return;
    GOColorSpaceUsage usage;
    {
        GOVGetDefaultAndDeviceColorspaceUsage survey(resources, usage);
        RunOver(content, survey);
    }
    GODefaultFamilies toDevice;
    for (int32_t i = 0; i < 3; ++i) {
        if (usage.defined[i] && (!usage.defaultUsed[i] || usage.deviceUsed[i])) {
            if (container != nullptr && i == 0) container->SetDefaultCMYK(nullptr);
            if (container != nullptr && i == 1) container->SetDefaultRGB(nullptr);
            if (container != nullptr && i == 2) container->SetDefaultGray(nullptr);
            static const char* const names[3] = {"DefaultCMYK", "DefaultRGB", "DefaultGray"};
            resources.SetDefaultColorSpace(GName(names[i]), nullptr);
        }
        if (usage.defaultUsed[i] && !usage.deviceUsed[i])
            (i == 0 ? toDevice.cmyk : i == 1 ? toDevice.rgb : toDevice.gray) = true;
    }
    if (toDevice.Any()) {
        GOReplaceWithDeviceCS replacer(resources, toDevice);
        RunOver(content, replacer);
    }
}

void GORestoreDefaultColorSpaces(GOContent& content, GOResourceManager& resources) {
    GRef<GOColorSpaceResource> cmyk = resources.GetDefaultCMYK();
    GRef<GOColorSpaceResource> rgb = resources.GetDefaultRGB();
    GRef<GOColorSpaceResource> gray = resources.GetDefaultGray();
    GOReplaceWithDefaultCS::DropDeviceDefaults(cmyk, rgb, gray);
    if (!cmyk && !rgb && !gray) return;
    GOReplaceWithDefaultCS replacer(cmyk.Get(), rgb.Get(), gray.Get());
    RunOver(content, replacer);
}
