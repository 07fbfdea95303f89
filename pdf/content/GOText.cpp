#include "pdf/content/GOText.h"

#include <cmath>
#include <utility>

#include "pdf/color/GOColorState.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOLineState.h"
#include "pdf/content/GOTransparencyState.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVisitor.h"
#include "pdf/resources/GOColorSpaceResource.h"

namespace {

constexpr double kSqrt2 = 1.4142135623730951;

const GOObjectKindSet& ClippingKinds() {
    static const GOObjectKindSet kinds = GOObjectKindSet(GOObjectKind::kClipping);
    return kinds;
}

// What an element's colours can reach.
const GOObjectKindSet& ColorKinds() {
    static const GOObjectKindSet kinds = [] {
        GOObjectKindSet set = GOObjectKindSet(GOObjectKind::kTilingPatternContent) |
                              GOObjectKindSet(GOObjectKind::kColorSpaceResource) |
                              GOObjectKindSet(GOObjectKind::kShadingResource) |
                              GOObjectKindSet(GOObjectKind::kTilingPatternResource);
        for (int32_t kind = GOObjectKind::kUniformColorSpace; kind <= GOObjectKind::kSeparationSpace; ++kind)
            set = set | GOObjectKindSet(kind);
        for (int32_t kind = GOObjectKind::kPatternColorSpace; kind <= GOObjectKind::kTilingColorSpace; ++kind)
            set = set | GOObjectKindSet(kind);
        return set;
    }();
    return kinds;
}

}  // namespace

GOText::GOText() : GOText(GOGraphicState()) {}

GOText::GOText(const GBuffer& codes, GOFontResource* font) : GOText() {
    SetFont(font);
    AddString(codes, GMatrix());
}

GOText::GOText(const GOGraphicState& state)
    : GOElement(state), lineState(state.GetLineState()), colorState(state.GetColorState()) {
    GOTextBase::SetGraphicState(state);
}

GOText::GOText(const GOTextBase& base, const GOGraphicState& state)
    : GOElement(state), GOTextBase(base), lineState(state.GetLineState()), colorState(state.GetColorState()) {
    if (const GOContentObject* owner = base.GetTextOwner()) {
        SetMarkedContentState(owner->GetMarkedContentState());
        SetCompatibilityLevel(owner->GetCompatibilityLevel());
    }
}

GOText::GOText(const GOText& other, GOCloneStrategy* strategy)
    : GOElement(other, strategy),
      GOTextBase(other, strategy),
      lineState(other.lineState),
      colorState(strategy == nullptr || strategy->IsShallow() ? other.colorState.Get()
                                                              : other.colorState->Clone(strategy)),
      serial(other.serial) {}

GOText::~GOText() = default;

const GOObjectKindSet& GOText::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOElement::GetKindSet() | GetTextKindSet() | GOObjectKindSet(GOObjectKind::kText);
    return kinds;
}

GOObject* GOText::Clone(GOCloneStrategy* strategy) { return new GOText(*this, strategy); }

void GOText::Accept(GOVisitor* visitor) {
    GOProcessingStrategy* strategy = visitor->GetProcessingStrategy();
    const GOObjectKindSet& kinds = strategy->GetKindSet();
    if (kinds.Intersects(ClippingKinds())) ProcessClip(visitor);
    ProcessSoftMask(visitor);
    if (kinds.Intersects(ColorKinds())) ReplaceColorSpaces(visitor);
    ProcessFont(visitor);
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

void GOText::ReplaceColorSpaces(GOVisitor* visitor) {
    GOProcessingStrategy* strategy = visitor->GetProcessingStrategy();
    auto step = [&](bool wanted, GOColorSpaceResource* space, bool fill) {
        if (!wanted || space == nullptr) return;
        GRef<GOColorSpaceResource> held(space);
        if (!strategy->ProcessResource(space, visitor)) return;
        GRef<GOResource> replacement = strategy->CloneResource(space);
        if (!replacement) return;
        strategy->ResourceReplaced(space, replacement.Get(), false);
        if (!IsSelected()) return;
        auto* mapped = static_cast<GOColorSpaceResource*>(replacement.Get());
        if (fill)
            SetFillColorSpace(mapped);
        else
            SetStrokeColorSpace(mapped);
        strategy->SetModified();
    };
    step(IsFilled() && strategy->ProcessesFillColorSpaces(), GetFillColor().GetSpace(), true);
    step(IsStroked() && strategy->ProcessesStrokeColorSpaces(), GetStrokeColor().GetSpace(), false);
}

void GOText::GetBounds(GRect& out, int32_t space) const {
    GetTextBounds(out, 0);
    if (IsStroked()) {
        const double h = 0.5 * GetOuterLineWidth();
        out = GRect{out.x0 - h, out.y0 - h, out.x1 + h, out.y1 + h};
    }
    if (space == 1) out.Transform(GOTraversalContext::GetCTM());
    if (space == 2) out.Transform(GOTraversalContext::GetPageCTM());
}

bool GOText::HitTest(const GQuad& quad) const { return HitTestText(quad, false); }

void GOText::SetMatrix(const GMatrix& matrix) {
    Invalidate(false);
    GOElement::SetMatrix(matrix);
}

void GOText::SetGraphicState(const GOGraphicState& state) {
    GOTextBase::SetGraphicState(state);
    GOElement::SetGraphicState(state);
    lineState.Reset(state.GetLineState());
    colorState.Reset(state.GetColorState());
    NotifyChanged();
}

void GOText::GetGraphicState(GOGraphicState& state) const {
    GOTextBase::GetGraphicState(state);
    CopyToGraphicState(state);
    state.SetLineState(lineState.Get());
    state.SetColorState(colorState.Get());
    state.SetTextClip(false);
}

void GOText::SetLineState(GOLineState* state) {
    if (state != nullptr) lineState.Reset(state);
}

void GOText::SetColorState(GOColorState* state) {
    if (state != nullptr) colorState.Reset(state);
}

GOLineState& GOText::MakeLineUnshared() {
    if (lineState->IsShared()) lineState = GRef<GOLineState>(lineState->Clone(nullptr));
    return *lineState;
}

GOColorState& GOText::MakeColorUnshared() {
    if (colorState->IsShared()) {
        GOCloneStrategyShallow shallow;
        colorState = GRef<GOColorState>(colorState->Clone(&shallow));
    }
    return *colorState;
}

const GOColor& GOText::GetFillColor() const { return colorState->GetFillColor(); }
const GOColor& GOText::GetStrokeColor() const { return colorState->GetStrokeColor(); }

void GOText::SetFillColorSpace(GOColorSpaceResource* space) {
    MakeColorUnshared().GetFillColor().SetSpace(space);
    NotifyChanged();
}

void GOText::SetStrokeColorSpace(GOColorSpaceResource* space) {
    MakeColorUnshared().GetStrokeColor().SetSpace(space);
    NotifyChanged();
}

void GOText::SetFillColor(const GOColor& color) {
    MakeColorUnshared().SetFillColor(color);
    NotifyChanged();
}

void GOText::SetStrokeColor(const GOColor& color) {
    MakeColorUnshared().SetStrokeColor(color);
    NotifyChanged();
}

void GOText::SetFillColorValue(std::unique_ptr<GOColorValue> value) {
    MakeColorUnshared().SetFillColorValue(std::move(value));
    NotifyChanged();
}

void GOText::SetStrokeColorValue(std::unique_ptr<GOColorValue> value) {
    MakeColorUnshared().SetStrokeColorValue(std::move(value));
    NotifyChanged();
}

double GOText::GetLineWidth() const { return lineState->GetLineWidth(); }

void GOText::SetLineWidth(double width) {
    MakeLineUnshared().SetLineWidth(width);
    Invalidate(false);
    NotifyChanged();
}

double GOText::GetOuterLineWidth() const {
    const GMatrix m = GetMatrix();
    const double length = std::hypot(m.a + m.c, m.b + m.d);
    // A matrix that maps the diagonal to nothing keeps the plain width.
    if (length == 0 || !std::isfinite(length)) return GetLineWidth();
    return GetLineWidth() * length / kSqrt2;
}

void GOText::SetOuterLineWidth(double width) {
    const GMatrix m = GetMatrix();
    const double length = std::hypot(m.a + m.c, m.b + m.d);
    SetLineWidth(length == 0 || !std::isfinite(length) ? width : width * kSqrt2 / length);
}

int32_t GOText::GetLineCap() const { return lineState->GetLineCap(); }
void GOText::SetLineCap(int32_t cap) {
    MakeLineUnshared().SetLineCap(cap);
    Invalidate(false);
    NotifyChanged();
}
int32_t GOText::GetLineJoin() const { return lineState->GetLineJoin(); }
void GOText::SetLineJoin(int32_t join) {
    MakeLineUnshared().SetLineJoin(join);
    Invalidate(false);
    NotifyChanged();
}
double GOText::GetMiterLimit() const { return lineState->GetMiterLimit(); }
void GOText::SetMiterLimit(double limit) {
    MakeLineUnshared().SetMiterLimit(limit);
    Invalidate(false);
    NotifyChanged();
}
const GArray<double>& GOText::GetDashArray() const { return lineState->GetDashArray(); }
double GOText::GetDashPhase() const { return lineState->GetDashPhase(); }
void GOText::SetDash(const GArray<double>& array, double phase) {
    MakeLineUnshared().SetDash(array, phase);
    NotifyChanged();
}
double GOText::GetFlatness() const { return lineState->GetFlatness(); }
void GOText::SetFlatness(double flatness) {
    MakeLineUnshared().SetFlatness(flatness);
    NotifyChanged();
}
bool GOText::GetStrokeAdjustment() const { return lineState->GetStrokeAdjustment(); }
void GOText::SetStrokeAdjustment(bool on) {
    MakeLineUnshared().SetStrokeAdjustment(on);
    NotifyChanged();
}
bool GOText::GetTextKnockout() const { return GetTransparencyState()->GetTextKnockout(); }
void GOText::SetTextKnockout(bool on) {
    MakeTransparencyUnshared().SetTextKnockout(on);
    NotifyChanged();
}

bool GOText::IsStroked() const { return lineState->IsTextStroked(); }
bool GOText::IsFilled() const { return lineState->IsTextFilled(); }
int32_t GOText::GetFillRule() const { return IsFilled() ? 1 : 0; }

void GOText::SetStroked(bool on) {
    MakeLineUnshared().SetTextStroked(on);
    Invalidate(false);
    NotifyChanged();
}

void GOText::SetFillRule(int32_t rule) {
    MakeLineUnshared().SetTextFilled(rule);
    Invalidate(false);
    NotifyChanged();
}
