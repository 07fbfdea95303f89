#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GAllocator.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "pdf/content/GOContainer.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/objects/GADict.h"

class GOFormResource;
class GOFunction;
class GOSoftMaskDict;

// The content of a soft mask: one form XObject use that draws the mask's
// group.
class GOSoftMaskContent : public GOContent {
public:
    explicit GOSoftMaskContent(GOSoftMaskDict* owner);
    ~GOSoftMaskContent() override;

    // {object, content, soft-mask content}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // Entered on the traversal context: the visitor's soft-mask content
    // begin, the strategy's walk of the objects, the end; the visitor's
    // exception handler decides on the GExceptions of begin and end.
    void Accept(GOVisitor* visitor) override;
    // While tracking is on, marks also the content that uses the mask (the
    // nearest other content below this one on the traversal context).
    void SetModified() override;

    GOContent* GetEnclosingContent() const;

private:
    GOSoftMaskContent(const GOSoftMaskContent& source, GOCloneStrategy* strategy)
        : GOContent(source, strategy) {}
};

// A soft mask (an SMask dictionary of an ExtGState): its entries S, G, BC
// and TR, the graphic state the mask's group is drawn in, and the content
// made on first use that draws the group. Shared by the transparency parts
// that use it; used by one thread at a time.
class GOSoftMaskDict : public GRefCount, public GFastAllocatable, public GOContainer {
public:
    explicit GOSoftMaskDict(const GADict& dict);
    ~GOSoftMaskDict() override;
    GOSoftMaskDict(const GOSoftMaskDict&) = delete;
    GOSoftMaskDict& operator=(const GOSoftMaskDict&) = delete;

    // This dictionary when the strategy shares the object (shallow); else a
    // new one over the copy, with empty caches, the state cloned and a
    // modified content cloned through strategy.
    GOSoftMaskDict* Clone(GOCloneStrategy* strategy);
    // The content accepts visitor.
    void Process(GOVisitor* visitor) override;
    // Built on first use (not marked modified).
    GOContent* GetContent() override;
    GOResourceManager* GetResourceManager() override { return nullptr; }

    // S is Alpha (true) or Luminosity; the object layer's wrong-type error
    // when S is no name.
    bool IsAlpha() const;
    void SetAlpha(bool alpha);
    // The Group dictionary of the group form; empty without one.
    GADict GetGroupAttributes();
    // Sets it on a copy of the group form, which becomes G.
    void SetGroupAttributes(const GADict& group);
    // BC's numbers; empty when BC is no array.
    void GetBackdrop(std::vector<double>& values) const;
    // An empty list removes BC.
    void SetBackdrop(const std::vector<double>& values);
    // TR's function, null without TR; 1122001 for a TR that is no usable
    // function.
    GOFunction* GetTransferFunction();
    // Null removes TR.
    void SetTransferFunction(GOFunction* function);
    // G's form; the object layer's wrong-type error when G is no stream.
    GOFormResource* GetGroup();
    // A resource becomes G (and the content's form uses it); null only
    // empties the cache.
    void SetGroup(GOFormResource* group);

    // Keeps a copy of state in which the matrix is the identity, there is no
    // clip, the blend mode is Normal, both alphas are 1 and there is no soft
    // mask.
    void SetGraphicState(const GOGraphicState& state);
    const GOGraphicState& GetGraphicState() const { return state; }
    void GetInitialGraphicState(GOGraphicState& out) const override { out = state; }
    const GADict& GetDictionary() const { return dict; }

    // Also given to the content's form.
    void SetInheritedParameters(ParameterMask mask);
    ParameterMask GetInheritedParameters() const { return GOContainer::GetInheritedParameters(); }

private:
    GADict dict;
    GRef<GOFormResource> group;
    GRef<GOFunction> transfer;
    GOGraphicState state;
    std::unique_ptr<GOSoftMaskContent> content;
};
