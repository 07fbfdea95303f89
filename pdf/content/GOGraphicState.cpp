#include "pdf/content/GOGraphicState.h"

#include <atomic>

#include "pdf/color/GOColorState.h"
#include "pdf/color/GOFunction.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOHalftone.h"
#include "pdf/content/GOLineState.h"
#include "pdf/content/GOMatrixState.h"
#include "pdf/content/GOSoftMaskDict.h"
#include "pdf/content/GOTextState.h"
#include "pdf/content/GOTransparencyState.h"
#include "pdf/objects/GANull.h"
#include "pdf/resources/GOColorSpaceResource.h"

namespace {

using P = GOGraphicsStateParameters;

// The default state's parts: made on first use, never counted, never
// deleted.
struct DefaultParts {
    DefaultParts() {
        color.MakeImmortal();
        text.MakeImmortal();
        line.MakeImmortal();
        transparency.MakeImmortal();
        matrix.MakeImmortal();
    }
    GOColorState color;
    GOTextState text;
    GOLineState line;
    GOTransparencyState transparency;
    GOMatrixState matrix;
};

DefaultParts& Parts() {
    static DefaultParts parts;
    return parts;
}

std::atomic<const GOGraphicState*>& Published() {
    static std::atomic<const GOGraphicState*> state{nullptr};
    return state;
}

// The part, copied when shared.
template <class Part, class Copy>
Part& Unshared(GRef<Part>& part, Copy&& copy) {
    if (part->IsShared()) part = GRef<Part>(copy(*part));
    return *part;
}

bool SameFunction(const GOFunction* a, const GOFunction* b) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return a->GetObject().IsEqual(b->GetObject());
}

bool HasHalftoneObject(const GAObject& object) {
    return object.IsValid() && (object.GetType() == kGADictType || object.GetType() == kGAStreamType);
}

bool SameMatrix(const GMatrix& m, const GMatrix& n, double tolerance) {
    return GAlmostEqual(false, m.a, m.b, m.c, n.a, n.b, n.c, tolerance) &&
           GAlmostEqual(false, m.d, m.e, m.f, n.d, n.e, n.f, tolerance);
}

}  // namespace

GOGraphicState::GOGraphicState() {
    DefaultParts& parts = Parts();
    color.Reset(&parts.color);
    text.Reset(&parts.text);
    line.Reset(&parts.line);
    transparency.Reset(&parts.transparency);
    matrix.Reset(&parts.matrix);
}

GOGraphicState::GOGraphicState(const GOGraphicState& other) = default;

GOGraphicState& GOGraphicState::operator=(const GOGraphicState& other) = default;

GOGraphicState::GOGraphicState(const GOGraphicState& other, GOCloneStrategy* strategy)
    : line(other.line), matrix(other.matrix), textClip(other.textClip) {
    clip.Reset(strategy != nullptr ? strategy->MapClippingObject(other.clip.Get()) : other.clip.Get());
    if (strategy == nullptr || strategy->IsShallow()) {
        color = other.color;
        text = other.text;
        transparency = other.transparency;
        return;
    }
    color = GRef<GOColorState>(other.color->Clone(strategy));
    text = GRef<GOTextState>(other.text->Clone(strategy));
    transparency = GRef<GOTransparencyState>(other.transparency->Clone(strategy));
}

GOGraphicState::~GOGraphicState() {
    matrix = nullptr;
    transparency = nullptr;
    line = nullptr;
    text = nullptr;
    color = nullptr;
    clip = nullptr;
}

void GOGraphicState::SetColorState(GOColorState* state) {
    if (state != nullptr) color.Reset(state);
}

void GOGraphicState::SetTextState(GOTextState* state) {
    if (state != nullptr) text.Reset(state);
}

void GOGraphicState::SetLineState(GOLineState* state) {
    if (state != nullptr) line.Reset(state);
}

void GOGraphicState::SetMatrixState(GOMatrixState* state) {
    if (state != nullptr) matrix.Reset(state);
}

void GOGraphicState::SetTransparencyState(GOTransparencyState* state) {
    if (state != nullptr) transparency.Reset(state);
}

GOColorState& GOGraphicState::MakeColorUnshared() {
    return Unshared(color, [](const GOColorState& part) {
        GOCloneStrategyShallow shallow;
        return part.Clone(&shallow);
    });
}

GOTextState& GOGraphicState::MakeTextUnshared() {
    return Unshared(text, [](const GOTextState& part) {
        GOCloneStrategyShallow shallow;
        return part.Clone(&shallow);
    });
}

GOLineState& GOGraphicState::MakeLineUnshared() {
    return Unshared(line, [](const GOLineState& part) { return part.Clone(nullptr); });
}

GOTransparencyState& GOGraphicState::MakeTransparencyUnshared() {
    return Unshared(transparency, [](const GOTransparencyState& part) {
        GOCloneStrategyShallow shallow;
        return part.Clone(&shallow);
    });
}

void GOGraphicState::SetClip(GOClippingObject* value) { clip.Reset(value); }

void GOGraphicState::AddClip(GOClippingObject* added) {
    if (added == nullptr) return;
    if (!clip) {
        clip.Reset(added);
        return;
    }
    GOContent* parent = clip->GetParent();
    const GOObjectKindSet& kinds = clip->GetKindSet();
    if (!kinds.Contains(GOObjectKind::kClippingGroup) || kinds.Contains(GOObjectKind::kTextClippingGroup)) {
        GRef<GOClippingGroup> group = GMakeRef<GOClippingGroup>();
        group->SetParent(parent);
        group->Add(clip.Get(), true);
        clip = group;
    } else if (clip->GetRefCount() > 1) {
        clip.Reset(clip->CloneIfShared());
        clip->SetParent(parent);
    }
    static_cast<GOClippingGroup*>(clip.Get())->Add(added, true);
}

const GOColor& GOGraphicState::GetFillColor() const { return color->GetFillColor(); }
const GOColor& GOGraphicState::GetStrokeColor() const { return color->GetStrokeColor(); }
void GOGraphicState::SetFillColor(const GOColor& value) { MakeColorUnshared().SetFillColor(value); }
void GOGraphicState::SetStrokeColor(const GOColor& value) { MakeColorUnshared().SetStrokeColor(value); }
void GOGraphicState::SetFillColorSpace(GOColorSpaceResource* space) {
    MakeColorUnshared().GetFillColor().SetSpace(space);
}
void GOGraphicState::SetStrokeColorSpace(GOColorSpaceResource* space) {
    MakeColorUnshared().GetStrokeColor().SetSpace(space);
}
void GOGraphicState::SetFillColorValue(const GArray<double>& value) {
    MakeColorUnshared().GetFillColor().SetValue(value);
}
void GOGraphicState::SetStrokeColorValue(const GArray<double>& value) {
    MakeColorUnshared().GetStrokeColor().SetValue(value);
}

double GOGraphicState::GetCharSpacing() const { return text->GetCharSpacing(); }
void GOGraphicState::SetCharSpacing(double value) { MakeTextUnshared().SetCharSpacing(value); }
double GOGraphicState::GetWordSpacing() const { return text->GetWordSpacing(); }
void GOGraphicState::SetWordSpacing(double value) { MakeTextUnshared().SetWordSpacing(value); }
double GOGraphicState::GetHorizontalScaling() const { return text->GetHorizontalScaling(); }
void GOGraphicState::SetHorizontalScaling(double factor) { MakeTextUnshared().SetHorizontalScaling(factor); }
double GOGraphicState::GetLeading() const { return text->GetLeading(); }
void GOGraphicState::SetLeading(double value) { MakeTextUnshared().SetLeading(value); }
GOFontResource* GOGraphicState::GetFont() const { return text->GetFont(); }
void GOGraphicState::SetFont(GOFontResource* font) { MakeTextUnshared().SetFont(font); }
double GOGraphicState::GetFontSize() const { return text->GetFontSize(); }
void GOGraphicState::SetFontSize(double value) { MakeTextUnshared().SetFontSize(value); }
double GOGraphicState::GetTextRise() const { return text->GetTextRise(); }
void GOGraphicState::SetTextRise(double value) { MakeTextUnshared().SetTextRise(value); }

int32_t GOGraphicState::GetTextRenderMode() const {
    const bool filled = line->IsTextFilled();
    const bool stroked = line->IsTextStroked();
    const int32_t mode = filled && stroked ? 2 : filled ? 0 : stroked ? 1 : 3;
    return textClip ? mode + 4 : mode;
}

void GOGraphicState::SetTextRenderMode(int32_t mode) {
    GOLineState& part = MakeLineUnshared();
    if (mode >= 0 && mode <= 7) {
        const int32_t paint = mode & 3;
        part.SetTextFilled(paint == 0 || paint == 2 ? 1 : 0);
        part.SetTextStroked(paint == 1 || paint == 2);
    }
    textClip = mode >= 4;
}

bool GOGraphicState::GetTextKnockout() const { return transparency->GetTextKnockout(); }
void GOGraphicState::SetTextKnockout(bool on) { MakeTransparencyUnshared().SetTextKnockout(on); }

double GOGraphicState::GetLineWidth() const { return line->GetLineWidth(); }
void GOGraphicState::SetLineWidth(double value) { MakeLineUnshared().SetLineWidth(value); }
int32_t GOGraphicState::GetLineCap() const { return line->GetLineCap(); }
void GOGraphicState::SetLineCap(int32_t value) { MakeLineUnshared().SetLineCap(value); }
int32_t GOGraphicState::GetLineJoin() const { return line->GetLineJoin(); }
void GOGraphicState::SetLineJoin(int32_t value) { MakeLineUnshared().SetLineJoin(value); }
double GOGraphicState::GetMiterLimit() const { return line->GetMiterLimit(); }
void GOGraphicState::SetMiterLimit(double value) { MakeLineUnshared().SetMiterLimit(value); }
const GArray<double>& GOGraphicState::GetDashArray() const { return line->GetDashArray(); }
double GOGraphicState::GetDashPhase() const { return line->GetDashPhase(); }
void GOGraphicState::SetDash(const GArray<double>& array, double phase) {
    // The array may be the shared part's own; the copy made first keeps it.
    if (line->IsShared() && &array == &line->GetDashArray()) {
        const GArray<double> kept(array);
        MakeLineUnshared().SetDash(kept, phase);
        return;
    }
    MakeLineUnshared().SetDash(array, phase);
}
bool GOGraphicState::GetStrokeAdjustment() const { return line->GetStrokeAdjustment(); }
void GOGraphicState::SetStrokeAdjustment(bool on) { MakeLineUnshared().SetStrokeAdjustment(on); }
double GOGraphicState::GetFlatness() const { return line->GetFlatness(); }
void GOGraphicState::SetFlatness(double value) { MakeLineUnshared().SetFlatness(value); }

bool GOGraphicState::IsStroked() const { return line->IsStroked(); }
void GOGraphicState::SetStroked(bool on) { MakeLineUnshared().SetStroked(on); }
bool GOGraphicState::IsFilled() const { return line->IsFilled(); }
int32_t GOGraphicState::GetFillRule() const { return line->GetFillRule(); }
void GOGraphicState::SetFillRule(int32_t rule) { MakeLineUnshared().SetFillRule(rule); }
bool GOGraphicState::IsTextFilled() const { return line->IsTextFilled(); }
void GOGraphicState::SetTextFilled(int32_t code) { MakeLineUnshared().SetTextFilled(code); }
bool GOGraphicState::IsTextStroked() const { return line->IsTextStroked(); }
void GOGraphicState::SetTextStroked(bool on) { MakeLineUnshared().SetTextStroked(on); }

GBuffer GOGraphicState::GetRenderingIntent() const { return transparency->GetRenderingIntent(); }
void GOGraphicState::SetRenderingIntent(const GBuffer& name) {
    MakeTransparencyUnshared().SetRenderingIntent(name);
}
GBuffer GOGraphicState::GetBlendMode() const { return transparency->GetBlendMode(); }
void GOGraphicState::GetBlendModes(GArray<GBuffer>& names) const { transparency->GetBlendModes(names); }
void GOGraphicState::SetBlendMode(const GBuffer& name) { MakeTransparencyUnshared().SetBlendMode(name); }
void GOGraphicState::SetBlendModes(const GArray<GBuffer>& names) {
    MakeTransparencyUnshared().SetBlendModes(names);
}
GOSoftMaskDict* GOGraphicState::GetSoftMask() const { return transparency->GetSoftMask(); }
GMatrix GOGraphicState::GetSoftMaskMatrix() const { return transparency->GetSoftMaskMatrix(); }
const GOGraphicState* GOGraphicState::GetSoftMaskGraphicState() const {
    return transparency->GetSoftMaskGraphicState();
}

void GOGraphicState::SetSoftMask(GOSoftMaskDict* mask) {
    // The mask keeps a copy of this state, taken before the part changes.
    const GOGraphicState kept(*this);
    MakeTransparencyUnshared().SetSoftMask(mask, kept);
}

void GOGraphicState::SetSoftMask(GOSoftMaskDict* mask, const GMatrix& softMaskMatrix) {
    MakeTransparencyUnshared().SetSoftMask(mask, softMaskMatrix);
}

void GOGraphicState::SetSoftMaskMatrix(const GMatrix& value) {
    if (transparency->GetSoftMask() != nullptr) MakeTransparencyUnshared().SetSoftMaskMatrix(value);
}

double GOGraphicState::GetFillAlpha() const { return transparency->GetFillAlpha(); }
void GOGraphicState::SetFillAlpha(double alpha) { MakeTransparencyUnshared().SetFillAlpha(alpha); }
double GOGraphicState::GetStrokeAlpha() const { return transparency->GetStrokeAlpha(); }
void GOGraphicState::SetStrokeAlpha(double alpha) { MakeTransparencyUnshared().SetStrokeAlpha(alpha); }
bool GOGraphicState::GetAlphaIsShape() const { return transparency->GetAlphaIsShape(); }
void GOGraphicState::SetAlphaIsShape(bool on) { MakeTransparencyUnshared().SetAlphaIsShape(on); }
int32_t GOGraphicState::GetUseBlackPointCompensation() const {
    return transparency->GetBlackPointCompensation();
}
void GOGraphicState::SetUseBlackPointCompensation(int32_t code) {
    if (code >= 0 && code <= 2) MakeTransparencyUnshared().SetBlackPointCompensation(code);
}
bool GOGraphicState::GetFillOverprint() const { return transparency->GetFillOverprint(); }
void GOGraphicState::SetFillOverprint(bool on) { MakeTransparencyUnshared().SetFillOverprint(on); }
bool GOGraphicState::GetStrokeOverprint() const { return transparency->GetStrokeOverprint(); }
void GOGraphicState::SetStrokeOverprint(bool on) { MakeTransparencyUnshared().SetStrokeOverprint(on); }
int32_t GOGraphicState::GetOverprintMode() const { return transparency->GetOverprintMode(); }
void GOGraphicState::SetOverprintMode(int32_t mode) { MakeTransparencyUnshared().SetOverprintMode(mode); }
GOFunction* GOGraphicState::GetBlackGeneration() const { return transparency->GetBlackGeneration(); }
void GOGraphicState::SetBlackGeneration(GOFunction* function) {
    MakeTransparencyUnshared().SetBlackGeneration(function);
}
GOFunction* GOGraphicState::GetUndercolorRemoval() const { return transparency->GetUndercolorRemoval(); }
void GOGraphicState::SetUndercolorRemoval(GOFunction* function) {
    MakeTransparencyUnshared().SetUndercolorRemoval(function);
}
void GOGraphicState::GetTransferFunctions(std::vector<GOFunction*>& functions) const {
    transparency->GetTransferFunctions(functions);
}
GOFunction* GOGraphicState::GetTransferFunction() const { return transparency->GetTransferFunction(); }
bool GOGraphicState::HasTransferFunctionPerComponent() const { return transparency->HasTransferFunctions(); }
void GOGraphicState::SetTransferFunctions(const std::vector<GOFunction*>& functions) {
    if (functions.size() == 0 || functions.size() == 1 || functions.size() == 4)
        MakeTransparencyUnshared().SetTransferFunctions(functions);
}
void GOGraphicState::SetTransferFunction(GOFunction* function) {
    MakeTransparencyUnshared().SetTransferFunction(function);
}
GOHalftone* GOGraphicState::GetHalftone() const { return transparency->GetHalftone(); }
GAObject GOGraphicState::GetHalftoneObject() const { return transparency->GetHalftoneObject(); }
void GOGraphicState::SetHalftoneObject(const GAObject& object) {
    MakeTransparencyUnshared().SetHalftone(object);
}
void GOGraphicState::SetHalftone(GOHalftone* halftone) { MakeTransparencyUnshared().SetHalftone(halftone); }
void GOGraphicState::GetHalftonePhase(int32_t& x, int32_t& y) const {
    int16_t px = 0;
    int16_t py = 0;
    transparency->GetHalftonePhase(px, py);
    x = px;
    y = py;
}
void GOGraphicState::SetHalftonePhase(int32_t x, int32_t y) {
    MakeTransparencyUnshared().SetHalftonePhase(static_cast<int16_t>(static_cast<uint16_t>(x & 0xFFFF)),
                                                static_cast<int16_t>(static_cast<uint16_t>(y & 0xFFFF)));
}
void GOGraphicState::GetHalftoneOrigin(double& x, double& y) const { transparency->GetHalftoneOrigin(x, y); }
bool GOGraphicState::IsHalftoneOriginDefault() const { return transparency->IsHalftoneOriginUnset(); }
void GOGraphicState::SetHalftoneOrigin(double x, double y) {
    MakeTransparencyUnshared().SetHalftoneOrigin(x, y);
}
void GOGraphicState::ResetHalftoneOrigin() { MakeTransparencyUnshared().ClearHalftoneOrigin(); }
double GOGraphicState::GetSmoothness() const { return transparency->GetSmoothness(); }
void GOGraphicState::SetSmoothness(double value) { MakeTransparencyUnshared().SetSmoothness(value); }

const GMatrix& GOGraphicState::GetMatrix() const { return matrix->GetMatrix(); }

void GOGraphicState::SetMatrix(const GMatrix& value) {
    // All six values change, so a shared part is not copied first.
    if (matrix->IsShared())
        matrix = GMakeRef<GOMatrixState>(value);
    else
        matrix->SetMatrix(value);
}

bool GOGraphicState::IsEqual(const GOGraphicState& other, GOParameterSet parameters, double tolerance) const {
    for (int32_t bit = 0; bit < P::kCount; ++bit) {
        const uint64_t mask = 1ull << bit;
        if ((parameters & mask) == 0) continue;
        bool same = true;
        switch (mask) {
            case P::FillColor:
                same = GetFillColor().IsValueEqual(other.GetFillColor(), tolerance);
                break;
            case P::FillColorSpace:
                same = GetFillColor().IsSpaceEqual(other.GetFillColor());
                break;
            case P::StrokeColor:
                same = GetStrokeColor().IsValueEqual(other.GetStrokeColor(), tolerance);
                break;
            case P::StrokeColorSpace:
                same = GetStrokeColor().IsSpaceEqual(other.GetStrokeColor());
                break;
            case P::CharSpacing:
                same = GetCharSpacing() == other.GetCharSpacing();
                break;
            case P::WordSpacing:
                same = GetWordSpacing() == other.GetWordSpacing();
                break;
            case P::HorizontalScaling:
                same = GetHorizontalScaling() == other.GetHorizontalScaling();
                break;
            case P::Leading:
                same = GetLeading() == other.GetLeading();
                break;
            case P::Font:
                same = GetFont() == other.GetFont();
                break;
            case P::FontSize:
                same = GetFontSize() == other.GetFontSize();
                break;
            case P::TextRenderMode:
                same = GetTextRenderMode() == other.GetTextRenderMode();
                break;
            case P::TextRise:
                same = GetTextRise() == other.GetTextRise();
                break;
            case P::TextKnockout:
                same = GetTextKnockout() == other.GetTextKnockout();
                break;
            case P::LineWidth:
                same = GetLineWidth() == other.GetLineWidth();
                break;
            case P::LineCap:
                same = GetLineCap() == other.GetLineCap();
                break;
            case P::LineJoin:
                same = GetLineJoin() == other.GetLineJoin();
                break;
            case P::MiterLimit:
                same = GetMiterLimit() == other.GetMiterLimit();
                break;
            case P::Dash: {
                const GArray<double>& a = GetDashArray();
                const GArray<double>& b = other.GetDashArray();
                same = GetDashPhase() == other.GetDashPhase();
                if (same && &a != &b) {
                    same = a.GetCount() == b.GetCount();
                    for (int32_t i = 0; same && i < a.GetCount(); ++i) same = a[i] == b[i];
                }
                break;
            }
            case P::RenderingIntent:
                same = GetRenderingIntent() == other.GetRenderingIntent();
                break;
            case P::StrokeAdjustment:
                same = GetStrokeAdjustment() == other.GetStrokeAdjustment();
                break;
            case P::BlendMode:
                same = GetBlendMode() == other.GetBlendMode();
                break;
            case P::SoftMask:
                same = GetSoftMask() == other.GetSoftMask() &&
                       SameMatrix(GetSoftMaskMatrix(), other.GetSoftMaskMatrix(), tolerance);
                break;
            case P::FillAlpha:
                same = GetFillAlpha() == other.GetFillAlpha();
                break;
            case P::StrokeAlpha:
                same = GetStrokeAlpha() == other.GetStrokeAlpha();
                break;
            case P::AlphaIsShape:
                same = GetAlphaIsShape() == other.GetAlphaIsShape();
                break;
            case P::BlackPointCompensation:
                same = GetUseBlackPointCompensation() == other.GetUseBlackPointCompensation();
                break;
            case P::FillOverprint:
                same = GetFillOverprint() == other.GetFillOverprint();
                break;
            case P::StrokeOverprint:
                same = GetStrokeOverprint() == other.GetStrokeOverprint();
                break;
            case P::OverprintMode:
                same = GetOverprintMode() == other.GetOverprintMode();
                break;
            case P::BlackGeneration:
                same = SameFunction(GetBlackGeneration(), other.GetBlackGeneration());
                break;
            case P::UndercolorRemoval:
                same = SameFunction(GetUndercolorRemoval(), other.GetUndercolorRemoval());
                break;
            case P::Transfer: {
                std::vector<GOFunction*> a;
                std::vector<GOFunction*> b;
                GetTransferFunctions(a);
                other.GetTransferFunctions(b);
                same = a.size() == b.size();
                for (size_t i = 0; same && i < a.size(); ++i) same = SameFunction(a[i], b[i]);
                break;
            }
            case P::Halftone: {
                const GAObject a = GetHalftoneObject();
                const GAObject b = other.GetHalftoneObject();
                const bool hasA = HasHalftoneObject(a);
                same = hasA == HasHalftoneObject(b) && (!hasA || a.IsEqual(b));
                break;
            }
            case P::HalftonePhase: {
                int32_t ax = 0, ay = 0, bx = 0, by = 0;
                GetHalftonePhase(ax, ay);
                other.GetHalftonePhase(bx, by);
                same = ax == bx && ay == by;
                break;
            }
            case P::HalftoneOrigin: {
                same = IsHalftoneOriginDefault() == other.IsHalftoneOriginDefault();
                if (same && !IsHalftoneOriginDefault()) {
                    double ax = 0, ay = 0, bx = 0, by = 0;
                    GetHalftoneOrigin(ax, ay);
                    other.GetHalftoneOrigin(bx, by);
                    same = ax == bx && ay == by;
                }
                break;
            }
            case P::Flatness:
                same = GetFlatness() == other.GetFlatness();
                break;
            case P::Smoothness:
                same = GetSmoothness() == other.GetSmoothness();
                break;
            default:
                break;
        }
        if (!same) return false;
    }
    return true;
}

void GOGraphicState::CopyParameters(GOParameterSet parameters, GOGraphicState& target) const {
    auto copyColor = [&](uint64_t spaceBit, uint64_t valueBit, const GOColor& from, bool fill) {
        if ((parameters & spaceBit) != 0) {
            if (fill)
                target.SetFillColorSpace(from.GetSpace());
            else
                target.SetStrokeColorSpace(from.GetSpace());
        }
        if ((parameters & valueBit) != 0) {
            GOColorState& part = target.MakeColorUnshared();
            GOColor& to = fill ? part.GetFillColor() : part.GetStrokeColor();
            if (from.HasValue())
                to.SetValue(from.GetComponents());
            else
                to.ClearValue();
        }
    };
    copyColor(P::FillColorSpace, P::FillColor, GetFillColor(), true);
    copyColor(P::StrokeColorSpace, P::StrokeColor, GetStrokeColor(), false);
    for (int32_t bit = 4; bit < P::kCount; ++bit) {
        const uint64_t mask = 1ull << bit;
        if ((parameters & mask) == 0) continue;
        switch (mask) {
            case P::CharSpacing:
                target.SetCharSpacing(GetCharSpacing());
                break;
            case P::WordSpacing:
                target.SetWordSpacing(GetWordSpacing());
                break;
            case P::HorizontalScaling:
                target.SetHorizontalScaling(GetHorizontalScaling());
                break;
            case P::Leading:
                target.SetLeading(GetLeading());
                break;
            case P::Font:
                target.SetFont(GetFont());
                break;
            case P::FontSize:
                target.SetFontSize(GetFontSize());
                break;
            case P::TextRenderMode:
                target.SetTextRenderMode(GetTextRenderMode());
                break;
            case P::TextRise:
                target.SetTextRise(GetTextRise());
                break;
            case P::TextKnockout:
                target.SetTextKnockout(GetTextKnockout());
                break;
            case P::LineWidth:
                target.SetLineWidth(GetLineWidth());
                break;
            case P::LineCap:
                target.SetLineCap(GetLineCap());
                break;
            case P::LineJoin:
                target.SetLineJoin(GetLineJoin());
                break;
            case P::MiterLimit:
                target.SetMiterLimit(GetMiterLimit());
                break;
            case P::Dash:
                target.SetDash(GetDashArray(), GetDashPhase());
                break;
            case P::RenderingIntent:
                target.SetRenderingIntent(GetRenderingIntent());
                break;
            case P::StrokeAdjustment:
                target.SetStrokeAdjustment(GetStrokeAdjustment());
                break;
            case P::BlendMode: {
                GArray<GBuffer> names;
                GetBlendModes(names);
                target.SetBlendModes(names);
                break;
            }
            case P::SoftMask:
                target.SetSoftMask(GetSoftMask(), GetSoftMaskMatrix());
                break;
            case P::FillAlpha:
                target.SetFillAlpha(GetFillAlpha());
                break;
            case P::StrokeAlpha:
                target.SetStrokeAlpha(GetStrokeAlpha());
                break;
            case P::AlphaIsShape:
                target.SetAlphaIsShape(GetAlphaIsShape());
                break;
            case P::BlackPointCompensation:
                target.SetUseBlackPointCompensation(GetUseBlackPointCompensation());
                break;
            case P::FillOverprint:
                target.SetFillOverprint(GetFillOverprint());
                break;
            case P::StrokeOverprint:
                target.SetStrokeOverprint(GetStrokeOverprint());
                break;
            case P::OverprintMode:
                target.SetOverprintMode(GetOverprintMode());
                break;
            case P::BlackGeneration:
                target.SetBlackGeneration(GetBlackGeneration());
                break;
            case P::UndercolorRemoval:
                target.SetUndercolorRemoval(GetUndercolorRemoval());
                break;
            case P::Transfer: {
                std::vector<GOFunction*> functions;
                GetTransferFunctions(functions);
                target.SetTransferFunctions(functions);
                break;
            }
            case P::Halftone:
                target.SetHalftoneObject(GetHalftoneObject());
                break;
            case P::HalftonePhase: {
                int32_t x = 0, y = 0;
                GetHalftonePhase(x, y);
                target.SetHalftonePhase(x, y);
                break;
            }
            case P::HalftoneOrigin:
                if (IsHalftoneOriginDefault()) {
                    target.ResetHalftoneOrigin();
                } else {
                    double x = 0, y = 0;
                    GetHalftoneOrigin(x, y);
                    target.SetHalftoneOrigin(x, y);
                }
                break;
            case P::Flatness:
                target.SetFlatness(GetFlatness());
                break;
            case P::Smoothness:
                target.SetSmoothness(GetSmoothness());
                break;
            default:
                break;
        }
    }
}

GOParameterSet GOGraphicState::GetTextParameters(bool filled, bool stroked) {
    if (filled && stroked) return 0x1FFFFFFFFFull;
    if (stroked) return 0x1FFBBFFFFCull;
    if (filled) return 0x1FF7741FF3ull;
    return 0x800000FF0ull;
}

GOParameterSet GOGraphicState::GetTextStateParameters() { return 0xFF0ull; }

GOParameterSet GOGraphicState::GetPathParameters(bool filled, bool stroked) {
    if (filled && stroked) return 0x1FFFFFE00Full;
    if (stroked) return 0x1FFBBFE00Cull;
    if (filled) return 0x1FF7740003ull;
    return 0x800000000ull;
}

GOParameterSet GOGraphicState::GetImageParameters(bool imageMask, bool ownMask) {
    GOParameterSet set = 0x7E7740000ull;
    if (ownMask) set &= ~static_cast<uint64_t>(P::SoftMask);
    if (imageMask) set |= 0x1010000003ull;
    return set;
}

GOParameterSet GOGraphicState::GetInlineImageParameters(bool imageMask) {
    return imageMask ? 0x17F7740003ull : 0x7E7740000ull;
}

GOParameterSet GOGraphicState::GetFormParameters(bool transparencyGroup) {
    return transparencyGroup ? 0x63740000ull : 0;
}

GOParameterSet GOGraphicState::GetShadingParameters() { return 0x17E7740000ull; }

GOParameterSet GOGraphicState::GetTilingPatternParameters() { return 0x63740000ull; }

const GOGraphicState* GOGraphicState::GetDefault() { return Published().load(std::memory_order_acquire); }

void GOGraphicState::CreateDefault() {
    GOTransparencyState::AddStandardNames();
    // Made once; the engine's later starts publish the same state again.
    static const GOGraphicState state;
    Published().store(&state, std::memory_order_release);
}

void GOGraphicState::DestroyDefault() { Published().store(nullptr, std::memory_order_release); }
