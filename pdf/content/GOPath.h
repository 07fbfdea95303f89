#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GRef.h"
#include "pdf/content/GOElement.h"
#include "pdf/content/GOLineState.h"
#include "pdf/content/GOPathBase.h"

class GOColor;
class GOColorSpaceResource;
class GOColorState;

// A painted path: subpaths, and the line part that says how it is painted
// (stroked, filled by a rule, or neither: "n"). The line part is shared with
// the states and paths made under it; every setter copies a shared part
// first. Bounds are cached; only changes of geometry or of the stroke's
// extent clear them.
class GOPath : public GOElement, public GOPathBase {
public:
    // The default state's parts, no subpaths.
    GOPath();
    // The state's parts, no subpaths.
    explicit GOPath(const GOGraphicState& state);
    // Copies of source's subpaths under the state's parts; the marked
    // content and compatibility level of source's object when it has one.
    GOPath(const GOPathBase& source, const GOGraphicState& state);
    // The records mapped by m, under the state's parts.
    GOPath(const GOGraphicState& state, const GPathBuffer& records, const GMatrix& m);
    ~GOPath() override;

    // {..., element, path base, path}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The clip and soft mask as the strategy wants, the subpaths (which the
    // visitor may add or remove meanwhile), then the visitor's path
    // operation, whose GException goes to its exception handler.
    void Accept(GOVisitor* visitor) override;
    // Gives the subpaths the parent too.
    void SetParent(GOContent* content) override;

    void GetBounds(GRect& out, int32_t space) const override { GOPathBase::GetBounds(out, space); }
    // What the path paints; a path that paints nothing is tested as a stroke
    // of width 1, the path itself left as it is.
    bool HitTest(const GQuad& quad) const override;
    void SetMatrix(const GMatrix& matrix) override;
    GMatrix GetMatrix() const override { return GOElement::GetMatrix(); }
    // Shares the state's parts.
    void SetGraphicState(const GOGraphicState& state) override;
    // A path without subpaths whose state is this one's cloned through
    // strategy; marked content, level, selection and flags copied.
    std::unique_ptr<GOPath> CloneEmpty(GOCloneStrategy* strategy) const;

    bool IsStroked() const { return line->IsStroked(); }
    bool IsFilled() const { return line->IsFilled(); }
    int32_t GetFillRule() const override { return line->GetFillRule(); }
    void SetStroked(bool on);
    // 1 even-odd, 2 nonzero, 0 none; other values change nothing.
    void SetFillRule(int32_t rule);
    void SetLineWidth(double width);
    // A width in the outer space: the width times sqrt(2) over the length of
    // the matrix's image of (1, 1); the plain width when that image is 0.
    void SetOuterLineWidth(double width);
    double GetOuterLineWidth() const;
    void SetLineCap(int32_t cap);
    void SetLineJoin(int32_t join);
    void SetDash(const GArray<double>& array, double phase);
    void SetMiterLimit(double limit);
    // Keep the bounds.
    void SetFlatness(double flatness);
    void SetStrokeAdjustment(bool on);
    double GetLineWidth() const { return line->GetLineWidth(); }
    int32_t GetLineCap() const { return line->GetLineCap(); }
    int32_t GetLineJoin() const { return line->GetLineJoin(); }
    const GArray<double>& GetDashArray() const { return line->GetDashArray(); }
    double GetDashPhase() const { return line->GetDashPhase(); }
    double GetMiterLimit() const { return line->GetMiterLimit(); }
    double GetFlatness() const { return line->GetFlatness(); }
    bool GetStrokeAdjustment() const { return line->GetStrokeAdjustment(); }

    const GOLineState& GetLineState() const { return *line; }
    // Shares the part (null is ignored); bounds cleared, no change notice.
    void SetLineState(GOLineState* state);

    // Colours; the setters copy a shared colour part first. Setting a space
    // converts the colour's value into it.
    const GOColor& GetFillColor() const;
    const GOColor& GetStrokeColor() const;
    void SetFillColor(const GOColor& color);
    void SetStrokeColor(const GOColor& color);
    void SetFillColorSpace(GOColorSpaceResource* space);
    void SetStrokeColorSpace(GOColorSpaceResource* space);
    GOColorState* GetColorState() const { return colorState.Get(); }
    // Shares the part (null is ignored); no change notice.
    void SetColorState(GOColorState* state);
    // The element's, line and colour parts.
    void GetGraphicState(GOGraphicState& state) const;

    GOContentObject* GetContentObject() override { return this; }
    const GOContentObject* GetContentObject() const override { return this; }
    const GOPath* AsPath() const override { return this; }
    GOPath* AsPath() { return this; }
    void OnChanged() override { NotifyChanged(); }

private:
    GOPath(const GOPath& other, GOCloneStrategy* strategy);
    // The line part, copied first when shared; then bounds cleared when
    // asked and the change notified.
    GOLineState& ChangeLine(bool clearsBounds);

    GOColorState& MakeColorUnshared();

    GRef<GOLineState> line;
    GRef<GOColorState> colorState;
};
