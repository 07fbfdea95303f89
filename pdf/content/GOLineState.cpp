#include "pdf/content/GOLineState.h"

namespace {

const GArray<double>& EmptyDash() {
    static const GArray<double> empty;
    return empty;
}

}  // namespace

GOLineState::GOLineState(const GOLineState& other)
    : GOStatePart(),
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
    if (array.IsEmpty()) {
        dashArray.reset();
    } else if (!dashArray) {
        dashArray = std::make_unique<GArray<double>>(array);
    } else if (&array != dashArray.get()) {
        dashArray->Assign(array);
    }
    dashPhase = phase;
}

const GArray<double>& GOLineState::GetDashArray() const { return dashArray ? *dashArray : EmptyDash(); }

void GOLineState::SetStroked(bool on) {
    paintFlags = static_cast<uint8_t>(on ? paintFlags | kStroked : paintFlags & ~kStroked);
}

void GOLineState::SetFillRule(int32_t rule) {
    const auto cleared = static_cast<uint8_t>(paintFlags & ~(kEvenOddFill | kNonZeroFill));
    if (rule == 0)
        paintFlags = cleared;
    else if (rule == 1)
        paintFlags = static_cast<uint8_t>(cleared | kEvenOddFill);
    else if (rule == 2)
        paintFlags = static_cast<uint8_t>(cleared | kNonZeroFill);
}

int32_t GOLineState::GetFillRule() const {
    if ((paintFlags & kEvenOddFill) != 0) return 1;
    if ((paintFlags & kNonZeroFill) != 0) return 2;
    return 0;
}

void GOLineState::SetTextStroked(bool on) {
    paintFlags = static_cast<uint8_t>(on ? paintFlags | kTextStroked : paintFlags & ~kTextStroked);
}

void GOLineState::SetTextFilled(int32_t code) {
    if (code == 1 || code == 2)
        paintFlags = static_cast<uint8_t>(paintFlags | kTextFilled);
    else if (code == 0)
        paintFlags = static_cast<uint8_t>(paintFlags & ~kTextFilled);
}
