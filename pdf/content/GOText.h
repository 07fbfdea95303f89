#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GRef.h"
#include "pdf/content/GOElement.h"
#include "pdf/content/GOTextBase.h"

class GOColor;
class GOColorSpaceResource;
class GOColorState;
class GOColorValue;
class GOLineState;

// Painted text: one run placed by the element matrix, painted with the line
// and colour parts of the graphic state it was shown under. The render mode
// is the line part's text fill and stroke flags; clipping modes make a text
// clip beside it. The serial names the BT ... ET text object it was read
// from (0 for text made by program code).
class GOText : public GOElement, public GOTextBase {
public:
    // The default graphic state's parts; no run.
    GOText();
    // One string of codes in font.
    GOText(const GBuffer& codes, GOFontResource* font);
    // The parts of state (its text part too).
    explicit GOText(const GOGraphicState& state);
    // The run of base copied, under state's parts; base's owner's marked
    // content taken over.
    GOText(const GOTextBase& base, const GOGraphicState& state);
    GOText(const GOText& other, GOCloneStrategy* strategy);
    ~GOText() override;

    // {..., element, text base, text}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // Clips and soft masks through the strategy, then the font, then the
    // visitor's text operation.
    void Accept(GOVisitor* visitor) override;

    // The glyphs' bounds, widened by half the outer line width when stroked.
    void GetBounds(GRect& out, int32_t space) const override;
    // Whether quad meets a glyph.
    bool HitTest(const GQuad& quad) const override;
    GMatrix GetMatrix() const override { return GOElement::GetMatrix(); }
    void SetMatrix(const GMatrix& matrix) override;
    GOContentObject* GetTextOwner() const override { return const_cast<GOText*>(this); }
    void OnTextChanged() override { NotifyChanged(); }
    // The element's, text, line and colour parts.
    void SetGraphicState(const GOGraphicState& state) override;
    void GetGraphicState(GOGraphicState& state) const override;

    GOLineState* GetLineState() const { return lineState.Get(); }
    GOColorState* GetColorState() const { return colorState.Get(); }
    void SetLineState(GOLineState* state);
    void SetColorState(GOColorState* state);

    const GOColor& GetFillColor() const;
    const GOColor& GetStrokeColor() const;
    void SetFillColor(const GOColor& color);
    void SetStrokeColor(const GOColor& color);
    void SetFillColorSpace(GOColorSpaceResource* space);
    void SetStrokeColorSpace(GOColorSpaceResource* space);
    void SetFillColorValue(std::unique_ptr<GOColorValue> value);
    void SetStrokeColorValue(std::unique_ptr<GOColorValue> value);

    // Line part; every setter copies a shared line state first. Width, cap,
    // join and miter limit move the stroked bounds; dash, flatness and
    // stroke adjustment do not.
    double GetLineWidth() const;
    void SetLineWidth(double width);
    // The width in the outer space: the width times |(a + c, b + d)| / √2.
    double GetOuterLineWidth() const;
    // The width whose outer width is width (the plain width under a matrix
    // that maps the diagonal to nothing).
    void SetOuterLineWidth(double width);
    int32_t GetLineCap() const;
    void SetLineCap(int32_t cap);
    int32_t GetLineJoin() const;
    void SetLineJoin(int32_t join);
    double GetMiterLimit() const;
    void SetMiterLimit(double limit);
    const GArray<double>& GetDashArray() const;
    double GetDashPhase() const;
    // An empty array removes the dash.
    void SetDash(const GArray<double>& array, double phase);
    double GetFlatness() const;
    void SetFlatness(double flatness);
    bool GetStrokeAdjustment() const;
    void SetStrokeAdjustment(bool on);
    // The text knockout flag (TK) of the transparency part, copied first
    // when shared.
    bool GetTextKnockout() const;
    void SetTextKnockout(bool on);
    // Render-mode flags.
    bool IsStroked() const;
    bool IsFilled() const;
    // 1 when filled, else 0.
    int32_t GetFillRule() const;
    void SetStroked(bool on);
    // 1 or 2 fill, 0 does not.
    void SetFillRule(int32_t rule);

    uint32_t GetSerial() const { return serial; }
    void SetSerial(uint32_t value) { serial = value; }

private:
    GOLineState& MakeLineUnshared();
    GOColorState& MakeColorUnshared();
    // The fill and stroke spaces through the strategy.
    void ReplaceColorSpaces(GOVisitor* visitor);

    GRef<GOLineState> lineState;
    GRef<GOColorState> colorState;
    uint32_t serial = 0;
};
