#pragma once

#include <cstdint>

#include "base/core/GMatrix.h"
#include "base/core/GRef.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOPathBase.h"

class GOMatrixState;

// A clipping path (W, W*): subpaths in the coordinates before its matrix,
// and the fill rule that says which area is inside.
class GOClipPath : public GOClippingObject, public GOPathBase {
public:
    // Empty, with the default state's matrix part and rule 0.
    GOClipPath();
    // The subpaths of path (records before the matrix).
    explicit GOClipPath(const GPathBuffer& path);
    // The subpaths of path copied; owner's marked-content state and
    // compatibility level taken over when owner is given.
    explicit GOClipPath(const GOPathBase& path, const GOContentObject* owner = nullptr);
    GOClipPath(const GOClipPath& other, GOCloneStrategy* strategy);
    ~GOClipPath() override;

    // {..., path base, clip path}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // On the traversal context as a clip being visited: the subpaths when
    // the strategy wants them, then the visitor's clip-path operation, whose
    // GException goes to the visitor's exception handler.
    void Accept(GOVisitor* visitor) override;
    // Gives a new parent to every subpath too.
    void SetParent(GOContent* content) override;

    using GOClippingObject::HitTest;
    // Null or this object.
    bool IsWithin(const GOClippingObject* other) const override;
    // The outline as a stroke of width 1, and with interior the area inside
    // by the rule.
    bool HitTest(const GQuad& quad, bool interior) const override;
    bool HasClipping() const override { return true; }
    bool HasTextClipping() const override { return false; }
    // The bounds of the path.
    void GetClipBox(GRect& out, int32_t space) const override;

    // GOPathBase::kEvenOdd (W*) or kNonZero (W); 0 none.
    int32_t GetFillRule() const override { return fillRule; }
    void SetFillRule(int32_t rule);
    GMatrix GetMatrix() const override;
    // Copies a shared matrix part first.
    void SetMatrix(const GMatrix& matrix);
    GOMatrixState* GetMatrixState() const { return matrixState.Get(); }
    // Shares the part.
    void SetMatrixState(GOMatrixState* state);

    using GOPathBase::GetBounds;
    GOContentObject* GetContentObject() override { return this; }
    const GOContentObject* GetContentObject() const override { return this; }
    void OnChanged() override { NotifyChanged(); }

private:
    GRef<GOMatrixState> matrixState;
    int32_t fillRule = 0;
};
