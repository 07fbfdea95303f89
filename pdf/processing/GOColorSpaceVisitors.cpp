#include "pdf/processing/GOColorSpaceVisitors.h"

#include "base/core/GName.h"
#include "pdf/color/GOColorState.h"
#include "pdf/content/GOContainer.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentElements.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOPath.h"
#include "pdf/content/GOProgressStep.h"
#include "pdf/content/GOText.h"
#include "pdf/content/GOTransparencyGroup.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOPageContent.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAName.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOForm.h"
#include "pdf/resources/GOImage.h"
#include "pdf/resources/GOImageResource.h"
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

// The identity of an image resource in the visitors' maps of copies.
GAObjectKey ImageKey(GOImageResource& resource) { return GAObjectKey(resource.GetObject()); }

// Gives the image the copy already made of its resource; false when none is.
bool TakeCopyMade(GOImage& object, const GHashMap<GAObjectKey, GRef<GOImageResource>>& images) {
    GOImageResource* resource = object.GetResource();
    if (resource == nullptr) return false;
    const GRef<GOImageResource>* copy = images.Find(ImageKey(*resource));
    if (copy == nullptr) return false;
    object.SetReplacementColorSpace(nullptr);
    object.SetResource(copy->Get());
    return true;
}

// For a stencil mask its stencil colour's space (which may be missing),
// else its own; null without one.
template <class Image>
GOColorSpaceResource* ImageSpace(Image& image) {
    if (image.IsImageMask()) {
        const GOColor& stencil = image.GetStencilColor();
        return stencil.GetSpace();
    }
    return image.GetColorSpace();
}

// The space a replacement looks at below space: the alternate of a
// Separation or DeviceN space (the space its tints resolve into), else the
// base space; space itself when there is none.
GOColorSpaceResource* Below(GOColorSpaceResource& space) {
    const int32_t family = space.GetFamily();
    if (family == F::kSeparation || family == F::kDeviceN) return space.GetResolvedSpace();
    return space.GetBaseSpace();
}

// The array element that names the space below: a palette's base, an
// alternate, the base of an uncoloured pattern (the base array of the
// model's tiling space); invalid for other families.
GAObject NamedBelow(const GOColorSpaceResource& space) {
    const GAObject object = space.GetObject();
    if (object.GetType() != kGAArrayType) return GAObject();
    int32_t index = 0;
    switch (space.GetFamily()) {
        case F::kIndexed:
            index = 1;
            break;
        case F::kSeparation:
        case F::kDeviceN:
            index = 2;
            break;
        case F::kUncoloredTilingPattern: {
            const GAArray array(object);
            if (array.GetCount() < 3 || array.Get(2).GetType() != kGAArrayType) return GAObject();
            const GAArray base(array.Get(2));
            return base.GetCount() > 1 ? base.Get(1) : GAObject();
        }
        default:
            return GAObject();
    }
    const GAArray array(object);
    return array.GetCount() > index ? array.Get(index) : GAObject();
}

}  // namespace

// The replacing base.

GOColorSpaceReplacer::~GOColorSpaceReplacer() = default;

bool GOColorSpaceReplacer::PrepareBelow(GOColorSpaceResource* space, int32_t depth) {
    if (space == nullptr || depth > kMaxDepth) return false;
    if (space->GetFamily() == F::kColoredTilingPattern) return false;
    GOColorSpaceResource* below = Below(*space);
    if (below == nullptr || below == space) return false;
    if (!PrepareReplacement(below)) return false;
    RecordNamedBelow(*space, *below);
    return true;
}

// The document's device space has a name object of its own, not the one in
// the array above it, and a clone finds substitutes by object: the array's
// name takes the device space's substitute.
void GOColorSpaceReplacer::RecordNamedBelow(GOColorSpaceResource& space, GOColorSpaceResource& below) {
    const int32_t family = below.GetFamily();
    if (DeviceIndex(family) < 0) return;
    const GRef<GOColorSpaceResource>* substitute = substitutes.Find(GAObjectKey(below.GetObject()));
    if (substitute == nullptr) return;
    const GAObject element = NamedBelow(space);
    if (!element.IsValid() || element.GetType() != kGANameType || element.IsIndirect() ||
        element.IsSame(below.GetObject()))
        return;
    if (GOColorSpaceResource::FamilyOfName(GAName(element).GetBytes()) == family)
        strategy.ObjectReplaced(element, (*substitute)->GetObject());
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

void GOColorSpaceReplacer::ReplaceGroupSpace(GOTransparencyGroup& group) {
    if (!group.IsTransparencyGroup()) return;
    if (GRef<GOColorSpaceResource> r = Replace(group.GetGroupColorSpace())) group.SetGroupColorSpace(r.Get());
}

void GOColorSpaceReplacer::Visit(GOPageContent& object) {
    GOContainer* container = object.GetContainer();
    if (GOPage* page = container != nullptr ? container->GetPage() : nullptr) ReplaceGroupSpace(*page);
}

void GOColorSpaceReplacer::Visit(GOForm& object) {
    GOGraphicState state;
    object.GetInitialGraphicState(state, false);
    bool replaced = false;
    if (GRef<GOColorSpaceResource> r = Replace(state.GetFillColor().GetSpace())) {
        state.SetFillColorSpace(r.Get());
        replaced = true;
    }
    if (GRef<GOColorSpaceResource> r = Replace(state.GetStrokeColor().GetSpace())) {
        state.SetStrokeColorSpace(r.Get());
        replaced = true;
    }
    if (replaced) object.SetGraphicState(state);
    ReplaceGroupSpace(object);
}

template <class Stencil>
bool GOColorSpaceReplacer::ReplaceStencilColor(Stencil& image) {
    GRef<GOColorSpaceResource> r = Replace(image.GetStencilColor().GetSpace());
    if (!r) return false;
    GOColor moved(image.GetStencilColor());
    moved.SetColorSpace(r.Get());
    image.SetStencilColor(moved);
    return true;
}

void GOColorSpaceReplacer::Visit(GOInlineImage& object) {
    if (object.IsImageMask()) {
        ReplaceStencilColor(object);
        return;
    }
    if (GRef<GOColorSpaceResource> r = Replace(object.GetColorSpace())) object.SetColorSpace(r.Get());
}

void GOColorSpaceReplacer::Visit(GOShading& object) {
    if (GRef<GOColorSpaceResource> r = Replace(object.GetColorSpace())) object.SetColorSpace(r.Get());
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

void GOReplaceWithDefaultCS::Visit(GOImage& object) {
    if (object.IsImageMask()) {
        ReplaceStencilColor(object);
        return;
    }
    if (GRef<GOColorSpaceResource> r = Replace(object.GetColorSpace()))
        object.SetReplacementColorSpace(r.Get());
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

void GOReplaceWithDeviceCS::Visit(GOImage& object) {
    GRef<GOImageResource> before(object.GetResource());
    if (TakeCopyMade(object, images)) return;
    if (object.IsImageMask()) {
        ReplaceStencilColor(object);
        return;
    }
    GRef<GOColorSpaceResource> r = Replace(object.GetColorSpace());
    if (!r) return;
    object.SetReplacementColorSpace(nullptr);
    // The resource may hold the device space already: the stand-in was all.
    GOColorSpaceResource* own = object.GetColorSpace();
    if (own != nullptr && own->IsEqual(*r)) return;
    object.SetColorSpace(r.Get());
    if (before && object.GetResource() != before.Get())
        images.Set(ImageKey(*before), GRef<GOImageResource>(object.GetResource()));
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

void GOVGetDefaultAndDeviceColorspaceUsage::Visit(GOForm& object) {
    // What the form is drawn with counts even when the rest could not change
    // the answer.
    GOGraphicState state;
    object.GetInitialGraphicState(state, false);
    // Renderers look Default spaces up through the resources of the contents
    // that draw a form, so the form's own content may take this content's:
    // they stay (counted as used) whatever the rest uses.
    for (int32_t i = 0; i < 3; ++i) usage.defaultUsed[i] = usage.defaultUsed[i] || compared[i];
    Examine(state.GetFillColor().GetSpace());
    Examine(state.GetStrokeColor().GetSpace());
    if (object.IsTransparencyGroup()) Examine(object.GetGroupColorSpace());
}

void GOVGetDefaultAndDeviceColorspaceUsage::Visit(GOImage& object) {
    if (!IsComplete()) Examine(ImageSpace(object));
}

void GOVGetDefaultAndDeviceColorspaceUsage::Visit(GOInlineImage& object) {
    if (!IsComplete()) Examine(ImageSpace(object));
}

void GOVGetDefaultAndDeviceColorspaceUsage::Visit(GOShading& object) {
    if (!IsComplete()) Examine(object.GetColorSpace());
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

// Images keeping their Default space.

GOVSaveImageDefaultColorspace::GOVSaveImageDefaultColorspace(const GODefaultFamilies& families)
    : families(families) {}

GOVSaveImageDefaultColorspace::~GOVSaveImageDefaultColorspace() = default;

void GOVSaveImageDefaultColorspace::Visit(GOImage& object) {
    GRef<GOImageResource> before(object.GetResource());
    if (TakeCopyMade(object, images)) return;
    GOColorSpaceResource* space = ImageSpace(object);
    for (int32_t depth = 0; space != nullptr && depth <= kMaxDepth; ++depth) {
        const int32_t family = space->GetFamily();
        if (family != F::kIndexed && family != F::kShadingPattern && family != F::kUncoloredTilingPattern)
            break;
        GOColorSpaceResource* base = space->GetBaseSpace();
        if (base == space) break;
        space = base;
    }
    if (space == nullptr || !space->IsUniform()) return;
    const int32_t n = ComponentCount(*space);
    bool wanted = false;
    for (int32_t i = 0; i < 3; ++i) wanted = wanted || (n == kComponents[i] && Enabled(families, i));
    if (!wanted || !object.ApplyReplacementColorSpace()) return;
    if (before && object.GetResource() != before.Get())
        images.Set(ImageKey(*before), GRef<GOImageResource>(object.GetResource()));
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
    GODefaultFamilies saveImages;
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
        if (usage.defaultUsed[i] && usage.deviceUsed[i])
            (i == 0 ? saveImages.cmyk : i == 1 ? saveImages.rgb : saveImages.gray) = true;
    }
    if (saveImages.Any()) {
        GOVSaveImageDefaultColorspace saver(saveImages);
        RunOver(content, saver);
    }
    if (toDevice.Any()) {
        GOReplaceWithDeviceCS replacer(resources, toDevice);
        RunOver(content, replacer);
    }
}

void GOApplyDefaultColorSpaces(GOContent& content, GOResourceManager& resources) {
    GRef<GOColorSpaceResource> cmyk = resources.GetDefaultCMYK();
    GRef<GOColorSpaceResource> rgb = resources.GetDefaultRGB();
    GRef<GOColorSpaceResource> gray = resources.GetDefaultGray();
    GOReplaceWithDefaultCS::DropDeviceDefaults(cmyk, rgb, gray);
    if (!cmyk && !rgb && !gray) return;
    GOProgressStep step(0);
    GOReplaceWithDefaultCS replacer(cmyk.Get(), rgb.Get(), gray.Get());
    RunOver(content, replacer);
}
