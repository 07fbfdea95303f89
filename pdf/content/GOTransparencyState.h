#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GAllocator.h"
#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GMatrix.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "pdf/content/GOStatePart.h"
#include "pdf/objects/GAObject.h"

class GOCloneStrategy;
class GOFunction;
class GOGraphicState;
class GOHalftone;
class GOSoftMaskDict;

// The transparency part of a graphic state: every ExtGState parameter that
// is neither colour, line nor text (overprint, rendering intent, blend
// modes, alphas, soft mask, alpha is shape, text knockout, black-point
// compensation and the device-dependent parameters). Shared like the
// matrix part and never changed while shared.
//
// Rendering intents and blend modes are kept as positions in two
// process-wide name lists, filled with the standard names at the engine's
// start; other names are added under a lock as they are first used.
class GOTransparencyState : public GOStatePart, public GFastAllocatable {
public:
    // Black-point compensation as the ExtGState names it.
    enum BlackPointIndex : int32_t { kBlackPointOff = 0, kBlackPointDefault = 1, kBlackPointOn = 2 };

    // The defaults: no overprint, no rendering intent, Normal, both alphas
    // 1, smoothness unset (-1), AIS false, TK true, no soft mask, no
    // functions, the null halftone, phase and origin 0 (the origin unset),
    // black-point compensation unset.
    GOTransparencyState();
    // A copy whose soft mask, functions and halftone object are mapped
    // through strategy; the soft-mask matrix is a copy of its own.
    GOTransparencyState(const GOTransparencyState& other, GOCloneStrategy* strategy);
    ~GOTransparencyState() override;
    GOTransparencyState(const GOTransparencyState&) = delete;
    GOTransparencyState& operator=(const GOTransparencyState&) = delete;

    GOTransparencyState* Clone(GOCloneStrategy* strategy) const;

    void SetStrokeOverprint(bool on);
    void SetFillOverprint(bool on);
    // Any non-zero mode is 1.
    void SetOverprintMode(int32_t mode);
    bool GetStrokeOverprint() const { return (overprint & kStrokeOverprint) != 0; }
    bool GetFillOverprint() const { return (overprint & kFillOverprint) != 0; }
    int32_t GetOverprintMode() const { return (overprint & kOverprintMode) != 0 ? 1 : 0; }

    void SetRenderingIntent(const GBuffer& name);
    // Empty when none is set.
    GBuffer GetRenderingIntent() const;

    void SetBlendMode(const GBuffer& name);
    // An empty list is Normal.
    void SetBlendModes(const GArray<GBuffer>& names);
    // The first blend mode.
    GBuffer GetBlendMode() const;
    void GetBlendModes(GArray<GBuffer>& names) const;
    // The same list as GetBlendModes of other, without making either.
    bool HasBlendModesOf(const GOTransparencyState& other) const {
        return blendMode == other.blendMode && moreBlendModes == other.moreBlendModes;
    }

    void SetFillAlpha(double alpha) { fillAlpha = alpha; }
    double GetFillAlpha() const { return fillAlpha; }
    void SetStrokeAlpha(double alpha) { strokeAlpha = alpha; }
    double GetStrokeAlpha() const { return strokeAlpha; }
    void SetAlphaIsShape(bool on) { alphaIsShape = on; }
    bool GetAlphaIsShape() const { return alphaIsShape; }
    void SetTextKnockout(bool on) { textKnockout = on; }
    bool GetTextKnockout() const { return textKnockout; }
    // -1 when not set.
    void SetSmoothness(double value) { smoothness = value; }
    double GetSmoothness() const { return smoothness; }

    // The mask (null clears it) with the matrix in force where it was set.
    void SetSoftMask(GOSoftMaskDict* mask, const GMatrix& matrix);
    // The same with the state's matrix; the mask keeps the state, reset, for
    // its group.
    void SetSoftMask(GOSoftMaskDict* mask, const GOGraphicState& state);
    GOSoftMaskDict* GetSoftMask() const { return softMask.Get(); }
    // The identity without a soft mask.
    const GMatrix& GetSoftMaskMatrix() const;
    // Only while a soft mask is set.
    void SetSoftMaskMatrix(const GMatrix& matrix);
    // The mask's kept state, or the default graphic state without a mask.
    const GOGraphicState* GetSoftMaskGraphicState() const;

    // Index 0 (OFF), 1 (Default) or 2 (ON); any other index is ignored.
    void SetBlackPointCompensation(int32_t index);
    // Default (1) while unset.
    int32_t GetBlackPointCompensation() const;
    bool HasBlackPointCompensation() const { return blackPoint != kBlackPointUnset; }
    void ClearBlackPointCompensation() { blackPoint = kBlackPointUnset; }

    void SetBlackGeneration(GOFunction* function);
    GOFunction* GetBlackGeneration() const { return blackGeneration.Get(); }
    void SetUndercolorRemoval(GOFunction* function);
    GOFunction* GetUndercolorRemoval() const { return undercolorRemoval.Get(); }
    // One function for all components (null for none).
    void SetTransferFunction(GOFunction* function);
    // 0, 1 or 4 functions; a list of another length changes nothing.
    void SetTransferFunctions(const std::vector<GOFunction*>& functions);
    // Empty when no slot is set; the first alone when only it is; else all
    // four, nulls included.
    void GetTransferFunctions(std::vector<GOFunction*>& functions) const;
    GOFunction* GetTransferFunction() const { return transfer[0].Get(); }
    // All four slots set.
    bool HasTransferFunctions() const;

    // A name (such as /Default) stores the null object.
    void SetHalftone(const GAObject& halftone);
    void SetHalftone(GOHalftone* halftone);
    // The null object when none is set.
    GAObject GetHalftoneObject() const;
    // The object factory's halftone for a dictionary or stream; else null.
    GOHalftone* GetHalftone() const;
    void SetHalftonePhase(int16_t x, int16_t y);
    void GetHalftonePhase(int16_t& x, int16_t& y) const;
    // The origin is kept in device space: stored through the traversal
    // context's CTM and read back through its inverse.
    void SetHalftoneOrigin(double x, double y);
    void GetHalftoneOrigin(double& x, double& y) const;
    bool IsHalftoneOriginUnset() const { return halftoneOriginUnset; }
    void ClearHalftoneOrigin();

    // The engine's start fills the lists with the standard names.
    static void AddStandardNames();
    static GArray<GBuffer> GetBlendModeNames();
    static GArray<GBuffer> GetRenderingIntentNames();

private:
    static constexpr uint8_t kStrokeOverprint = 0x1;
    static constexpr uint8_t kFillOverprint = 0x2;
    static constexpr uint8_t kOverprintMode = 0x4;
    static constexpr int32_t kBlackPointUnset = 2;

    uint8_t overprint = 0;
    bool alphaIsShape = false;
    bool textKnockout = true;
    bool halftoneOriginUnset = true;
    int16_t intent = -1;
    // The first blend mode, and any that follow it.
    int16_t blendMode;
    std::vector<int16_t> moreBlendModes;
    int16_t halftonePhase[2] = {0, 0};
    int32_t blackPoint = kBlackPointUnset;
    double fillAlpha = 1;
    double strokeAlpha = 1;
    double smoothness = -1;
    double halftoneOrigin[2] = {0, 0};
    GRef<GOSoftMaskDict> softMask;
    std::unique_ptr<GMatrix> softMaskMatrix;
    GRef<GOFunction> blackGeneration;
    GRef<GOFunction> undercolorRemoval;
    GRef<GOFunction> transfer[4];
    // Empty for the null object.
    GAObject halftone;
};
