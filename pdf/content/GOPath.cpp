#include "pdf/content/GOPath.h"

#include <cmath>

#include "pdf/color/GOColorState.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOHitTestPath.h"
#include "pdf/content/GOVisitGuard.h"
#include "pdf/content/GQuad.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVisitor.h"

namespace {

constexpr double kSqrt2 = 1.4142135623730951;
// The width a path that paints nothing is hit-tested with.
constexpr double kUnpaintedWidth = 1.0;
constexpr double kTolerance = 1.0;

double ImageOfDiagonal(const GMatrix& m) { return std::hypot(m.a + m.c, m.b + m.d); }

}  // namespace

GOPath::GOPath() : GOPath(GOGraphicState()) {}

GOPath::GOPath(const GOGraphicState& state)
    : GOElement(state), line(state.GetLineState()), colorState(state.GetColorState()) {}

GOPath::GOPath(const GOPathBase& source, const GOGraphicState& state)
    : GOElement(state), GOPathBase(source), line(state.GetLineState()), colorState(state.GetColorState()) {
    if (const GOContentObject* object = source.GetContentObject()) {
        SetMarkedContentState(object->GetMarkedContentState());
        SetCompatibilityLevel(object->GetCompatibilityLevel());
    }
}

GOPath::GOPath(const GOGraphicState& state, const GPathBuffer& records, const GMatrix& m)
    : GOElement(state),
      GOPathBase(records, m),
      line(state.GetLineState()),
      colorState(state.GetColorState()) {}

GOPath::GOPath(const GOPath& other, GOCloneStrategy* strategy)
    : GOElement(other, strategy),
      GOPathBase(other, strategy),
      line(other.line),
      colorState(other.colorState->Clone(strategy)) {}

GOPath::~GOPath() = default;

const GOObjectKindSet& GOPath::GetKindSet() const {
    static const GOObjectKindSet kinds = GOElement::GetKindSet() | GOObjectKindSet(GOObjectKind::kPathBase) |
                                         GOObjectKindSet(GOObjectKind::kPath);
    return kinds;
}

GOObject* GOPath::Clone(GOCloneStrategy* strategy) { return new GOPath(*this, strategy); }

void GOPath::Accept(GOVisitor* visitor) {
    GOProcessingStrategy* strategy = visitor->GetProcessingStrategy();
    if (strategy->ShouldProcess(GOObjectKindSet(GOObjectKind::kClipping))) ProcessClip(visitor);
    ProcessSoftMask(visitor);
    AcceptSubPaths(visitor);
    GOVisitGuarded(visitor, [&] { visitor->Visit(*this); });
}

void GOPath::SetParent(GOContent* content) {
    if (content == GetParent()) return;
    GOElement::SetParent(content);
    SetSubPathsParent(content);
}

bool GOPath::HitTest(const GQuad& quad) const {
    if (IsStroked() || IsFilled()) return GOHitTestPath(quad, *this, kTolerance);
    GOLineState hairline(*line);
    hairline.SetLineWidth(kUnpaintedWidth);
    hairline.SetStroked(true);
    const GArray<GOSubPath*>& subpaths = GetSubPaths();
    return GOHitTestSubPaths(quad, subpaths.GetData(), subpaths.GetCount(), GetMatrix(), 0, &hairline,
                             kTolerance);
}

void GOPath::SetMatrix(const GMatrix& matrix) {
    ClearBounds();
    GOElement::SetMatrix(matrix);
}

void GOPath::SetGraphicState(const GOGraphicState& state) {
    GOElement::SetGraphicState(state);
    line.Reset(state.GetLineState());
    colorState.Reset(state.GetColorState());
    ClearBounds();
    NotifyChanged();
}

void GOPath::GetGraphicState(GOGraphicState& state) const {
    CopyToGraphicState(state);
    state.SetLineState(line.Get());
    state.SetColorState(colorState.Get());
}

const GOColor& GOPath::GetFillColor() const { return colorState->GetFillColor(); }

const GOColor& GOPath::GetStrokeColor() const { return colorState->GetStrokeColor(); }

GOColorState& GOPath::MakeColorUnshared() {
    if (colorState->IsShared()) {
        GOCloneStrategyShallow shallow;
        colorState = GRef<GOColorState>(colorState->Clone(&shallow));
    }
    return *colorState;
}

void GOPath::SetFillColor(const GOColor& color) {
    MakeColorUnshared().SetFillColor(color);
    NotifyChanged();
}

void GOPath::SetStrokeColor(const GOColor& color) {
    MakeColorUnshared().SetStrokeColor(color);
    NotifyChanged();
}

void GOPath::SetFillColorSpace(GOColorSpaceResource* space) {
    MakeColorUnshared().GetFillColor().SetColorSpace(space);
    NotifyChanged();
}

void GOPath::SetStrokeColorSpace(GOColorSpaceResource* space) {
    MakeColorUnshared().GetStrokeColor().SetColorSpace(space);
    NotifyChanged();
}

void GOPath::SetColorState(GOColorState* state) {
    if (state != nullptr) colorState.Reset(state);
}

std::unique_ptr<GOPath> GOPath::CloneEmpty(GOCloneStrategy* strategy) const {
    auto path = std::make_unique<GOPath>();
    GOGraphicState state;
    CopyToGraphicState(state);
    path->SetGraphicState(GOGraphicState(state, strategy));
    path->SetLineState(line.Get());
    path->colorState = GRef<GOColorState>(colorState->Clone(strategy));
    path->SetMarkedContentState(GetMarkedContentState());
    path->SetCompatibilityLevel(GetCompatibilityLevel());
    path->CopySelection(*this);
    path->ClearFlags(path->GetFlags());
    path->SetFlags(GetFlags());
    return path;
}

GOLineState& GOPath::ChangeLine(bool clearsBounds) {
    if (line->IsShared()) line.Reset(line->Clone(nullptr));
    if (clearsBounds) ClearBounds();
    NotifyChanged();
    return *line;
}

void GOPath::SetStroked(bool on) { ChangeLine(true).SetStroked(on); }

void GOPath::SetFillRule(int32_t rule) {
    if (rule < 0 || rule > 2) return;
    ChangeLine(true).SetFillRule(rule);
}

void GOPath::SetLineWidth(double width) { ChangeLine(true).SetLineWidth(width); }

void GOPath::SetOuterLineWidth(double width) {
    const double length = ImageOfDiagonal(GetMatrix());
    SetLineWidth(length > 0 && std::isfinite(length) ? width * kSqrt2 / length : width);
}

double GOPath::GetOuterLineWidth() const { return GetLineWidth() * ImageOfDiagonal(GetMatrix()) / kSqrt2; }

void GOPath::SetLineCap(int32_t cap) { ChangeLine(true).SetLineCap(cap); }

void GOPath::SetLineJoin(int32_t join) { ChangeLine(true).SetLineJoin(join); }

void GOPath::SetDash(const GArray<double>& array, double phase) {
    // The array may be this part's own, which a copy leaves behind.
    const GArray<double> pattern(array);
    ChangeLine(true).SetDash(pattern, phase);
}

void GOPath::SetMiterLimit(double limit) { ChangeLine(true).SetMiterLimit(limit); }

void GOPath::SetFlatness(double flatness) { ChangeLine(false).SetFlatness(flatness); }

void GOPath::SetStrokeAdjustment(bool on) { ChangeLine(false).SetStrokeAdjustment(on); }

void GOPath::SetLineState(GOLineState* state) {
    if (state == nullptr) return;
    line.Reset(state);
    ClearBounds();
}
