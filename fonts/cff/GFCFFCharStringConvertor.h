#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "fonts/cff/GFCFFCharStringProcessor.h"

// Turns the operators the interpreter runs into a flat stream of Type 2 hint
// and drawing operators with relative coordinates, handed one by one to
// EmitOperator with their operands on the operand stack. Subroutines are
// inlined, arithmetic leaves only its results, the Type 1 operators without
// a Type 2 form (hsbw, sbw, setcurrentpoint, closepath, seac) are absorbed:
// a pen movement not drawn is held as a pending offset and folded into the
// next drawing operator, which is rewritten where its compact form cannot
// carry it. Accent components are merged into one outline. endchar is never
// emitted. An operand that is not a number never reaches EmitOperator: it
// fails the glyph with 700324. One thread at a time.
class GFCFFCharStringConvertor : public GFCFFCharStringProcessor {
public:
    explicit GFCFFCharStringConvertor(const GFCFFFontData* font);
    ~GFCFFCharStringConvertor() override;

    bool Process(const GFCFFObject* index, int32_t item, int32_t fd) override;

    // The advance of the glyph's first hsbw or sbw; false without one.
    bool GetWidth(double& x, double& y) const;
    void GetCurrentPoint(double& x, double& y) const;
    // The side-bearing point of the charstring being converted.
    void GetSideBearing(double& x, double& y) const;
    // Moves the pen to (x, y) of the charstring being converted, undrawn.
    void SetCurrentPoint(double x, double y);

protected:
    void OnOperator(int32_t code) override;
    virtual void EmitOperator(int32_t code) = 0;

private:
    struct Frame {
        int32_t kind = 0;
        double accentX = 0;
        double accentY = 0;
        double sideBearingX = 0;
        double sideBearingY = 0;
    };

    void TrackCurrentPoint(int32_t code);
    // EmitOperator, after checking that every operand is a number.
    void Emit(int32_t code);
    // The operand values, or false (700324) when one is not a number.
    bool TakeOperands(GArray<double>& values);
    void PushAll(const GArray<double>& values, int32_t from);
    void EmitCurve(double a, double b, double c, double d, double e, double f);
    void EmitVHCurveFromPending(const GArray<double>& values, int32_t from);
    void EmitHVCurveFromPending(const GArray<double>& values, int32_t from);
    void SplitLine(int32_t code);
    bool IsZero(double value) const;
    void ClearPending() { pendingX = pendingY = 0; }

    bool widthSeen;
    double widthX;
    double widthY;
    double pendingX;
    double pendingY;
    double originX;
    double originY;
    GArray<Frame> frames;
    double currentX;
    double currentY;
};
