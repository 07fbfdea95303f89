#include "pdf/content/GOClipText.h"

#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOMatrixState.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/content/GQuad.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"

GOClipText::GOClipText() : matrixState(GOGraphicState().GetMatrixState()) {}

GOClipText::GOClipText(const GOTextBase& text, const GOContentObject* owner)
    : GOTextBase(text), matrixState(GOGraphicState().GetMatrixState()) {
    if (owner == nullptr) return;
    SetMarkedContentState(owner->GetMarkedContentState());
    SetCompatibilityLevel(owner->GetCompatibilityLevel());
}

GOClipText::GOClipText(const GOClipText& other, GOCloneStrategy* strategy)
    : GOClippingObject(other, strategy), GOTextBase(other, strategy), matrixState(other.matrixState) {}

GOClipText::~GOClipText() = default;

const GOObjectKindSet& GOClipText::GetKindSet() const {
    static const GOObjectKindSet kinds = GOClippingObject::GetKindSet() |
                                         GOObjectKindSet(GOObjectKind::kTextBase) |
                                         GOObjectKindSet(GOObjectKind::kClipText);
    return kinds;
}

GOObject* GOClipText::Clone(GOCloneStrategy* strategy) { return new GOClipText(*this, strategy); }

void GOClipText::Accept(GOVisitor* visitor) {
    GOTraversalScope visiting(GOTraversalContext::PushObject(this, GOTraversalContext::kClipObject));
    ProcessFont(visitor);
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

bool GOClipText::IsWithin(const GOClippingObject* other) const { return other == nullptr || other == this; }

bool GOClipText::HitTest(const GQuad& quad, bool interior) const { return HitTestText(quad, interior); }

void GOClipText::GetClipBox(GRect& out, int32_t space) const { GetTextBounds(out, space); }

bool GOClipText::IntersectsRect(const GRect& rect, int32_t space) const {
    GRect b;
    GetTextBounds(b, space);
    if (b.x0 >= rect.x0 && b.x1 <= rect.x1 && b.y0 >= rect.y0 && b.y1 <= rect.y1) return true;
    if (b.x0 > rect.x1 || rect.x0 > b.x1 || b.y0 > rect.y1 || rect.y0 > b.y1) return false;
    GQuad quad(rect);
    if (space == 1) quad.MapFromUserSpace();
    if (space == 2) quad.MapFromPageSpace();
    return GOClippingObject::HitTest(quad);
}

GMatrix GOClipText::GetMatrix() const { return matrixState->GetMatrix(); }

void GOClipText::SetMatrix(const GMatrix& matrix) {
    Invalidate(false);
    if (matrixState->GetRefCount() > 1)
        matrixState = GMakeRef<GOMatrixState>(matrix);
    else
        matrixState->SetMatrix(matrix);
    NotifyChanged();
}

void GOClipText::SetMatrixState(GOMatrixState* state) {
    if (state == nullptr) return;
    Invalidate(false);
    matrixState.Reset(state);
    NotifyChanged();
}
