#pragma once

#include <memory>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GMatrix.h"
#include "base/core/GRef.h"
#include "base/core/GSubjectT.h"
#include "pdf/content/GOContainer.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentElements.h"
#include "pdf/content/GOElement.h"
#include "pdf/content/GOTransparencyGroup.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObject.h"

class GACloneStrategy;
class GDateValue;
class GOColorState;
class GOFormResource;
class GOGraphicState;
class GOLineState;
class GOResourceManager;
class GOTextState;

// The content of a form XObject placement. Its container is the placed
// form; an edit also marks the content that holds the form.
class GOFormContent : public GOContent {
public:
    using GOContent::GOContent;
    // {object, content, form content}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // Entered on the traversal context; the visitor's strategy walks the
    // objects.
    void Accept(GOVisitor* visitor) override;
    void SetModified() override;

private:
    GOFormContent(const GOFormContent& source, GOCloneStrategy* strategy) : GOContent(source, strategy) {}
};

// The use of a form XObject in content (Do): an XObject over the form's
// resource, the container of the form's content (parsed from the stream on
// first use, with a resource manager of its own over the form's Resources)
// and the initial graphic state of that content, kept as the placement sees
// it and, for pattern colours, as the form's own space sees it.
//
// Setters of the stream dictionary make the resource private first (copy
// on write) and rebind the placement to the copy, so that other placements
// of the stream keep theirs. The placements of one resource observe it: an
// in-place regeneration makes the others drop a content they did not
// modify.
class GOForm : public GOXObject, public GOContainer, public GOTransparencyGroup, public GObserverT<> {
public:
    // The most forms a walk enters one inside the other.
    static constexpr int32_t kMaxWalkNesting = 64;

    // With the parts of state.
    GOForm(GOFormResource* resource, const GOGraphicState& state);
    explicit GOForm(GOFormResource* resource);
    // A new form XObject in doc with the box as BBox.
    GOForm(const GADoc& doc, const GRect& box);
    // The same, its content holding copies of objects made through strategy.
    GOForm(const GADoc& doc, const GRect& box, const GArray<GOContentObject*>& objects,
           GOCloneStrategy& strategy);
    // The same, its content holding the objects.
    GOForm(const GADoc& doc, const GRect& box, std::vector<std::unique_ptr<GOContentObject>> objects);
    GOForm(const GOForm& other, GOCloneStrategy* strategy);
    // A modified resource manager's Resources go into the stream only when
    // this placement owns the stream; a failure there is traced under
    // "GOForm", never raised.
    ~GOForm() override;

    // {object, container, content object, element, XObject, form}, for the
    // element and the container alike.
    const GOObjectKindSet& GetKindSet() const override;
    // The resource as the strategy maps it; a modified content as the
    // strategy clones it.
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // On the traversal context as the current form: the clip, the soft mask,
    // the group colour space, the visitor's form operation, the resource
    // and, when the strategy enters form contents, the content; the
    // visitor's exception handler decides on their GExceptions.
    void Accept(GOVisitor* visitor) override;
    void NotifyChanged() override;

    // The BBox under the form's Matrix and the placement's matrix; empty
    // when BBox cannot be read.
    void GetBounds(GRect& out, int32_t space) const override;
    // The quad contains the form's box, or the box contains the quad, or
    // their edges cross.
    bool HitTest(const GQuad& quad) const override;

    void SetMatrix(const GMatrix& matrix) override;
    void SetSoftMask(GOSoftMaskDict* mask) override;
    void SetSoftMaskMatrix(const GMatrix& matrix) override;
    void SetSoftMask(GOSoftMaskDict* mask, const GMatrix& matrix) override;
    void SetGraphicState(const GOGraphicState& state) override;
    void CopyToGraphicState(GOGraphicState& state) const override;

    // The form's own content (the const form, from GOContentObject, is the
    // content that holds the form), parsed on first use. A parse that fails
    // keeps what was made so far and passes the failure on.
    using GOElement::GetContent;
    GOContent* GetContent() override;
    // Null until GetContent made it.
    GOContent* GetBuiltContent() const { return content.get(); }
    // Over the stream's Resources, or made on demand in its document; its
    // parent is the manager of the traversal context's page.
    // kGetFormResources when the object layer fails.
    GOResourceManager* GetResourceManager() override;
    void Process(GOVisitor* visitor) override;
    GMatrix GetContentMatrix() override { return GetFormMatrix(); }
    GMatrix GetPlacementMatrix() override { return GetMatrix(); }
    bool GetContentBBox(GRect& box) override;
    GOContainer* GetNestedContainer() override { return this; }
    // Also marks the usage of the content that draws the form unknown: its
    // nested masks counted the old one.
    void SetParameterUsage(ParameterMask used, ParameterMask nestedUsed, ParameterMask nestedOther) override;
    // The state the placement is drawn with; forContent: the state its
    // content starts from (the inner colour part, identity matrix, no clip;
    // a group draws with blend mode Normal, both alphas 1 and no soft mask).
    void GetInitialGraphicState(GOGraphicState& state, bool forContent) const;
    void GetInitialGraphicState(GOGraphicState& state) const override { GetInitialGraphicState(state, true); }

    GOFormResource* GetResource() const;
    // Another resource: the content (modified or not), the resource manager
    // and the cached Matrix are dropped, the parent told.
    void SetResource(GOFormResource* value);
    // Binds to another resource and keeps content and manager; the cached
    // Matrix is dropped.
    void RebindResource(GOFormResource* value);

    // The resource's Matrix, cached.
    GMatrix GetFormMatrix() const;
    void SetFormMatrix(const GMatrix& matrix);
    // The resource's BBox; GOSimpleException kGetFormBBox without one.
    void GetBBox(GRect& box) const;
    void SetBBox(const GRect& box);
    // box in the space of GetBounds' space.
    void SetBBox(const GRect& box, int32_t space);
    GAObject GetOPI() const;
    void SetOPI(const GAObject& opi);
    void RemoveOPI();
    // False ("absent") when the stream holds no LastModified date.
    bool GetLastModified(GDateValue& date) const;
    bool HasPieceInfo() const;
    void GetPieceInfoKeys(GArray<GBuffer>& keys) const;
    GAObject GetPieceInfo(const GBuffer& key) const;
    // The object layer's errors pass on.
    void SetPieceInfo(const GBuffer& key, const GAObject& value);
    void RemovePieceInfo(const GBuffer& key);
    void RemoveAllPieceInfo();
    // False, nothing copied, without StructParents.
    bool RemoveStructParents();
    // A new placement of a new form XObject in doc: the stream dictionary
    // copied without Resources, no data; this placement's graphic state
    // (copied through strategy), marks, selection and flags.
    std::unique_ptr<GOForm> CloneEmpty(GOCloneStrategy* strategy, const GADoc& doc);

    bool IsTransparencyGroup() const override;
    void RemoveTransparencyGroup() override;
    void MakeTransparencyGroup() override;
    GOColorSpaceResource* GetGroupColorSpace() override;
    void SetGroupColorSpace(GOColorSpaceResource* space) override;
    bool IsKnockoutGroup() const override;
    void SetKnockoutGroup(bool knockout) override;
    bool IsIsolatedGroup() const override;
    void SetIsolatedGroup(bool isolated) override;
    GOPage* GetPage() override { return nullptr; }
    GOForm* GetForm() override { return this; }

    // The resource's notification: DiscardContent.
    void Update(GSubjectT<>* subject) override;
    // Drops a content that is not modified, and the resource manager.
    void DiscardContent();
    // A content that writes back and is modified, or, in a content other
    // than a page's, a form without Resources of its own.
    bool NeedsRegeneration() const;
    // Writes the content into the stream (inPlace) or into a new stream the
    // placement is bound to, with a Resources dictionary of its own (Flate
    // with compress). Needs permission 4 of the traversal context's
    // document (of the stream's without one): kNoModifyPermission, nothing
    // changed. Nothing when NeedsRegeneration is false.
    void RegenerateContentStream(bool compress, bool inPlace);

    // Parts of the state: the parts the placement was drawn with, and the
    // mask of parameters the content generator takes from them.
    GOColorState* GetOuterColorState() const { return outerColor.Get(); }
    // Null when it equals the outer part.
    GOColorState* GetInnerColorState() const { return innerColor.Get(); }
    GMatrix GetFormSoftMaskMatrix() const { return softMaskMatrix; }
    // The generator's state at the end of the form's content, for the
    // parameters named by mask.
    void AdoptGraphicState(const GOGraphicState& state, ParameterMask mask);
    // The state the content starts from (the soft mask's).
    void SetInitialGraphicState(const GOGraphicState& state);

protected:
    void ReadDeferredDefaultColorSpaces() override;

private:
    // The line, colour and text parts and the text-clip flag.
    void TakeStateParts(const GOGraphicState& state);
    // The map of the form's space into the placement's outer space.
    GMatrix GetMapping() const;
    void UpdateInnerColor();
    void UpdateSoftMaskMatrix();
    void RecomputeOuterColor(ParameterMask mask);
    void Bind(GOFormResource* value);
    // Copy on write: the resource made private to this placement.
    void MakePrivate(GACloneStrategy& strategy);
    void MakePrivateShallow();
    void MakePrivateKeeping(const char* key);
    void WriteBackResources() noexcept;

    std::unique_ptr<GOFormContent> content;
    std::unique_ptr<GOResourceManager> resources;
    GRef<GOLineState> line;
    GRef<GOColorState> outerColor;
    GRef<GOTextState> text;
    bool textClip = false;
    GRef<GOColorState> innerColor;
    GMatrix softMaskMatrix;
    mutable bool formMatrixValid = false;
    mutable GMatrix formMatrix;
};
