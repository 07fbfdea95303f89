#pragma once

#include <cstdint>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GMatrix.h"
#include "base/core/GNumericHelpers.h"
#include "base/core/GRef.h"
#include "pdf/objects/GAObject.h"

class GOCloneStrategy;
class GOClippingObject;
class GOColor;
class GOColorSpaceResource;
class GOColorState;
class GOFontResource;
class GOFunction;
class GOHalftone;
class GOLineState;
class GOMatrixState;
class GOSoftMaskDict;
class GOTextState;
class GOTransparencyState;

// The graphics-state parameters, one bit each; a set of them is a 64-bit
// integer of which bits 0 to 36 are used.
struct GOGraphicsStateParameters {
    enum Bits : uint64_t {
        FillColor = 1ull << 0,
        FillColorSpace = 1ull << 1,
        StrokeColor = 1ull << 2,
        StrokeColorSpace = 1ull << 3,
        CharSpacing = 1ull << 4,
        WordSpacing = 1ull << 5,
        HorizontalScaling = 1ull << 6,
        Leading = 1ull << 7,
        Font = 1ull << 8,
        FontSize = 1ull << 9,
        TextRenderMode = 1ull << 10,
        TextRise = 1ull << 11,
        TextKnockout = 1ull << 12,
        LineWidth = 1ull << 13,
        LineCap = 1ull << 14,
        LineJoin = 1ull << 15,
        MiterLimit = 1ull << 16,
        Dash = 1ull << 17,
        RenderingIntent = 1ull << 18,
        StrokeAdjustment = 1ull << 19,
        BlendMode = 1ull << 20,
        SoftMask = 1ull << 21,
        FillAlpha = 1ull << 22,
        StrokeAlpha = 1ull << 23,
        AlphaIsShape = 1ull << 24,
        BlackPointCompensation = 1ull << 25,
        FillOverprint = 1ull << 26,
        StrokeOverprint = 1ull << 27,
        OverprintMode = 1ull << 28,
        BlackGeneration = 1ull << 29,
        UndercolorRemoval = 1ull << 30,
        Transfer = 1ull << 31,
        Halftone = 1ull << 32,
        HalftonePhase = 1ull << 33,
        HalftoneOrigin = 1ull << 34,
        Flatness = 1ull << 35,
        Smoothness = 1ull << 36,
    };
    static constexpr int32_t kCount = 37;
    static constexpr uint64_t kAll = (1ull << kCount) - 1;
};

using GOParameterSet = uint64_t;

// The graphic state as the content model holds it: a plain value of six
// counted parts (clip, colour, text, line, transparency, matrix) and the
// text-clip flag. Copies share the parts; a setter copies the one part it
// writes while that part is shared (copy-on-write), so a change of one
// state never reaches another. A copy is six pointer copies and six count
// increments, and allocates nothing.
//
// The default state's parts are made once and live for the process; they
// are never counted, so default states may be made on any thread at once.
// A state and the parts it holds otherwise belong to one thread at a time.
class GOGraphicState {
public:
    // The default state's parts, no clip, text clip off.
    GOGraphicState();
    GOGraphicState(const GOGraphicState& other);
    GOGraphicState& operator=(const GOGraphicState& other);
    // The copy of content cloned into another document: the colour and text
    // parts mapped through strategy, the transparency part cloned, the line
    // and matrix parts shared, the clip mapped.
    GOGraphicState(const GOGraphicState& other, GOCloneStrategy* strategy);
    ~GOGraphicState();

    // The parts themselves, counts untouched; a caller writing into one must
    // have made it unshared.
    GOColorState* GetColorState() const { return color.Get(); }
    GOTextState* GetTextState() const { return text.Get(); }
    GOLineState* GetLineState() const { return line.Get(); }
    GOMatrixState* GetMatrixState() const { return matrix.Get(); }
    GOTransparencyState* GetTransparencyState() const { return transparency.Get(); }
    // Each shares the part (null is ignored).
    void SetColorState(GOColorState* state);
    void SetTextState(GOTextState* state);
    void SetLineState(GOLineState* state);
    void SetMatrixState(GOMatrixState* state);
    void SetTransparencyState(GOTransparencyState* state);
    // The parts, copied first when shared.
    GOColorState& MakeColorUnshared();
    GOTextState& MakeTextUnshared();
    GOLineState& MakeLineUnshared();
    GOTransparencyState& MakeTransparencyUnshared();

    // Null for no clipping.
    GOClippingObject* GetClip() const { return clip.Get(); }
    void SetClip(GOClippingObject* value);
    // Intersects the clip with added: it becomes the clip when there is
    // none; a plain clipping group is reused (copied first when shared);
    // anything else goes into a new group as its first member. added is the
    // group's last member.
    void AddClip(GOClippingObject* added);

    // Colours. Setting a space converts the value into it; setting a value
    // keeps the space.
    const GOColor& GetFillColor() const;
    const GOColor& GetStrokeColor() const;
    void SetFillColor(const GOColor& value);
    void SetStrokeColor(const GOColor& value);
    void SetFillColorSpace(GOColorSpaceResource* space);
    void SetStrokeColorSpace(GOColorSpaceResource* space);
    void SetFillColorValue(const GArray<double>& value);
    void SetStrokeColorValue(const GArray<double>& value);

    // Text.
    double GetCharSpacing() const;
    void SetCharSpacing(double value);
    double GetWordSpacing() const;
    void SetWordSpacing(double value);
    // The factor: Tz / 100.
    double GetHorizontalScaling() const;
    void SetHorizontalScaling(double factor);
    double GetLeading() const;
    void SetLeading(double value);
    GOFontResource* GetFont() const;
    void SetFont(GOFontResource* font);
    double GetFontSize() const;
    void SetFontSize(double value);
    double GetTextRise() const;
    void SetTextRise(double value);
    // 0 to 7, from the text flags and the text-clip flag.
    int32_t GetTextRenderMode() const;
    // Modes 0 to 7 set the text flags; every mode sets the text clip to
    // mode >= 4.
    void SetTextRenderMode(int32_t mode);
    bool GetTextKnockout() const;
    void SetTextKnockout(bool on);

    // Line.
    double GetLineWidth() const;
    void SetLineWidth(double value);
    int32_t GetLineCap() const;
    void SetLineCap(int32_t value);
    int32_t GetLineJoin() const;
    void SetLineJoin(int32_t value);
    double GetMiterLimit() const;
    void SetMiterLimit(double value);
    const GArray<double>& GetDashArray() const;
    double GetDashPhase() const;
    // Stored as given; empty is solid.
    void SetDash(const GArray<double>& array, double phase);
    bool GetStrokeAdjustment() const;
    void SetStrokeAdjustment(bool on);
    double GetFlatness() const;
    void SetFlatness(double value);

    // Painting flags.
    bool IsStroked() const;
    void SetStroked(bool on);
    bool IsFilled() const;
    // 0 none, 1 even-odd, 2 nonzero winding; other codes are ignored.
    int32_t GetFillRule() const;
    void SetFillRule(int32_t rule);
    bool IsTextFilled() const;
    // 1 or 2 fill, 0 does not; other codes are ignored.
    void SetTextFilled(int32_t code);
    bool IsTextStroked() const;
    void SetTextStroked(bool on);
    bool IsTextClip() const { return textClip; }
    void SetTextClip(bool on) { textClip = on; }

    // Transparency and device parameters.
    GBuffer GetRenderingIntent() const;
    void SetRenderingIntent(const GBuffer& name);
    GBuffer GetBlendMode() const;
    void GetBlendModes(GArray<GBuffer>& names) const;
    void SetBlendMode(const GBuffer& name);
    // An empty list is Normal.
    void SetBlendModes(const GArray<GBuffer>& names);
    GOSoftMaskDict* GetSoftMask() const;
    // The identity without a soft mask.
    GMatrix GetSoftMaskMatrix() const;
    // The mask's recorded state, or the default state without a mask.
    const GOGraphicState* GetSoftMaskGraphicState() const;
    // The mask (null for none) with this state's matrix; the mask keeps the
    // state, reset, for its group.
    void SetSoftMask(GOSoftMaskDict* mask);
    // The mask with the given matrix; the mask's recorded state stays.
    void SetSoftMask(GOSoftMaskDict* mask, const GMatrix& softMaskMatrix);
    // Only while a soft mask is set.
    void SetSoftMaskMatrix(const GMatrix& value);
    double GetFillAlpha() const;
    void SetFillAlpha(double alpha);
    double GetStrokeAlpha() const;
    void SetStrokeAlpha(double alpha);
    bool GetAlphaIsShape() const;
    void SetAlphaIsShape(bool on);
    // 0 OFF, 1 Default (also when never set), 2 ON; other codes are ignored.
    int32_t GetUseBlackPointCompensation() const;
    void SetUseBlackPointCompensation(int32_t code);
    bool GetFillOverprint() const;
    void SetFillOverprint(bool on);
    bool GetStrokeOverprint() const;
    void SetStrokeOverprint(bool on);
    int32_t GetOverprintMode() const;
    // Any non-zero mode is 1.
    void SetOverprintMode(int32_t mode);
    GOFunction* GetBlackGeneration() const;
    void SetBlackGeneration(GOFunction* function);
    GOFunction* GetUndercolorRemoval() const;
    void SetUndercolorRemoval(GOFunction* function);
    // None, the first alone, or all four slots (nulls included).
    void GetTransferFunctions(std::vector<GOFunction*>& functions) const;
    GOFunction* GetTransferFunction() const;
    bool HasTransferFunctionPerComponent() const;
    // Lists of 0, 1 or 4; any other length changes nothing.
    void SetTransferFunctions(const std::vector<GOFunction*>& functions);
    void SetTransferFunction(GOFunction* function);
    // The factory's halftone of a stored dictionary or stream; else null.
    GOHalftone* GetHalftone() const;
    // The null object for the default halftone.
    GAObject GetHalftoneObject() const;
    // A name (such as Default) stores the null object.
    void SetHalftoneObject(const GAObject& object);
    void SetHalftone(GOHalftone* halftone);
    void GetHalftonePhase(int32_t& x, int32_t& y) const;
    // The low 16 bits of each.
    void SetHalftonePhase(int32_t x, int32_t y);
    // Through the traversal context's CTM, as the transparency part keeps it.
    void GetHalftoneOrigin(double& x, double& y) const;
    bool IsHalftoneOriginDefault() const;
    void SetHalftoneOrigin(double x, double y);
    void ResetHalftoneOrigin();
    // -1 when unset.
    double GetSmoothness() const;
    void SetSmoothness(double value);

    // The CTM.
    const GMatrix& GetMatrix() const;
    void SetMatrix(const GMatrix& value);

    // Whether both states agree on every parameter of the set: exact
    // numbers (a NaN equals nothing), colour values and the soft-mask
    // matrix within tolerance, the font and soft mask by identity, functions
    // and halftones by their PDF objects.
    bool IsEqual(const GOGraphicState& other, GOParameterSet parameters,
                 double tolerance = kGAlmostEqualTolerance) const;
    // Writes every parameter of the set into target through its setters.
    void CopyParameters(GOParameterSet parameters, GOGraphicState& target) const;

    // What painting one kind of object depends on.
    static GOParameterSet GetTextParameters(bool filled, bool stroked);
    static GOParameterSet GetTextStateParameters();
    static GOParameterSet GetPathParameters(bool filled, bool stroked);
    static GOParameterSet GetImageParameters(bool imageMask, bool ownMask);
    static GOParameterSet GetInlineImageParameters(bool imageMask);
    static GOParameterSet GetFormParameters(bool transparencyGroup);
    static GOParameterSet GetShadingParameters();
    static GOParameterSet GetTilingPatternParameters();

    // Null while the engine is stopped.
    static const GOGraphicState* GetDefault();
    // The engine's start: the default state, and the standard names of the
    // transparency parts. Its stop unpublishes it; the parts stay.
    static void CreateDefault();
    static void DestroyDefault();

private:
    GRef<GOClippingObject> clip;
    GRef<GOColorState> color;
    GRef<GOTextState> text;
    GRef<GOLineState> line;
    GRef<GOTransparencyState> transparency;
    GRef<GOMatrixState> matrix;
    bool textClip = false;
};

// The colour part for content placed under n: a copy in which each pattern
// space of the fill and stroke colours is a copy whose pattern matrix is
// followed by the inverse of n (the identity for a singular n); null when n
// is the identity or neither colour is in a pattern space. The object
// layer's and the factory's failures pass out.
GRef<GOColorState> TransformPatternColorState(const GOColorState& state, const GMatrix& n);
