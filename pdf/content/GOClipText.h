#pragma once

#include <cstdint>

#include "base/core/GMatrix.h"
#include "base/core/GRef.h"
#include "pdf/content/GOClippingObject.h"
#include "pdf/content/GOTextBase.h"

class GOMatrixState;

// The clip of text shown with a clipping rendering mode: the glyphs of its
// run under its own matrix.
class GOClipText : public GOClippingObject, public GOTextBase {
public:
    GOClipText();
    // The run copied and the text state shared; owner's marked-content
    // state and compatibility level taken over when owner is given.
    explicit GOClipText(const GOTextBase& text, const GOContentObject* owner = nullptr);
    GOClipText(const GOClipText& other, GOCloneStrategy* strategy);
    ~GOClipText() override;

    // {..., text base, clip text}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // On the traversal context as a clip being visited: the font through
    // the strategy, then the visitor's clip-text operation, whose GException
    // goes to the exception handler.
    void Accept(GOVisitor* visitor) override;

    using GOClippingObject::HitTest;
    // Null or this object.
    bool IsWithin(const GOClippingObject* other) const override;
    bool HitTest(const GQuad& quad, bool interior) const override;
    bool HasClipping() const override { return true; }
    bool HasTextClipping() const override { return true; }
    // The bounds of the glyphs.
    void GetClipBox(GRect& out, int32_t space) const override;
    // True when the glyph bounds lie inside the rectangle, false when they
    // miss it; else the hit test of its quad.
    bool IntersectsRect(const GRect& rect, int32_t space) const;

    GMatrix GetMatrix() const override;
    void SetMatrix(const GMatrix& matrix);
    GOContentObject* GetTextOwner() const override { return const_cast<GOClipText*>(this); }
    void OnTextChanged() override { NotifyChanged(); }
    GOMatrixState* GetMatrixState() const { return matrixState.Get(); }
    void SetMatrixState(GOMatrixState* state);

private:
    GRef<GOMatrixState> matrixState;
};
