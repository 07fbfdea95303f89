#include "pdf/content/GOLineState.h"

GOLineState::GOLineState(const GOLineState& other)
    : GThreadSafeRefCount(),
      GFastAllocatable(),
      lineWidth(other.lineWidth),
      lineCap(other.lineCap),
      lineJoin(other.lineJoin),
      dashArray(other.dashArray ? std::make_unique<GArray<double>>(*other.dashArray) : nullptr),
      dashPhase(other.dashPhase),
      miterLimit(other.miterLimit),
      flatness(other.flatness),
      strokeAdjustment(other.strokeAdjustment),
      paintFlags(other.paintFlags) {}

GOLineState::~GOLineState() = default;

GOLineState* GOLineState::Clone(GOCloneStrategy*) const { return new GOLineState(*this); }

void GOLineState::SetDash(const GArray<double>& array, double phase) {
    if (array.IsEmpty())
        dashArray.reset();
    else if (!dashArray)
        dashArray = std::make_unique<GArray<double>>(array);
    else if (&array != dashArray.get())
        *dashArray = array;
    dashPhase = phase;
}

const GArray<double>& GOLineState::GetDashArray() const {
    static const GArray<double> solid;
    return dashArray ? *dashArray : solid;
}

void GOLineState::SetStroked(bool on) {
    paintFlags = on ? uint8_t(paintFlags | kPathStroked) : uint8_t(paintFlags & ~kPathStroked);
}

void GOLineState::SetFillRule(int32_t rule) {
    const uint8_t others = paintFlags & ~(kPathEvenOdd | kPathNonZero);
    if (rule == 0)
        paintFlags = others;
    else if (rule == 1)
        paintFlags = others | kPathEvenOdd;
    else if (rule == 2)
        paintFlags = others | kPathNonZero;
}

int32_t GOLineState::GetFillRule() const {
    if (paintFlags & kPathEvenOdd) return 1;
    if (paintFlags & kPathNonZero) return 2;
    return 0;
}

void GOLineState::SetTextStroked(bool on) {
    paintFlags = on ? uint8_t(paintFlags | kTextStroked) : uint8_t(paintFlags & ~kTextStroked);
}

void GOLineState::SetTextFilled(int32_t rule) {
    if (rule == 0)
        paintFlags &= ~kTextFilled;
    else if (rule == 1 || rule == 2)
        paintFlags |= kTextFilled;
}
