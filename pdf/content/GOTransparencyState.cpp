#include "pdf/content/GOTransparencyState.h"

#include <algorithm>
#include <atomic>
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
// only ever added, under the lock, into slots that never move and live
// until the process ends: a reader takes no lock and copies no bytes.
class NameList {
public:
    int16_t Intern(const GBuffer& name) {
        // The names a file uses are most often the first few (the standard
        // ones): those are found without the lock.
        const size_t published = count.load(std::memory_order_acquire);
        for (size_t i = 0; i < std::min(published, kScanned); ++i)
            if (Slot(i) == name) return static_cast<int16_t>(i);
        std::string key(name.GetData(), static_cast<size_t>(name.GetLength()));
        std::lock_guard<std::mutex> hold(lock);
        auto found = codes.find(key);
        if (found != codes.end()) return found->second;
        const size_t next = count.load(std::memory_order_relaxed);
        // The codes are 16 bits; past them names share the last code
        // rather than wrap onto another's.
        if (next >= kMaxNames) return static_cast<int16_t>(kMaxNames - 1);
        std::atomic<GBuffer*>& chunk = chunks[next / kChunk];
        if (chunk.load(std::memory_order_relaxed) == nullptr)
            chunk.store(new GBuffer[kChunk], std::memory_order_relaxed);
        GBuffer& slot = chunk.load(std::memory_order_relaxed)[next % kChunk];
        slot.Reserve(name.GetLength());
        slot.Append(name.GetData(), name.GetLength());
        const auto code = static_cast<int16_t>(next);
        codes.emplace(std::move(key), code);
        count.store(next + 1, std::memory_order_release);
        return code;
    }
    // Empty for a code the list does not hold; else a buffer borrowing the
    // list's own bytes.
    GBuffer Name(int32_t code) const {
        GBuffer name;
        if (code < 0 || static_cast<size_t>(code) >= count.load(std::memory_order_acquire)) return name;
        const GBuffer& held = Slot(static_cast<size_t>(code));
        name.Attach(held.GetData(), held.GetLength());
        return name;
    }
    GArray<GBuffer> All() const {
        GArray<GBuffer> all;
        const size_t published = count.load(std::memory_order_acquire);
        for (size_t i = 0; i < published; ++i) all.Append(Name(static_cast<int32_t>(i)));
        return all;
    }

private:
    static constexpr size_t kMaxNames = 32767;
    static constexpr size_t kChunk = 256;
    static constexpr size_t kScanned = 32;

    // A slot below the published count.
    const GBuffer& Slot(size_t i) const {
        return chunks[i / kChunk].load(std::memory_order_relaxed)[i % kChunk];
    }

    std::mutex lock;
    std::unordered_map<std::string, int16_t> codes;
    // Slots are filled before the count that publishes them.
    std::atomic<size_t> count{0};
    std::atomic<GBuffer*> chunks[(kMaxNames + kChunk - 1) / kChunk] = {};
};

// Never destroyed: the names a state hands out borrow the list's bytes.
NameList& BlendModes() {
    static NameList* const list = new NameList;
    return *list;
}

NameList& Intents() {
    static NameList* const list = new NameList;
    return *list;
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
