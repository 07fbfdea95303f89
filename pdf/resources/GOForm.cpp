#include "pdf/resources/GOForm.h"

#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOPathBase.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/content/GQuad.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOFormResource.h"

namespace {

// The form's box as a path, for the bounds and the hit test.
class BoxPath : public GOPathBase {
public:
    BoxPath(const GRect& box, const GMatrix& matrix) : matrix(matrix) {
        GPathBuffer path;
        path.AppendRect(box);
        AppendPathBuffer(path);
    }
    GMatrix GetMatrix() const override { return matrix; }
    int32_t GetFillRule() const override { return kNonZero; }

private:
    GMatrix matrix;
};

}  // namespace

const GOObjectKindSet& GOFormContent::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOContent::GetKindSet() | GOObjectKindSet(GOObjectKind::kFormContent);
    return kinds;
}

GOObject* GOFormContent::Clone(GOCloneStrategy* strategy) { return new GOFormContent(*this, strategy); }

void GOFormContent::Accept(GOVisitor* visitor) {
    GOTraversalScope entered(GOTraversalContext::PushContent(this));
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
    visitor->GetProcessingStrategy()->ProcessContent(this, visitor);
    GOVisitGuarded(visitor, [&] { visitor->EndVisit(*this); });
}

GOForm::GOForm(GOFormResource* resource, const GOGraphicState& state)
    : GOElement(state), resource(resource) {}

GOForm::GOForm(GOFormResource* resource) : resource(resource) {}

GOForm::GOForm(const GOForm& other, GOCloneStrategy* strategy)
    : GOElement(other, strategy),
      GOContainer(other, strategy),
      resource(strategy != nullptr ? static_cast<GOFormResource*>(strategy->MapResource(other.resource.Get()))
                                   : other.resource.Get()) {
    if (other.content && strategy != nullptr) {
        content.reset(static_cast<GOFormContent*>(strategy->CloneContent(other.content.get())));
        if (content) content->SetContainer(this);
    }
}

GOForm::~GOForm() = default;

const GOObjectKindSet& GOForm::GetKindSet() const {
    static const GOObjectKindSet kinds = GOElement::GetKindSet() | GOContainer::GetKindSet() |
                                         GOObjectKindSet(GOObjectKind::kXObject) |
                                         GOObjectKindSet(GOObjectKind::kForm);
    return kinds;
}

GOObject* GOForm::Clone(GOCloneStrategy* strategy) { return new GOForm(*this, strategy); }

void GOForm::Accept(GOVisitor* visitor) {
    GOTraversalScope inForm(GOTraversalContext::PushForm(this));
    GOProcessingStrategy* strategy = visitor->GetProcessingStrategy();
    if (strategy->ShouldProcess(GOObjectKindSet(GOObjectKind::kClipping))) ProcessClip(visitor);
    ProcessSoftMask(visitor);
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
    if (resource && strategy->ShouldProcess(GOObjectKindSet(GOObjectKind::kFormResource))) {
        GRef<GOFormResource> old = resource;
        GRef<GOResource> replacement = strategy->ReplaceResource(old.Get(), visitor, IsSelected());
        if (replacement) {
            resource.Reset(static_cast<GOFormResource*>(replacement.Get()));
            strategy->SetModified();
            NotifyChanged();
        }
    }
    if (strategy->ShouldProcess(GOObjectKindSet(GOObjectKind::kFormContent)))
        GOVisitGuarded(visitor, [&] { GetContent()->Accept(visitor); });
    GOVisitGuarded(visitor, [&] { visitor->EndVisit(*this); });
}

void GOForm::GetBounds(GRect& out, int32_t space) const {
    out = GRect();
    GRect box;
    if (!resource || !resource->GetBBox(box)) return;
    BoxPath(box, GetFormMatrix().Then(GetMatrix())).GetBounds(out, space);
}

bool GOForm::HitTest(const GQuad& quad) const {
    GRect box;
    if (!resource || !resource->GetBBox(box)) return false;
    return BoxPath(box, GetFormMatrix().Then(GetMatrix())).HitTestRegion(quad, GOPathBase::kNonZero, 0);
}

GOContent* GOForm::GetContent() {
    if (!content) content = std::make_unique<GOFormContent>(this);
    return content.get();
}

void GOForm::Process(GOVisitor* visitor) { GetContent()->Accept(visitor); }

bool GOForm::GetContentBBox(GRect& box) { return resource && resource->GetBBox(box); }

void GOForm::SetResource(GOFormResource* value) {
    if (value == resource.Get()) return;
    resource.Reset(value);
    content.reset();
    NotifyChanged();
}

GMatrix GOForm::GetFormMatrix() const { return resource ? resource->GetMatrix() : GMatrix(); }
