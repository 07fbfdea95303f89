#pragma once

#include <cstdint>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GMatrix.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "pdf/content/GOContentObject.h"
#include "pdf/objects/GAObject.h"

class GOClippingObject;
class GOFunction;
class GOGraphicState;
class GOHalftone;
class GOMatrixState;
class GOSoftMaskDict;
class GOTransparencyState;
struct GQuad;

// The base of every content object that paints (paths, texts, images,
// inline images, shadings, XObject uses). It holds the three parts of the
// graphic state every painting object needs: its matrix, its transparency
// part and its clip. Elements made under one graphic state share the parts;
// every setter copies a shared part first (through the shallow strategy),
// so a change of one element never reaches another.
class GOElement : public GOContentObject {
public:
    // The parts of the default graphic state (fresh ones without it).
    GOElement();
    // The state's three parts, shared.
    explicit GOElement(const GOGraphicState& state);
    // The matrix shared, the transparency part cloned and the clip mapped
    // through strategy; no parent.
    GOElement(const GOElement& other, GOCloneStrategy* strategy);
    ~GOElement() override;
    GOElement& operator=(const GOElement&) = delete;

    // {object, content object, element}.
    const GOObjectKindSet& GetKindSet() const override;
    // Gives a new parent to the clip too.
    void SetParent(GOContent* content) override;

    // The bounds in a space of GOPathBase::Space.
    virtual void GetBounds(GRect& out, int32_t space) const = 0;
    // True when the bounds lie inside the rectangle (without asking
    // HitTest), false when they miss it; else the hit test of the
    // rectangle's quad, mapped back into the element's outer space.
    virtual bool IntersectsRect(const GRect& rect, int32_t space) const;
    // Whether the quad (in the element's outer space) meets what the
    // element paints.
    virtual bool HitTest(const GQuad& quad) const = 0;

    GOClippingObject* GetClip() const { return clip.Get(); }
    // Shares the clip (null for none) and gives it the element's parent.
    virtual void SetClip(GOClippingObject* value);
    // Intersects the clip with added: it becomes the clip when there is
    // none; else both go into a clipping group (a shared group copied
    // first, a clip that is no plain group wrapped in a new one).
    virtual void AddClip(GOClippingObject* added);
    // Takes clip out of the clip, or out of the clipping group (edited in
    // place); false when it is not there.
    virtual bool RemoveClip(GOClippingObject* removed);

    virtual void SetStrokeOverprint(bool on);
    virtual void SetFillOverprint(bool on);
    virtual void SetOverprintMode(int32_t mode);
    virtual void SetRenderingIntent(const GBuffer& name);
    virtual bool GetStrokeOverprint() const;
    virtual bool GetFillOverprint() const;
    virtual int32_t GetOverprintMode() const;
    // Empty when none.
    virtual GBuffer GetRenderingIntent() const;
    // Copies a shared matrix part first.
    virtual void SetMatrix(const GMatrix& matrix);
    virtual GMatrix GetMatrix() const;
    virtual void SetAlphaIsShape(bool on);
    virtual void SetBlendMode(const GBuffer& name);
    virtual void SetBlendModes(const GArray<GBuffer>& names);
    virtual bool GetAlphaIsShape() const;
    virtual GBuffer GetBlendMode() const;
    virtual GOSoftMaskDict* GetSoftMask() const;
    // With the element's own matrix as the soft-mask matrix.
    virtual void SetSoftMask(GOSoftMaskDict* mask);
    // The identity without a soft mask.
    virtual GMatrix GetSoftMaskMatrix() const;
    // No effect without a soft mask.
    virtual void SetSoftMaskMatrix(const GMatrix& matrix);
    virtual void SetSoftMask(GOSoftMaskDict* mask, const GMatrix& matrix);
    // Takes the state's parts; the classes with parts of their own take
    // those too.
    virtual void SetGraphicState(const GOGraphicState& state);
    // Puts the element's parts into the state.
    virtual void CopyToGraphicState(GOGraphicState& state) const;
    // The visitor's strategy sees the clip and gives the clip to keep; its
    // GException goes to the visitor's exception handler, the clip staying.
    virtual void ProcessClip(GOVisitor* visitor);
    // When the strategy enters soft-mask contents, the soft mask's content
    // is walked with the element on the traversal context as its owner.
    virtual void ProcessSoftMask(GOVisitor* visitor);

    void SetBlackGeneration(GOFunction* function);
    GOFunction* GetBlackGeneration() const;
    void SetUndercolorRemoval(GOFunction* function);
    GOFunction* GetUndercolorRemoval() const;
    void SetTransferFunction(GOFunction* function);
    GOFunction* GetTransferFunction() const;
    void SetTransferFunctions(const std::vector<GOFunction*>& functions);
    void GetTransferFunctions(std::vector<GOFunction*>& functions) const;
    bool HasTransferFunctions() const;
    void SetHalftone(const GAObject& halftone);
    void SetHalftone(GOHalftone* halftone);
    GAObject GetHalftoneObject() const;
    GOHalftone* GetHalftone() const;
    void SetHalftonePhase(int16_t x, int16_t y);
    void GetHalftonePhase(int16_t& x, int16_t& y) const;
    void SetHalftoneOrigin(double x, double y);
    void GetHalftoneOrigin(double& x, double& y) const;
    bool IsHalftoneOriginUnset() const;
    void ClearHalftoneOrigin();
    void SetSmoothness(double value);
    double GetSmoothness() const;
    void SetFillAlpha(double alpha);
    double GetFillAlpha() const;
    void SetStrokeAlpha(double alpha);
    double GetStrokeAlpha() const;
    void SetBlackPointCompensation(int32_t index);
    int32_t GetBlackPointCompensation() const;
    bool HasBlackPointCompensation() const;
    void ClearBlackPointCompensation();
    void GetBlendModes(GArray<GBuffer>& names) const;

    GOMatrixState* GetMatrixState() const { return matrix.Get(); }
    GOTransparencyState* GetTransparencyState() const { return transparency.Get(); }
    // Share a whole part (null is ignored).
    void SetMatrixState(GOMatrixState* state);
    void SetTransparencyState(GOTransparencyState* state);
    // The transparency part, copied first when shared.
    GOTransparencyState& MakeTransparencyUnshared();

private:
    // Notifies the change and hands the unshared transparency part over.
    GOTransparencyState& ChangeTransparency();

    GRef<GOMatrixState> matrix;
    GRef<GOTransparencyState> transparency;
    GRef<GOClippingObject> clip;
};
