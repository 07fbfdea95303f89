#include "pdf/content/GOTransparencyState.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/color/GOFunction.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOHalftone.h"
#include "pdf/content/GOSoftMaskDict.h"
#include "pdf/objects/GANull.h"
#include "pdf/processing/GOInvertMatrix.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

const char* const kBlendModes[] = {"Normal",    "Compatible", "Multiply",   "Screen",    "Overlay",
                                   "Darken",    "Lighten",    "ColorDodge", "ColorBurn", "HardLight",
                                   "SoftLight", "Difference", "Exclusion",  "Hue",       "Saturation",
                                   "Color",     "Luminosity"};
const char* const kIntents[] = {"AbsoluteColorimetric", "RelativeColorimetric", "Saturation", "Perceptual"};

// A process-wide list of names; a state keeps positions in it. Names are
// only ever added, under the lock.
class NameList {
public:
    int16_t Intern(const GBuffer& name) {
        std::string key(name.GetData(), static_cast<size_t>(name.GetLength()));
        std::lock_guard<std::mutex> hold(lock);
        auto found = codes.find(key);
        if (found != codes.end()) return found->second;
        // The codes are 16 bits; past them names share the last code
        // rather than wrap onto another's.
        if (names.size() >= kMaxNames) return static_cast<int16_t>(kMaxNames - 1);
        const auto code = static_cast<int16_t>(names.size());
        names.push_back(name);
        codes.emplace(std::move(key), code);
        return code;
    }
    // Empty for a code the list does not hold.
    GBuffer Name(int32_t code) const {
        std::lock_guard<std::mutex> hold(lock);
        if (code < 0 || static_cast<size_t>(code) >= names.size()) return GBuffer();
        return names[static_cast<size_t>(code)];
    }
    GArray<GBuffer> All() const {
        std::lock_guard<std::mutex> hold(lock);
        GArray<GBuffer> all;
        for (const GBuffer& name : names) all.Append(name);
        return all;
    }

private:
    static constexpr size_t kMaxNames = 32767;

    mutable std::mutex lock;
    std::vector<GBuffer> names;
    std::unordered_map<std::string, int16_t> codes;
};

NameList& BlendModes() {
    static NameList list;
    return list;
}

NameList& Intents() {
    static NameList list;
    return list;
}

const GBuffer kNormal("Normal");

// The stored black-point codes of the indexes 0 (OFF), 1 (Default), 2 (ON).
constexpr int32_t kBlackPointCodes[] = {1, 3, 0};

// A strategy that maps nothing shares the function.
GRef<GOFunction> CloneFunction(const GRef<GOFunction>& function, GOCloneStrategy* strategy) {
    if (!function || strategy == nullptr || strategy->IsShallow()) return function;
    return function->Clone(strategy);
}

}  // namespace

GOTransparencyState::GOTransparencyState() {
    static const int16_t normal = BlendModes().Intern(kNormal);
    blendMode = normal;
}

GOTransparencyState::GOTransparencyState(const GOTransparencyState& other, GOCloneStrategy* strategy)
    : GOStatePart(),
      GFastAllocatable(),
      overprint(other.overprint),
      alphaIsShape(other.alphaIsShape),
      textKnockout(other.textKnockout),
      halftoneOriginUnset(other.halftoneOriginUnset),
      intent(other.intent),
      blendMode(other.blendMode),
      moreBlendModes(other.moreBlendModes),
      blackPoint(other.blackPoint),
      fillAlpha(other.fillAlpha),
      strokeAlpha(other.strokeAlpha),
      smoothness(other.smoothness),
      blackGeneration(CloneFunction(other.blackGeneration, strategy)),
      undercolorRemoval(CloneFunction(other.undercolorRemoval, strategy)),
      halftone(other.halftone) {
    halftonePhase[0] = other.halftonePhase[0];
    halftonePhase[1] = other.halftonePhase[1];
    halftoneOrigin[0] = other.halftoneOrigin[0];
    halftoneOrigin[1] = other.halftoneOrigin[1];
    for (int i = 0; i < 4; ++i) transfer[i] = CloneFunction(other.transfer[i], strategy);
    if (halftone.IsValid() && strategy != nullptr) strategy->CloneObject(halftone, false);
    if (other.softMask) softMask.Reset(other.softMask->Clone(strategy));
    if (other.softMaskMatrix) softMaskMatrix = std::make_unique<GMatrix>(*other.softMaskMatrix);
}

GOTransparencyState::~GOTransparencyState() = default;

GOTransparencyState* GOTransparencyState::Clone(GOCloneStrategy* strategy) const {
    return new GOTransparencyState(*this, strategy);
}

void GOTransparencyState::SetStrokeOverprint(bool on) {
    overprint = static_cast<uint8_t>(on ? overprint | kStrokeOverprint : overprint & ~kStrokeOverprint);
}

void GOTransparencyState::SetFillOverprint(bool on) {
    overprint = static_cast<uint8_t>(on ? overprint | kFillOverprint : overprint & ~kFillOverprint);
}

void GOTransparencyState::SetOverprintMode(int32_t mode) {
    overprint = static_cast<uint8_t>(mode != 0 ? overprint | kOverprintMode : overprint & ~kOverprintMode);
}

void GOTransparencyState::SetRenderingIntent(const GBuffer& name) { intent = Intents().Intern(name); }

GBuffer GOTransparencyState::GetRenderingIntent() const { return Intents().Name(intent); }

void GOTransparencyState::SetBlendMode(const GBuffer& name) {
    moreBlendModes.clear();
    blendMode = BlendModes().Intern(name);
}

void GOTransparencyState::SetBlendModes(const GArray<GBuffer>& names) {
    if (names.IsEmpty()) {
        SetBlendMode(kNormal);
        return;
    }
    std::vector<int16_t> more;
    for (int32_t i = 1; i < names.GetCount(); ++i) more.push_back(BlendModes().Intern(names[i]));
    blendMode = BlendModes().Intern(names[0]);
    moreBlendModes.swap(more);
}

GBuffer GOTransparencyState::GetBlendMode() const { return BlendModes().Name(blendMode); }

void GOTransparencyState::GetBlendModes(GArray<GBuffer>& names) const {
    names = GArray<GBuffer>();
    names.Append(BlendModes().Name(blendMode));
    for (int16_t code : moreBlendModes) names.Append(BlendModes().Name(code));
}

void GOTransparencyState::SetSoftMask(GOSoftMaskDict* mask, const GMatrix& matrix) {
    softMask.Reset(mask);
    if (mask != nullptr)
        softMaskMatrix = std::make_unique<GMatrix>(matrix);
    else
        softMaskMatrix.reset();
}

void GOTransparencyState::SetSoftMask(GOSoftMaskDict* mask, const GOGraphicState& state) {
    SetSoftMask(mask, state.GetMatrix());
    if (mask != nullptr) mask->SetGraphicState(state);
}

const GMatrix& GOTransparencyState::GetSoftMaskMatrix() const {
    static const GMatrix identity;
    return softMaskMatrix ? *softMaskMatrix : identity;
}

void GOTransparencyState::SetSoftMaskMatrix(const GMatrix& matrix) {
    if (softMask && softMaskMatrix) *softMaskMatrix = matrix;
}

const GOGraphicState* GOTransparencyState::GetSoftMaskGraphicState() const {
    if (softMask) return &softMask->GetGraphicState();
    return GOGraphicState::GetDefault();
}

void GOTransparencyState::SetBlackPointCompensation(int32_t index) {
    if (index < kBlackPointOff || index > kBlackPointOn) return;
    blackPoint = kBlackPointCodes[index];
}

int32_t GOTransparencyState::GetBlackPointCompensation() const {
    switch (blackPoint) {
        case 0:
            return kBlackPointOn;
        case 1:
            return kBlackPointOff;
        default:
            return kBlackPointDefault;
    }
}

void GOTransparencyState::SetBlackGeneration(GOFunction* function) { blackGeneration.Reset(function); }

void GOTransparencyState::SetUndercolorRemoval(GOFunction* function) { undercolorRemoval.Reset(function); }

void GOTransparencyState::SetTransferFunction(GOFunction* function) {
    transfer[0].Reset(function);
    for (int i = 1; i < 4; ++i) transfer[i] = nullptr;
}

void GOTransparencyState::SetTransferFunctions(const std::vector<GOFunction*>& functions) {
    switch (functions.size()) {
        case 0:
            for (GRef<GOFunction>& slot : transfer) slot = nullptr;
            return;
        case 1:
            SetTransferFunction(functions[0]);
            return;
        case 4:
            for (size_t i = 0; i < 4; ++i) transfer[i].Reset(functions[i]);
            return;
        default:
            return;
    }
}

void GOTransparencyState::GetTransferFunctions(std::vector<GOFunction*>& functions) const {
    functions.clear();
    const bool others = transfer[1] || transfer[2] || transfer[3];
    if (!transfer[0] && !others) return;
    functions.push_back(transfer[0].Get());
    if (!others) return;
    for (int i = 1; i < 4; ++i) functions.push_back(transfer[i].Get());
}

bool GOTransparencyState::HasTransferFunctions() const {
    return transfer[0] && transfer[1] && transfer[2] && transfer[3];
}

void GOTransparencyState::SetHalftone(const GAObject& value) {
    if (!value.IsValid() || value.GetType() == kGANameType || value.GetType() == kGANullType)
        halftone.Reset();
    else
        halftone = value;
}

void GOTransparencyState::SetHalftone(GOHalftone* value) {
    if (value == nullptr)
        halftone.Reset();
    else
        SetHalftone(value->GetObject());
}

GAObject GOTransparencyState::GetHalftoneObject() const { return halftone.IsValid() ? halftone : GANull(); }

GOHalftone* GOTransparencyState::GetHalftone() const {
    if (!halftone.IsValid()) return nullptr;
    const GAObjectType type = halftone.GetType();
    if (type != kGADictType && type != kGAStreamType) return nullptr;
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    return factory != nullptr ? factory->GetHalftone(halftone).Get() : nullptr;
}

void GOTransparencyState::SetHalftonePhase(int16_t x, int16_t y) {
    halftonePhase[0] = x;
    halftonePhase[1] = y;
}

void GOTransparencyState::GetHalftonePhase(int16_t& x, int16_t& y) const {
    x = halftonePhase[0];
    y = halftonePhase[1];
}

void GOTransparencyState::SetHalftoneOrigin(double x, double y) {
    const GPoint device = GOTraversalContext::GetCTM().Apply({x, y});
    halftoneOrigin[0] = device.x;
    halftoneOrigin[1] = device.y;
    halftoneOriginUnset = false;
}

void GOTransparencyState::GetHalftoneOrigin(double& x, double& y) const {
    const GPoint user =
        GOInvertMatrix(GOTraversalContext::GetCTM()).Apply({halftoneOrigin[0], halftoneOrigin[1]});
    x = user.x;
    y = user.y;
}

void GOTransparencyState::ClearHalftoneOrigin() {
    halftoneOrigin[0] = halftoneOrigin[1] = 0;
    halftoneOriginUnset = true;
}

void GOTransparencyState::AddStandardNames() {
    for (const char* name : kBlendModes) BlendModes().Intern(GBuffer(name));
    for (const char* name : kIntents) Intents().Intern(GBuffer(name));
}

GArray<GBuffer> GOTransparencyState::GetBlendModeNames() { return BlendModes().All(); }

GArray<GBuffer> GOTransparencyState::GetRenderingIntentNames() { return Intents().All(); }
