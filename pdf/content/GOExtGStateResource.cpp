#include "pdf/content/GOExtGStateResource.h"

#include "base/core/GName.h"
#include "pdf/color/GOFunction.h"
#include "pdf/content/GOSoftMaskDict.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/fontresources/GOFontResource.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

using P = GOGraphicsStateParameters;

struct Keys {
    GName op{"op"}, OP{"OP"}, OPM{"OPM"}, LW{"LW"}, LC{"LC"}, LJ{"LJ"}, ML{"ML"}, FL{"FL"}, D{"D"}, RI{"RI"},
        SA{"SA"}, SM{"SM"}, ca{"ca"}, CA{"CA"}, AIS{"AIS"}, BM{"BM"}, TK{"TK"}, SMask{"SMask"}, BG{"BG"},
        BG2{"BG2"}, UCR{"UCR"}, UCR2{"UCR2"}, TR{"TR"}, TR2{"TR2"}, HT{"HT"}, HTP{"HTP"}, HTO{"HTO"},
        UseBlackPtComp{"UseBlackPtComp"}, Font{"Font"};
};

const Keys& K() {
    static const Keys keys;
    return keys;
}

const GBuffer kDefault("Default");
const GBuffer kNone("None");
const GBuffer kOn("ON");
const GBuffer kOff("OFF");
const GBuffer kNormal("Normal");
const GBuffer kCompatible("Compatible");

GRef<GOFunction> FunctionOf(const GAObject& value) {
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return nullptr;
    return factory->GetFunction(value);
}

// Element i of an array of up to two numbers; 0 when missing.
double ElementOr0(const GAArray& array, int32_t i) {
    return i < array.GetCount() ? GANumber(array.Get(i)).GetValue() : 0;
}

// The stored PDF object of a function, usable in doc.
GAObject ObjectIn(const GAObject& object, const GADoc& doc) {
    GAObject copy = object;
    GAImportInto(copy, doc, false);
    return copy;
}

}  // namespace

GOExtGStateResource::~GOExtGStateResource() = default;

const GOObjectKindSet& GOExtGStateResource::GetKindSet() const {
    static const GOObjectKindSet kinds =
        GOResource::GetKindSet() | GOObjectKindSet(GOObjectKind::kExtGStateResource);
    return kinds;
}

GOObject* GOExtGStateResource::Clone(GOCloneStrategy* strategy) {
    GAObject dict = GetObject();
    const bool own = MapObject(dict, strategy, true);
    return EnterCopy(new GOExtGStateResource(GADict(dict)), own);
}

GRef<GOExtGStateResource> GOExtGStateResource::CreateFromObject(const GAObject& object) {
    const GADict dict(object);
    if (!dict.IsValid() || dict.GetType() != kGADictType) throw GAExWrongObjectType();
    return GOObjectFactory::GetInstance()->GetExtGState(dict);
}

void GOExtGStateResource::SetObject(const GAObject& object) {
    if (!object.IsValid() || object.GetType() != kGADictType) throw GAExWrongObjectType();
    GetObject() = object;
}

void GOExtGStateResource::ApplyTo(GOGraphicState& state, GOParameterSet& changed) const {
    const GADict dict = GetDict();
    try {
        if (dict.Has(K().SMask)) {
            const GAObject mask = dict.Get(K().SMask);
            if (mask.GetType() == kGANameType) {
                state.SetSoftMask(nullptr);
            } else {
                GRef<GOSoftMaskDict> made = GMakeRef<GOSoftMaskDict>(GADict(mask));
                state.SetSoftMask(made.Get());
            }
            changed |= P::SoftMask;
        }
        GADictIterator entries(dict);
        GName key;
        GAObject value;
        while (entries.Next(key, value)) ApplyEntry(key, value, state, changed);
    } catch (const GOException&) {
        throw;
    } catch (const GAException&) {
        throw GOSimpleException(GOExceptionCode::kInvalidExtGState);
    }
}

void GOExtGStateResource::ApplyEntry(const GName& key, const GAObject& value, GOGraphicState& state,
                                     GOParameterSet& changed) const {
    const Keys& k = K();
    const GADict dict = GetDict();
    if (key == k.op) {
        state.SetFillOverprint(GABool(value).GetValue());
        changed |= P::FillOverprint;
    } else if (key == k.OP) {
        const bool on = GABool(value).GetValue();
        state.SetStrokeOverprint(on);
        changed |= P::StrokeOverprint;
        if (!dict.Has(k.op)) {
            state.SetFillOverprint(on);
            changed |= P::FillOverprint;
        }
    } else if (key == k.OPM) {
        state.SetOverprintMode(GANumber(value).GetInt());
        changed |= P::OverprintMode;
    } else if (key == k.LW) {
        state.SetLineWidth(GANumber(value).GetValue());
        changed |= P::LineWidth;
    } else if (key == k.LC || key == k.LJ) {
        const int32_t code = GANumber(value).GetInt();
        if (code < 0 || code > 2) return;
        if (key == k.LC) {
            state.SetLineCap(code);
            changed |= P::LineCap;
        } else {
            state.SetLineJoin(code);
            changed |= P::LineJoin;
        }
    } else if (key == k.ML) {
        state.SetMiterLimit(GANumber(value).GetValue());
        changed |= P::MiterLimit;
    } else if (key == k.FL) {
        state.SetFlatness(GANumber(value).GetValue());
        changed |= P::Flatness;
    } else if (key == k.D) {
        const GAArray dash(value);
        const GAArray lengths = dash.GetArray(0);
        GArray<double> numbers;
        for (int32_t i = 0; i < lengths.GetCount(); ++i) numbers.Append(lengths.GetNumber(i).GetValue());
        state.SetDash(numbers, dash.GetNumber(1).GetValue());
        changed |= P::Dash;
    } else if (key == k.RI) {
        state.SetRenderingIntent(GAName(value).GetBytes());
        changed |= P::RenderingIntent;
    } else if (key == k.SA) {
        state.SetStrokeAdjustment(GABool(value).GetValue());
        changed |= P::StrokeAdjustment;
    } else if (key == k.SM) {
        state.SetSmoothness(GANumber(value).GetValue());
        changed |= P::Smoothness;
    } else if (key == k.BG || key == k.BG2) {
        if (key == k.BG && dict.Has(k.BG2)) return;
        state.SetBlackGeneration(FunctionOf(value).Get());
        changed |= P::BlackGeneration;
    } else if (key == k.UCR || key == k.UCR2) {
        if (key == k.UCR && dict.Has(k.UCR2)) return;
        state.SetUndercolorRemoval(FunctionOf(value).Get());
        changed |= P::UndercolorRemoval;
    } else if (key == k.TR || key == k.TR2) {
        if (key == k.TR && dict.Has(k.TR2)) return;
        if (value.GetType() == kGAArrayType) {
            const GAArray array(value);
            GRef<GOFunction> held[4];
            std::vector<GOFunction*> functions;
            for (int32_t i = 0; i < 4; ++i) {
                held[i] = FunctionOf(array.Get(i));
                functions.push_back(held[i].Get());
            }
            state.SetTransferFunctions(functions);
        } else {
            state.SetTransferFunction(FunctionOf(value).Get());
        }
        changed |= P::Transfer;
    } else if (key == k.HT) {
        state.SetHalftoneObject(value);
        changed |= P::Halftone;
    } else if (key == k.HTP) {
        const GAArray phase(value);
        const int32_t x = phase.GetCount() > 0 ? phase.GetNumber(0).GetInt() : 0;
        const int32_t y = phase.GetCount() > 1 ? phase.GetNumber(1).GetInt() : 0;
        state.SetHalftonePhase(x, y);
        changed |= P::HalftonePhase;
    } else if (key == k.ca) {
        state.SetFillAlpha(GANumber(value).GetValue());
        changed |= P::FillAlpha;
    } else if (key == k.CA) {
        state.SetStrokeAlpha(GANumber(value).GetValue());
        changed |= P::StrokeAlpha;
    } else if (key == k.BM) {
        if (value.GetType() == kGAArrayType) {
            const GAArray array(value);
            GArray<GBuffer> names;
            for (int32_t i = 0; i < array.GetCount(); ++i) names.Append(array.GetName(i).GetBytes());
            state.SetBlendModes(names);
        } else {
            state.SetBlendMode(GAName(value).GetBytes());
        }
        changed |= P::BlendMode;
    } else if (key == k.AIS) {
        state.SetAlphaIsShape(GABool(value).GetValue());
        changed |= P::AlphaIsShape;
    } else if (key == k.TK) {
        state.SetTextKnockout(GABool(value).GetValue());
        changed |= P::TextKnockout;
    } else if (key == k.HTO) {
        const GAArray origin(value);
        const double x = ElementOr0(origin, 0);
        const double y = ElementOr0(origin, 1);
        const GMatrix& m = state.GetMatrix();
        state.SetHalftoneOrigin(m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f);
        changed |= P::HalftoneOrigin;
    } else if (key == k.UseBlackPtComp) {
        const GBuffer name = GAName(value).GetBytes();
        state.SetUseBlackPointCompensation(name == kOn ? 2 : name == kOff ? 0 : 1);
        changed |= P::BlackPointCompensation;
    } else if (key == k.Font) {
        const GAArray font(value);
        const GADict fontDict = font.GetDict(0);
        const double size = font.GetNumber(1).GetValue();
        GRef<GOFontResource> made;
        if (GOObjectFactory* factory = GOObjectFactory::GetInstance())
            made = factory->GetFontResource(fontDict);
        state.SetFont(made.Get());
        state.SetFontSize(size);
        changed |= P::Font | P::FontSize;
    }
}

void GOExtGStateResource::PutNumber(const GName& key, double value) {
    GADict dict = GetDict();
    dict.Put(key, GANumber(dict.GetDoc(), kGADirect, value));
}

void GOExtGStateResource::PutBool(const GName& key, bool value) {
    GADict dict = GetDict();
    dict.Put(key, GABool(dict.GetDoc(), value, kGADirect));
}

void GOExtGStateResource::PutName(const GName& key, const GBuffer& name) {
    GADict dict = GetDict();
    dict.Put(key, GAName(dict.GetDoc(), name, kGADirect));
}

void GOExtGStateResource::PutFunctionPair(const GName& first, const GName& second, GOFunction* function) {
    GADict dict = GetDict();
    if (function != nullptr) {
        dict.Put(first, ObjectIn(function->GetObject(), dict.GetDoc()));
        dict.Remove(second);
    } else {
        PutName(second, kDefault);
        dict.Remove(first);
    }
}

void GOExtGStateResource::SetOverprint(bool stroke, bool fill) {
    PutBool(K().OP, stroke);
    PutBool(K().op, fill);
}
void GOExtGStateResource::SetFillOverprint(bool on) { PutBool(K().op, on); }
void GOExtGStateResource::SetOverprintMode(int32_t mode) { PutNumber(K().OPM, mode); }
void GOExtGStateResource::SetSmoothness(double value) { PutNumber(K().SM, value); }
void GOExtGStateResource::SetStrokeAdjustment(bool on) { PutBool(K().SA, on); }
void GOExtGStateResource::SetAlphaIsShape(bool on) { PutBool(K().AIS, on); }
void GOExtGStateResource::SetTextKnockout(bool on) { PutBool(K().TK, on); }
void GOExtGStateResource::SetFillAlpha(double alpha) { PutNumber(K().ca, alpha); }
void GOExtGStateResource::SetStrokeAlpha(double alpha) { PutNumber(K().CA, alpha); }
void GOExtGStateResource::SetBlackGeneration(GOFunction* function) {
    PutFunctionPair(K().BG, K().BG2, function);
}
void GOExtGStateResource::SetUndercolorRemoval(GOFunction* function) {
    PutFunctionPair(K().UCR, K().UCR2, function);
}
void GOExtGStateResource::SetTransferFunction(GOFunction* function) {
    PutFunctionPair(K().TR, K().TR2, function);
}

void GOExtGStateResource::SetTransferFunctions(const std::vector<GOFunction*>& functions) {
    if (functions.size() == 1) {
        SetTransferFunction(functions[0]);
        return;
    }
    if (functions.size() != 0 && functions.size() != 4) return;
    bool complete = functions.size() == 4;
    for (GOFunction* function : functions) complete = complete && function != nullptr;
    if (!complete) {
        SetTransferFunction(nullptr);
        return;
    }
    GADict dict = GetDict();
    GAArray array(dict.GetDoc(), kGADirect);
    for (GOFunction* function : functions) array.Append(ObjectIn(function->GetObject(), dict.GetDoc()));
    dict.Put(K().TR, array);
    dict.Remove(K().TR2);
}

void GOExtGStateResource::SetUseBlackPointCompensation(int32_t code) {
    if (code == 2) PutName(K().UseBlackPtComp, kOn);
    if (code == 1) PutName(K().UseBlackPtComp, kDefault);
    if (code == 0) PutName(K().UseBlackPtComp, kOff);
}

void GOExtGStateResource::SetHalftone(const GAObject& halftone) {
    if (!halftone.IsValid() || halftone.GetType() == kGANullType) {
        PutName(K().HT, kDefault);
        return;
    }
    GADict dict = GetDict();
    dict.Put(K().HT, ObjectIn(halftone, dict.GetDoc()));
}

void GOExtGStateResource::SetHalftonePhase(int32_t x, int32_t y) {
    GADict dict = GetDict();
    GAArray array(dict.GetDoc(), kGADirect);
    array.Append(GANumber(dict.GetDoc(), kGADirect, x));
    array.Append(GANumber(dict.GetDoc(), kGADirect, y));
    dict.Put(K().HTP, array);
}

void GOExtGStateResource::SetHalftoneOrigin(double x, double y) {
    GADict dict = GetDict();
    GAArray array(dict.GetDoc(), kGADirect);
    array.Append(GANumber(dict.GetDoc(), kGADirect, x));
    array.Append(GANumber(dict.GetDoc(), kGADirect, y));
    dict.Put(K().HTO, array);
}

void GOExtGStateResource::SetBlendMode(const GBuffer& name) {
    PutName(K().BM, name == kCompatible ? kNormal : name);
}

void GOExtGStateResource::SetBlendModes(const GArray<GBuffer>& names) {
    GADict dict = GetDict();
    if (names.IsEmpty()) {
        dict.Remove(K().BM);
        return;
    }
    GArray<GBuffer> unique;
    for (const GBuffer& name : names) unique.AddUnique(name == kCompatible ? kNormal : name);
    if (unique.GetCount() == 1) {
        SetBlendMode(unique[0]);
        return;
    }
    GAArray array(dict.GetDoc(), kGADirect);
    for (const GBuffer& name : unique) array.Append(GAName(dict.GetDoc(), name, kGADirect));
    dict.Put(K().BM, array);
}

void GOExtGStateResource::SetSoftMask(GOSoftMaskDict* mask) {
    if (mask == nullptr) {
        PutName(K().SMask, kNone);
        return;
    }
    GADict dict = GetDict();
    dict.Put(K().SMask, ObjectIn(mask->GetDictionary(), dict.GetDoc()));
}

bool GOExtGStateResource::GetStrokeOverprint() const {
    const GAObject value = GetDict().Get(K().OP);
    return value.GetType() == kGABoolType && GABool(value).GetValue();
}

bool GOExtGStateResource::GetFillOverprint() const {
    const GAObject fill = GetDict().Get(K().op);
    if (fill.GetType() == kGABoolType) return GABool(fill).GetValue();
    return GetStrokeOverprint();
}

double GOExtGStateResource::GetSmoothness() const {
    const GAObject value = GetDict().Get(K().SM);
    return value.GetType() == kGANumberType ? GANumber(value).GetValue() : 0;
}

double GOExtGStateResource::GetFillAlpha() const {
    const GAObject value = GetDict().Get(K().ca);
    return value.GetType() == kGANumberType ? GANumber(value).GetValue() : 1.0;
}

double GOExtGStateResource::GetStrokeAlpha() const {
    const GAObject value = GetDict().Get(K().CA);
    return value.GetType() == kGANumberType ? GANumber(value).GetValue() : 1.0;
}

bool GOExtGStateResource::GetHalftoneOrigin(double& x, double& y) const {
    const GAObject value = GetDict().Get(K().HTO);
    if (value.GetType() != kGAArrayType) return false;
    const GAArray array(value);
    x = array.GetNumber(0).GetValue();
    y = array.GetNumber(1).GetValue();
    return true;
}

bool GOExtGStateResource::HasStrokeOverprint() const { return GetDict().Has(K().OP); }
bool GOExtGStateResource::HasFillOverprint() const { return GetDict().Has(K().op) || GetDict().Has(K().OP); }
bool GOExtGStateResource::HasOverprintMode() const { return GetDict().Has(K().OPM); }
bool GOExtGStateResource::HasSmoothness() const { return GetDict().Has(K().SM); }
bool GOExtGStateResource::HasStrokeAdjustment() const { return GetDict().Has(K().SA); }
bool GOExtGStateResource::HasBlackGeneration() const {
    return GetDict().Has(K().BG) || GetDict().Has(K().BG2);
}
bool GOExtGStateResource::HasUseBlackPointCompensation() const { return GetDict().Has(K().UseBlackPtComp); }
bool GOExtGStateResource::HasUndercolorRemoval() const {
    return GetDict().Has(K().UCR) || GetDict().Has(K().UCR2);
}
bool GOExtGStateResource::HasTransfer() const { return GetDict().Has(K().TR) || GetDict().Has(K().TR2); }
bool GOExtGStateResource::HasHalftone() const { return GetDict().Has(K().HT); }
bool GOExtGStateResource::HasHalftonePhase() const { return GetDict().Has(K().HTP); }
bool GOExtGStateResource::HasHalftoneOrigin() const { return GetDict().Has(K().HTO); }
bool GOExtGStateResource::HasAlphaIsShape() const { return GetDict().Has(K().AIS); }
bool GOExtGStateResource::HasTextKnockout() const { return GetDict().Has(K().TK); }
bool GOExtGStateResource::HasFillAlpha() const { return GetDict().Has(K().ca); }
bool GOExtGStateResource::HasStrokeAlpha() const { return GetDict().Has(K().CA); }
bool GOExtGStateResource::HasBlendMode() const { return GetDict().Has(K().BM); }
bool GOExtGStateResource::HasSoftMask() const { return GetDict().Has(K().SMask); }
