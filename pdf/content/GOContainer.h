#pragma once

#include <cstdint>

#include "base/core/GMatrix.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "pdf/processing/GOObjectKindSet.h"

class GOCloneStrategy;
class GOColorSpaceResource;
class GOContent;
class GOGraphicState;
class GOPage;
class GOResourceManager;
class GOVisitor;

// The owner of a content (a page, a form, an appearance, a soft mask, a
// tiling pattern, a glyph): it knows the graphic-state parameters its
// content uses and keeps its default colour spaces at hand.
class GOContainer {
public:
    // Bits of the graphic-state parameters.
    using ParameterMask = uint64_t;

    GOContainer();
    // The masks and flags copied; the default colour spaces mapped through
    // strategy.
    GOContainer(const GOContainer& other, GOCloneStrategy* strategy);
    virtual ~GOContainer();
    GOContainer& operator=(const GOContainer&) = delete;

    // The content, built on first use.
    virtual GOContent* GetContent() = 0;
    virtual GOResourceManager* GetResourceManager() = 0;
    // The graphic state the content's parse starts from; the default state
    // (state left as given) by default.
    virtual void GetInitialGraphicState(GOGraphicState& state) const;
    // Stores the three masks and marks the usage known.
    virtual void SetParameterUsage(ParameterMask used, ParameterMask nestedUsed, ParameterMask nestedOther);
    // {container}.
    virtual const GOObjectKindSet& GetKindSet() const;
    // Hands the content to visitor.
    virtual void Process(GOVisitor* visitor) = 0;

    // What the traversal context asks when it enters the content. The
    // matrix of the content's own space: a form's Matrix, a tiling pattern's
    // Matrix, an appearance stream's Matrix; the identity by default.
    virtual GMatrix GetContentMatrix();
    // The matrix of the object that places the content (a form use's);
    // the identity by default.
    virtual GMatrix GetPlacementMatrix();
    // The box of the content in its own space (an appearance stream's
    // BBox); false, box untouched, without one.
    virtual bool GetContentBBox(GRect& box);
    // The page whose content this is; null but for a page.
    virtual GOPage* GetPage();

    // Each keeps a reference and stores the space in the ColorSpace category
    // of the resources (null removes it).
    void SetDefaultCMYK(GOColorSpaceResource* space);
    void SetDefaultGray(GOColorSpaceResource* space);
    void SetDefaultRGB(GOColorSpaceResource* space);
    GOColorSpaceResource* GetDefaultCMYK() const {
        SettleDefaultColorSpaces();
        return defaultCMYK.Get();
    }
    GOColorSpaceResource* GetDefaultGray() const {
        SettleDefaultColorSpaces();
        return defaultGray.Get();
    }
    GOColorSpaceResource* GetDefaultRGB() const {
        SettleDefaultColorSpaces();
        return defaultRGB.Get();
    }
    // Reads the three from the resource manager; all null without one.
    void UpdateDefaultColorSpaces();

    void SetInheritedParameters(ParameterMask mask) { inherited = mask; }
    ParameterMask GetInheritedParameters() const { return inherited; }
    ParameterMask GetUsedParameters() const { return used; }
    ParameterMask GetNestedUsedParameters() const { return nestedUsed; }
    ParameterMask GetNestedOtherParameters() const { return nestedOther; }
    ParameterMask GetNestedSetParameters() const { return nestedSet; }
    void SetNestedSetParameters(ParameterMask mask) { nestedSet = mask; }
    bool IsUsageKnown() const { return usageKnown; }
    // The usage of a form the content draws changed: the nested masks are
    // computed again when next asked for.
    void MarkUsageUnknown() { usageKnown = false; }
    // Fills the nested masks from the forms of the content, computing a
    // form's usage first when it is not known. Forms nested deeper than
    // kMaxNesting, or in a cycle, count as using every parameter.
    void ComputeParameterUsage();

    static constexpr int32_t kMaxNesting = 256;

protected:
    void SetUsageKnown(bool known) { usageKnown = known; }
    // The default colour spaces are read when first asked for, by
    // ReadDeferredDefaultColorSpaces.
    void DeferDefaultColorSpaces() { defaultsDeferred = true; }
    virtual void ReadDeferredDefaultColorSpaces() { UpdateDefaultColorSpaces(); }
    // Reads them now when they wait to be read.
    void SettleDefaultColorSpaces() const {
        if (!defaultsDeferred) return;
        defaultsDeferred = false;
        const_cast<GOContainer*>(this)->ReadDeferredDefaultColorSpaces();
    }

private:
    void ComputeParameterUsage(int32_t depth);

    ParameterMask nestedSet = 0;
    ParameterMask used = 0;
    ParameterMask nestedUsed = 0;
    ParameterMask nestedOther = ~ParameterMask(0);
    GRef<GOColorSpaceResource> defaultCMYK;
    GRef<GOColorSpaceResource> defaultGray;
    GRef<GOColorSpaceResource> defaultRGB;
    bool usageKnown = true;
    // Set while the usage is computed: a form met again is in a cycle.
    bool computing = false;
    mutable bool defaultsDeferred = false;
    ParameterMask inherited = 0;
};
