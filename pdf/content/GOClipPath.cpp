#include "pdf/content/GOClipPath.h"

#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOMatrixState.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/content/GQuad.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"

namespace {

// The width the outline of a clip is tested with.
constexpr double kOutlineWidth = 1.0;

// Held before the temporary state lets go of it.
GRef<GOMatrixState> DefaultMatrixState() { return GRef<GOMatrixState>(GOGraphicState().GetMatrixState()); }

}  // namespace

GOClipPath::GOClipPath() : matrixState(DefaultMatrixState()) {}

GOClipPath::GOClipPath(const GPathBuffer& path) : GOPathBase(path), matrixState(DefaultMatrixState()) {}

GOClipPath::GOClipPath(const GOPathBase& path, const GOContentObject* owner)
    : GOPathBase(path), matrixState(DefaultMatrixState()) {
    if (owner == nullptr) return;
    SetMarkedContentState(owner->GetMarkedContentState());
    SetCompatibilityLevel(owner->GetCompatibilityLevel());
}

GOClipPath::GOClipPath(const GOClipPath& other, GOCloneStrategy* strategy)
    : GOClippingObject(other, strategy),
      GOPathBase(other, strategy),
      matrixState(other.matrixState),
      fillRule(other.fillRule) {}

GOClipPath::~GOClipPath() = default;

const GOObjectKindSet& GOClipPath::GetKindSet() const {
    static const GOObjectKindSet kinds = GOClippingObject::GetKindSet() |
                                         GOObjectKindSet(GOObjectKind::kPathBase) |
                                         GOObjectKindSet(GOObjectKind::kClipPath);
    return kinds;
}

GOObject* GOClipPath::Clone(GOCloneStrategy* strategy) { return new GOClipPath(*this, strategy); }

void GOClipPath::Accept(GOVisitor* visitor) {
    GOTraversalScope visiting(GOTraversalContext::PushObject(this, GOTraversalContext::kClipObject));
    AcceptSubPaths(visitor);
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

void GOClipPath::SetParent(GOContent* content) {
    if (content == GetParent()) return;
    GOClippingObject::SetParent(content);
    SetSubPathsParent(content);
}

bool GOClipPath::IsWithin(const GOClippingObject* other) const { return other == nullptr || other == this; }

bool GOClipPath::HitTest(const GQuad& quad, bool interior) const {
    return HitTestRegion(quad, interior ? fillRule : kNoFill, kOutlineWidth);
}

void GOClipPath::GetClipBox(GRect& out, int32_t space) const { GOPathBase::GetBounds(out, space); }

void GOClipPath::SetFillRule(int32_t rule) {
    fillRule = rule;
    NotifyChanged();
}

GMatrix GOClipPath::GetMatrix() const { return matrixState->GetMatrix(); }

void GOClipPath::SetMatrix(const GMatrix& matrix) {
    if (matrixState->GetRefCount() > 1)
        matrixState = GMakeRef<GOMatrixState>(matrix);
    else
        matrixState->SetMatrix(matrix);
    ClearBounds();
    NotifyChanged();
}

void GOClipPath::SetMatrixState(GOMatrixState* state) {
    if (state == nullptr) return;
    matrixState.Reset(state);
    ClearBounds();
    NotifyChanged();
}
