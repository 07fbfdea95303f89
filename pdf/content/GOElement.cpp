#include "pdf/content/GOElement.h"

#include "base/core/GException.h"
#include "base/core/GExceptionHandler.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOMatrixState.h"
#include "pdf/content/GOSoftMaskDict.h"
#include "pdf/content/GOTransparencyState.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/content/GQuad.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"

GOElement::GOElement() : GOElement(GOGraphicState()) {}

GOElement::GOElement(const GOGraphicState& state)
    : matrix(state.GetMatrixState()), transparency(state.GetTransparencyState()), clip(state.GetClip()) {}

// A shallow copy shares the transparency part, which a change copies
// first; other strategies map what it refers to.
GOElement::GOElement(const GOElement& other, GOCloneStrategy* strategy)
    : GOContentObject(other, strategy),
      matrix(other.matrix),
      transparency(strategy == nullptr || strategy->IsShallow() ? other.transparency.Get()
                                                                : other.transparency->Clone(strategy)),
      clip(strategy != nullptr ? strategy->MapClippingObject(other.clip.Get()) : other.clip.Get()) {}

GOElement::~GOElement() = default;

const GOObjectKindSet& GOElement::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOContentObject::GetKindSet() | GOObjectKindSet(GOObjectKind::kElement);
    return kinds;
}

void GOElement::SetParent(GOContent* content) {
    if (content == GetParent()) return;
    GOContentObject::SetParent(content);
    if (clip) clip->SetParent(content);
}

bool GOElement::IntersectsRect(const GRect& rect, int32_t space) const {
    GRect bounds;
    GetBounds(bounds, space);
    if (bounds.x0 >= rect.x0 && bounds.x1 <= rect.x1 && bounds.y0 >= rect.y0 && bounds.y1 <= rect.y1)
        return true;
    if (bounds.x0 > rect.x1 || rect.x0 > bounds.x1 || bounds.y0 > rect.y1 || rect.y0 > bounds.y1)
        return false;
    GQuad quad(rect);
    if (space == 1) quad.MapFromUserSpace();
    if (space == 2) quad.MapFromPageSpace();
    return HitTest(quad);
}

void GOElement::SetClip(GOClippingObject* value) {
    if (value == clip.Get()) return;
    clip.Reset(value);
    if (value != nullptr) value->SetParent(GetParent());
    NotifyChanged();
}

void GOElement::AddClip(GOClippingObject* added) {
    if (added == nullptr) return;
    if (!clip) {
        clip.Reset(added);
        added->SetParent(GetParent());
        NotifyChanged();
        return;
    }
    const GOObjectKindSet& kinds = clip->GetKindSet();
    if (!kinds.Contains(GOObjectKind::kClippingGroup) || kinds.Contains(GOObjectKind::kTextClippingGroup)) {
        GRef<GOClippingGroup> group = GMakeRef<GOClippingGroup>();
        group->SetParent(GetParent());
        group->Add(clip.Get(), true);
        clip = group;
    }
    if (clip->GetRefCount() > 1) {
        clip.Reset(clip->CloneIfShared());
        clip->SetParent(GetParent());
    }
    static_cast<GOClippingGroup*>(clip.Get())->Add(added, true);
    NotifyChanged();
}

bool GOElement::RemoveClip(GOClippingObject* removed) {
    bool found = false;
    if (clip) {
        if (clip.Get() == removed) {
            clip = nullptr;
            found = true;
        } else if (clip->GetKindSet().Contains(GOObjectKind::kClippingGroup)) {
            found = static_cast<GOClippingGroup*>(clip.Get())->Remove(removed);
        }
    }
    NotifyChanged();
    return found;
}

GOTransparencyState& GOElement::MakeTransparencyUnshared() {
    if (transparency->GetRefCount() > 1) {
        GOCloneStrategyShallow shallow;
        transparency.Reset(transparency->Clone(&shallow));
    }
    return *transparency;
}

GOTransparencyState& GOElement::ChangeTransparency() {
    NotifyChanged();
    return MakeTransparencyUnshared();
}

void GOElement::SetStrokeOverprint(bool on) { ChangeTransparency().SetStrokeOverprint(on); }
void GOElement::SetFillOverprint(bool on) { ChangeTransparency().SetFillOverprint(on); }
void GOElement::SetOverprintMode(int32_t mode) { ChangeTransparency().SetOverprintMode(mode); }
void GOElement::SetRenderingIntent(const GBuffer& name) { ChangeTransparency().SetRenderingIntent(name); }
bool GOElement::GetStrokeOverprint() const { return transparency->GetStrokeOverprint(); }
bool GOElement::GetFillOverprint() const { return transparency->GetFillOverprint(); }
int32_t GOElement::GetOverprintMode() const { return transparency->GetOverprintMode(); }
GBuffer GOElement::GetRenderingIntent() const { return transparency->GetRenderingIntent(); }

void GOElement::SetMatrix(const GMatrix& value) {
    if (matrix->GetRefCount() > 1)
        matrix = GMakeRef<GOMatrixState>(value);
    else
        matrix->SetMatrix(value);
    NotifyChanged();
}

GMatrix GOElement::GetMatrix() const { return matrix->GetMatrix(); }
void GOElement::SetAlphaIsShape(bool on) { ChangeTransparency().SetAlphaIsShape(on); }
void GOElement::SetBlendMode(const GBuffer& name) { ChangeTransparency().SetBlendMode(name); }
void GOElement::SetBlendModes(const GArray<GBuffer>& names) { ChangeTransparency().SetBlendModes(names); }
bool GOElement::GetAlphaIsShape() const { return transparency->GetAlphaIsShape(); }
GBuffer GOElement::GetBlendMode() const { return transparency->GetBlendMode(); }
GOSoftMaskDict* GOElement::GetSoftMask() const { return transparency->GetSoftMask(); }
void GOElement::SetSoftMask(GOSoftMaskDict* mask) { SetSoftMask(mask, GetMatrix()); }
GMatrix GOElement::GetSoftMaskMatrix() const { return transparency->GetSoftMaskMatrix(); }

void GOElement::SetSoftMaskMatrix(const GMatrix& value) {
    if (transparency->GetSoftMask() == nullptr) return;
    ChangeTransparency().SetSoftMaskMatrix(value);
}

void GOElement::SetSoftMask(GOSoftMaskDict* mask, const GMatrix& value) {
    ChangeTransparency().SetSoftMask(mask, value);
}

void GOElement::SetGraphicState(const GOGraphicState& state) {
    NotifyChanged();
    SetMatrixState(state.GetMatrixState());
    NotifyChanged();
    SetTransparencyState(state.GetTransparencyState());
    SetClip(state.GetClip());
    NotifyChanged();
}

void GOElement::CopyToGraphicState(GOGraphicState& state) const {
    state.SetMatrixState(matrix.Get());
    state.SetTransparencyState(transparency.Get());
    state.SetClip(clip.Get());
}

void GOElement::ProcessClip(GOVisitor* visitor) {
    if (!clip) return;
    GOVisitGuarded(visitor, [&] {
        GRef<GOClippingObject> kept(
            visitor->GetProcessingStrategy()->ProcessClippingObject(clip.Get(), visitor));
        SetClip(kept.Get());
    });
}

void GOElement::ProcessSoftMask(GOVisitor* visitor) {
    GOSoftMaskDict* mask = GetSoftMask();
    if (mask == nullptr) return;
    GOProcessingStrategy& walk = *visitor->GetProcessingStrategy();
    if (!walk.ShouldProcess(GOObjectKindSet(GOObjectKind::kSoftMaskContent))) return;
    GOVisitGuarded(visitor, [&] {
        GRef<GOSoftMaskDict> held(mask);
        GOTraversalScope owner(GOTraversalContext::PushObject(this, GOTraversalContext::kSoftMaskOwner));
        walk.ProcessSoftMask(mask, visitor);
    });
}

void GOElement::SetBlackGeneration(GOFunction* function) {
    ChangeTransparency().SetBlackGeneration(function);
}
GOFunction* GOElement::GetBlackGeneration() const { return transparency->GetBlackGeneration(); }
void GOElement::SetUndercolorRemoval(GOFunction* function) {
    ChangeTransparency().SetUndercolorRemoval(function);
}
GOFunction* GOElement::GetUndercolorRemoval() const { return transparency->GetUndercolorRemoval(); }
void GOElement::SetTransferFunction(GOFunction* function) {
    ChangeTransparency().SetTransferFunction(function);
}
GOFunction* GOElement::GetTransferFunction() const { return transparency->GetTransferFunction(); }
void GOElement::SetTransferFunctions(const std::vector<GOFunction*>& functions) {
    ChangeTransparency().SetTransferFunctions(functions);
}
void GOElement::GetTransferFunctions(std::vector<GOFunction*>& functions) const {
    transparency->GetTransferFunctions(functions);
}
bool GOElement::HasTransferFunctions() const { return transparency->HasTransferFunctions(); }
void GOElement::SetHalftone(const GAObject& halftone) { ChangeTransparency().SetHalftone(halftone); }
void GOElement::SetHalftone(GOHalftone* halftone) { ChangeTransparency().SetHalftone(halftone); }
GAObject GOElement::GetHalftoneObject() const { return transparency->GetHalftoneObject(); }
GOHalftone* GOElement::GetHalftone() const { return transparency->GetHalftone(); }
void GOElement::SetHalftonePhase(int16_t x, int16_t y) { ChangeTransparency().SetHalftonePhase(x, y); }
void GOElement::GetHalftonePhase(int16_t& x, int16_t& y) const { transparency->GetHalftonePhase(x, y); }
void GOElement::SetHalftoneOrigin(double x, double y) { ChangeTransparency().SetHalftoneOrigin(x, y); }
void GOElement::GetHalftoneOrigin(double& x, double& y) const { transparency->GetHalftoneOrigin(x, y); }
bool GOElement::IsHalftoneOriginUnset() const { return transparency->IsHalftoneOriginUnset(); }
void GOElement::ClearHalftoneOrigin() { ChangeTransparency().ClearHalftoneOrigin(); }
void GOElement::SetSmoothness(double value) { ChangeTransparency().SetSmoothness(value); }
double GOElement::GetSmoothness() const { return transparency->GetSmoothness(); }
void GOElement::SetFillAlpha(double alpha) { ChangeTransparency().SetFillAlpha(alpha); }
double GOElement::GetFillAlpha() const { return transparency->GetFillAlpha(); }
void GOElement::SetStrokeAlpha(double alpha) { ChangeTransparency().SetStrokeAlpha(alpha); }
double GOElement::GetStrokeAlpha() const { return transparency->GetStrokeAlpha(); }
void GOElement::SetBlackPointCompensation(int32_t index) {
    ChangeTransparency().SetBlackPointCompensation(index);
}
int32_t GOElement::GetBlackPointCompensation() const { return transparency->GetBlackPointCompensation(); }
bool GOElement::HasBlackPointCompensation() const { return transparency->HasBlackPointCompensation(); }
void GOElement::ClearBlackPointCompensation() { ChangeTransparency().ClearBlackPointCompensation(); }
void GOElement::GetBlendModes(GArray<GBuffer>& names) const { transparency->GetBlendModes(names); }

void GOElement::SetMatrixState(GOMatrixState* state) {
    if (state == nullptr) return;
    matrix.Reset(state);
    NotifyChanged();
}

void GOElement::SetTransparencyState(GOTransparencyState* state) {
    if (state == nullptr) return;
    transparency.Reset(state);
    NotifyChanged();
}
