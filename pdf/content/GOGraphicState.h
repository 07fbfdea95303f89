#pragma once

#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMatrix.h"
#include "base/core/GRef.h"

class GOCloneStrategy;
class GOClippingObject;
class GOMatrixState;
class GOSoftMaskDict;
class GOTransparencyState;

// The graphic state as the content model holds it: a plain value whose
// parts are counted and shared between copies, and copied by a setter
// before it changes a shared one. Here it holds the parts every painting
// object takes (matrix, transparency, clip); the colour, line and text
// parts stand beside them with the objects that paint with them.
//
// The default state is made by the engine's start and deleted by its stop;
// states made meanwhile start from its parts.
class GOGraphicState {
public:
    // The default state's parts, or fresh default parts without one.
    GOGraphicState();
    GOGraphicState(const GOGraphicState& other);
    GOGraphicState& operator=(const GOGraphicState& other);
    // The matrix shared, the transparency part cloned and the clip mapped
    // through strategy.
    GOGraphicState(const GOGraphicState& other, GOCloneStrategy* strategy);
    ~GOGraphicState();

    GOMatrixState* GetMatrixState() const { return matrix.Get(); }
    GOTransparencyState* GetTransparencyState() const { return transparency.Get(); }
    // Null for no clipping.
    GOClippingObject* GetClip() const { return clip.Get(); }
    // Each shares the part (a null matrix or transparency part is ignored).
    void SetMatrixState(GOMatrixState* state);
    void SetTransparencyState(GOTransparencyState* state);
    void SetClip(GOClippingObject* value);

    const GMatrix& GetMatrix() const;
    void SetMatrix(const GMatrix& value);
    void SetBlendMode(const GBuffer& name);
    void SetFillAlpha(double alpha);
    void SetStrokeAlpha(double alpha);
    // The mask (null for none) with this state's matrix; the mask keeps the
    // state, reset, for its group.
    void SetSoftMask(GOSoftMaskDict* mask);
    // Intersects the clip with another clipping object: it becomes the
    // clip when there is none; else both go into a clipping group (a shared
    // group copied first, a clip that is no plain group wrapped in a new
    // one).
    void AddClip(GOClippingObject* added);
    // The transparency part, copied first when shared.
    GOTransparencyState& MakeTransparencyUnshared();

    // Null while the engine is stopped.
    static const GOGraphicState* GetDefault();
    // The engine's start: the default state, and the standard names of the
    // transparency parts.
    static void CreateDefault();
    static void DestroyDefault();

private:
    GRef<GOMatrixState> matrix;
    GRef<GOTransparencyState> transparency;
    GRef<GOClippingObject> clip;
};
