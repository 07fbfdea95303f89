#pragma once

#include "base/core/GHashMap.h"
#include "base/core/GRef.h"
#include "pdf/content/GOException.h"
#include "pdf/objects/GAObjectKey.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVDefault.h"

class GOColor;
class GOColorSpaceResource;
class GOContainer;
class GOContent;
class GOImageResource;
class GOResourceManager;
class GOTransparencyGroup;

// The colour families of the Default spaces, in the order CMYK, RGB, Gray.
struct GODefaultFamilies {
    bool cmyk = false;
    bool rgb = false;
    bool gray = false;
    bool Any() const { return cmyk || rgb || gray; }
};

// The base of the two replacing visitors: each path's and text's fill and
// stroke space, a form's drawing colours, the spaces of images, inline
// images and shadings, and a page's or form's group space, is offered to
// PrepareReplacement; when it answers true the space rebuilt around the
// recorded substitutes takes its place. A run covers the objects of the one
// content it is given.
class GOColorSpaceReplacer : public GOVDefault {
public:
    GOColorSpaceReplacer() = default;
    ~GOColorSpaceReplacer() override;

    using GOVDefault::Visit;
    void Visit(GOPageContent& object) override;
    void Visit(GOPath& object) override;
    void Visit(GOText& object) override;
    void Visit(GOForm& object) override;
    void Visit(GOInlineImage& object) override;
    void Visit(GOShading& object) override;

    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    GExceptionHandler* GetExceptionHandler() override { return &handler; }

protected:
    // Whether space or a space below it (a palette's base, an alternate) is
    // replaced; records the pairs with the strategy.
    virtual bool PrepareReplacement(GOColorSpaceResource* space) = 0;
    // The space below space that the replacement looks at; null when none.
    bool PrepareBelow(GOColorSpaceResource* space, int32_t depth);
    // The substitute of space, or null when it stays.
    GRef<GOColorSpaceResource> Replace(GOColorSpaceResource* space);
    // The fill and the stroke space of a path or text.
    template <class Painted>
    void ReplaceColors(Painted& object);
    // Records substitute for space with the strategy, and for space itself.
    void Record(GOColorSpaceResource* space, GOColorSpaceResource* substitute);
    // The device name that gives below in space's array recorded as below is.
    void RecordNamedBelow(GOColorSpaceResource& space, GOColorSpaceResource& below);
    void ReplaceGroupSpace(GOTransparencyGroup& group);
    // A stencil mask's colour moved into the substitute of its space; false
    // when it stays.
    template <class Stencil>
    bool ReplaceStencilColor(Stencil& image);

    GOProcessingStrategyDefault strategy;
    // The recorded spaces by their PDF objects: what a recorded space itself
    // becomes.
    GHashMap<GAObjectKey, GRef<GOColorSpaceResource>> substitutes;
    GODefaultExHandler handler;
};

// Every use of DeviceCMYK, DeviceRGB and DeviceGray (also as the base of a
// palette or an alternate) becomes the matching Default space.
class GOReplaceWithDefaultCS : public GOColorSpaceReplacer {
public:
    // Each space is kept only when its component count fits its family (4,
    // 3, 1); the caller keeps them alive meanwhile.
    GOReplaceWithDefaultCS(GOColorSpaceResource* cmyk, GOColorSpaceResource* rgb, GOColorSpaceResource* gray);
    ~GOReplaceWithDefaultCS() override;

    // Clears each Default space that is itself the device space of its
    // family.
    static void DropDeviceDefaults(GRef<GOColorSpaceResource>& cmyk, GRef<GOColorSpaceResource>& rgb,
                                   GRef<GOColorSpaceResource>& gray);

    using GOColorSpaceReplacer::Visit;
    // The substitute stands in for the image's own space; the image
    // resource stays as it is.
    void Visit(GOImage& object) override;

protected:
    bool PrepareReplacement(GOColorSpaceResource* space) override;

private:
    GOColorSpaceResource* defaultCMYK = nullptr;
    GOColorSpaceResource* defaultRGB = nullptr;
    GOColorSpaceResource* defaultGray = nullptr;
};

// The opposite for the families asked for: every space equal to the
// manager's Default space of such a family becomes the device space again.
class GOReplaceWithDeviceCS : public GOColorSpaceReplacer {
public:
    GOReplaceWithDeviceCS(GOResourceManager& resources, const GODefaultFamilies& families);
    ~GOReplaceWithDeviceCS() override;

    using GOColorSpaceReplacer::Visit;
    // A stand-in space is dropped; an image resource whose own space is
    // replaced is copied once, and every image over it takes the copy.
    void Visit(GOImage& object) override;

protected:
    bool PrepareReplacement(GOColorSpaceResource* space) override;

private:
    GRef<GOColorSpaceResource> defaults[3];
    GRef<GOColorSpaceResource> devices[3];
    GHashMap<GAObjectKey, GRef<GOImageResource>> images;
};

// Per family, whether the resources define the Default space, whether a
// space equal to it is used and whether the device space is used.
struct GOColorSpaceUsage {
    bool defined[3] = {false, false, false};
    bool defaultUsed[3] = {false, false, false};
    bool deviceUsed[3] = {false, false, false};
};

// Surveys a content's colour spaces against its resources' Default spaces.
class GOVGetDefaultAndDeviceColorspaceUsage : public GOVDefault {
public:
    GOVGetDefaultAndDeviceColorspaceUsage(GOResourceManager& resources, GOColorSpaceUsage& usage);
    ~GOVGetDefaultAndDeviceColorspaceUsage() override;

    using GOVDefault::Visit;
    void Visit(GOContent& object) override;
    void Visit(GOPageContent& object) override;
    void Visit(GOForm& object) override;
    void Visit(GOPath& object) override;
    void Visit(GOText& object) override;
    void Visit(GOImage& object) override;
    void Visit(GOInlineImage& object) override;
    void Visit(GOShading& object) override;
    void Visit(GOColorSpaceResource& object) override;

    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    GExceptionHandler* GetExceptionHandler() override { return &handler; }

private:
    // Nothing the rest of the content uses can change the answer.
    bool IsComplete() const;
    void Examine(GOColorSpaceResource* space, int32_t depth = 0);
    void ExamineColors(const GOColor& fill, const GOColor& stroke);

    GOProcessingStrategyDefault strategy;
    GODefaultExHandler handler;
    GOResourceManager& resources;
    GOColorSpaceUsage& usage;
    GRef<GOColorSpaceResource> compared[3];
};

// Writes the stand-in space that GOReplaceWithDefaultCS gave an image of the
// families asked for into a copy of its image resource, so that the image
// keeps its Default space when the Default entry leaves the resources.
// Images that share a resource share its copy. Nothing else is changed.
class GOVSaveImageDefaultColorspace : public GOVDefault {
public:
    explicit GOVSaveImageDefaultColorspace(const GODefaultFamilies& families);
    ~GOVSaveImageDefaultColorspace() override;

    using GOVDefault::Visit;
    void Visit(GOImage& object) override;
    void Visit(GOForm&) override {}
    void Visit(GOPageContent&) override {}
    void Visit(GOPath&) override {}
    void Visit(GOText&) override {}
    void Visit(GOInlineImage&) override {}
    void Visit(GOShading&) override {}

    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    GExceptionHandler* GetExceptionHandler() override { return &handler; }

private:
    GOProcessingStrategyDefault strategy;
    GODefaultExHandler handler;
    GODefaultFamilies families;
    GHashMap<GAObjectKey, GRef<GOImageResource>> images;
};

// The generator's steps around writing a content: before, the Default
// entries the content cannot keep are dropped (images keeping their Default
// space in their own resource) and the spaces equal to a kept Default space
// become device spaces again; after, the device spaces take the Default
// spaces again, as they do at the end of every parse.
// container, when there is one, drops its cached Default spaces too.
void GOPrepareDefaultColorSpaces(GOContainer* container, GOContent& content, GOResourceManager& resources);
void GOApplyDefaultColorSpaces(GOContent& content, GOResourceManager& resources);
