#include "pdf/content/GOGraphicState.h"

#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOMatrixState.h"
#include "pdf/content/GOTransparencyState.h"

namespace {

std::unique_ptr<GOGraphicState>& Default() {
    static std::unique_ptr<GOGraphicState> state;
    return state;
}

}  // namespace

GOGraphicState::GOGraphicState() {
    if (const GOGraphicState* shared = GetDefault()) {
        matrix = shared->matrix;
        transparency = shared->transparency;
        clip = shared->clip;
        return;
    }
    matrix = GMakeRef<GOMatrixState>();
    transparency = GMakeRef<GOTransparencyState>();
}

GOGraphicState::GOGraphicState(const GOGraphicState& other) = default;

GOGraphicState& GOGraphicState::operator=(const GOGraphicState& other) = default;

GOGraphicState::GOGraphicState(const GOGraphicState& other, GOCloneStrategy* strategy)
    : matrix(other.matrix),
      transparency(strategy == nullptr || strategy->IsShallow() ? other.transparency.Get()
                                                                : other.transparency->Clone(strategy)),
      clip(strategy != nullptr ? strategy->MapClippingObject(other.clip.Get()) : other.clip.Get()) {}

GOGraphicState::~GOGraphicState() = default;

void GOGraphicState::SetMatrixState(GOMatrixState* state) {
    if (state != nullptr) matrix.Reset(state);
}

void GOGraphicState::SetTransparencyState(GOTransparencyState* state) {
    if (state != nullptr) transparency.Reset(state);
}

void GOGraphicState::SetClip(GOClippingObject* value) { clip.Reset(value); }

const GMatrix& GOGraphicState::GetMatrix() const { return matrix->GetMatrix(); }

void GOGraphicState::SetMatrix(const GMatrix& value) {
    if (matrix->GetRefCount() > 1)
        matrix = GMakeRef<GOMatrixState>(value);
    else
        matrix->SetMatrix(value);
}

GOTransparencyState& GOGraphicState::MakeTransparencyUnshared() {
    if (transparency->GetRefCount() > 1) {
        GOCloneStrategyShallow shallow;
        transparency.Reset(transparency->Clone(&shallow));
    }
    return *transparency;
}

void GOGraphicState::SetBlendMode(const GBuffer& name) { MakeTransparencyUnshared().SetBlendMode(name); }

void GOGraphicState::SetFillAlpha(double alpha) { MakeTransparencyUnshared().SetFillAlpha(alpha); }

void GOGraphicState::SetStrokeAlpha(double alpha) { MakeTransparencyUnshared().SetStrokeAlpha(alpha); }

void GOGraphicState::SetSoftMask(GOSoftMaskDict* mask) {
    // The mask keeps a copy of this state, taken before the part changes.
    const GOGraphicState kept(*this);
    MakeTransparencyUnshared().SetSoftMask(mask, kept);
}

void GOGraphicState::AddClip(GOClippingObject* added) {
    if (added == nullptr) return;
    if (!clip) {
        clip.Reset(added);
        return;
    }
    const GOObjectKindSet& kinds = clip->GetKindSet();
    if (!kinds.Contains(GOObjectKind::kClippingGroup) || kinds.Contains(GOObjectKind::kTextClippingGroup)) {
        GRef<GOClippingGroup> group = GMakeRef<GOClippingGroup>();
        group->Add(clip.Get(), true);
        clip = group;
    } else if (clip->GetRefCount() > 1) {
        clip.Reset(clip->CloneIfShared());
    }
    static_cast<GOClippingGroup*>(clip.Get())->Add(added, true);
}

const GOGraphicState* GOGraphicState::GetDefault() { return Default().get(); }

void GOGraphicState::CreateDefault() {
    GOTransparencyState::AddStandardNames();
    Default() = std::make_unique<GOGraphicState>();
}

void GOGraphicState::DestroyDefault() { Default().reset(); }
