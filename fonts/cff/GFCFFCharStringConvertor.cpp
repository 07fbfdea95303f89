#include "fonts/cff/GFCFFCharStringConvertor.h"

#include <algorithm>
#include <cmath>

#include "base/core/GNumericHelpers.h"
#include "base/core/GString.h"
#include "base/io/GLocalizedString.h"
#include "fonts/cff/GFCFFCharStringOperators.h"
#include "fonts/objects/GFMessages.h"

GFCFFCharStringConvertor::GFCFFCharStringConvertor(const GFCFFFontData* font)
    : GFCFFCharStringProcessor(font),
      widthSeen(false),
      widthX(0),
      widthY(0),
      pendingX(0),
      pendingY(0),
      originX(0),
      originY(0),
      currentX(0),
      currentY(0) {}

GFCFFCharStringConvertor::~GFCFFCharStringConvertor() = default;

bool GFCFFCharStringConvertor::Process(const GFCFFObject* index, int32_t item, int32_t fd) {
    Frame frame;
    if (GetCallDepth() == 0) {
        widthSeen = false;
        widthX = widthY = 0;
        ClearPending();
        currentX = currentY = 0;
        frames.SetSize(0);
    } else if (!frames.IsEmpty()) {
        Frame& parent = frames[frames.GetCount() - 1];
        frame.sideBearingX = parent.sideBearingX;
        frame.sideBearingY = parent.sideBearingY;
        if (parent.kind == 2) {
            originX += parent.accentX;
            originY += parent.accentY;
            parent.kind = 0;
        } else if (parent.kind == 1) {
            parent.kind = 2;
        }
    }
    const double savedX = originX, savedY = originY;
    frames.Append(frame);
    // The origin back and the frame gone on every way out.
    struct Restore {
        GFCFFCharStringConvertor& self;
        double x, y;
        ~Restore() {
            self.originX = x;
            self.originY = y;
            self.frames.RemoveLast();
        }
    } restore{*this, savedX, savedY};
    return GFCFFCharStringProcessor::Process(index, item, fd);
}

bool GFCFFCharStringConvertor::GetWidth(double& x, double& y) const {
    x = widthX;
    y = widthY;
    return widthSeen;
}

void GFCFFCharStringConvertor::GetCurrentPoint(double& x, double& y) const {
    x = currentX;
    y = currentY;
}

void GFCFFCharStringConvertor::GetSideBearing(double& x, double& y) const {
    x = frames.IsEmpty() ? 0 : frames[frames.GetCount() - 1].sideBearingX;
    y = frames.IsEmpty() ? 0 : frames[frames.GetCount() - 1].sideBearingY;
}

void GFCFFCharStringConvertor::SetCurrentPoint(double x, double y) {
    pendingX += x + originX - currentX;
    pendingY += y + originY - currentY;
    currentX = originX + x;
    currentY = originY + y;
}

bool GFCFFCharStringConvertor::IsZero(double value) const { return GAlmostEqual(false, value, 0.0); }

void GFCFFCharStringConvertor::TrackCurrentPoint(int32_t code) {
    const GFCFFCharStringState& s = GetState();
    const int32_t n = s.GetCount();
    auto v = [&](int32_t i) { return i < n ? s.GetValue(i) : 0.0; };
    double dx = 0, dy = 0;
    switch (code) {
        case GFCFFOp::kRMoveTo:
        case GFCFFOp::kRLineTo:
        case GFCFFOp::kRRCurveTo:
        case GFCFFOp::kRCurveLine:
        case GFCFFOp::kRLineCurve:
        case GFCFFOp::kFlex: {
            const int32_t count = code == GFCFFOp::kFlex ? std::min(n, 12) : n - n % 2;
            for (int32_t i = 0; i + 1 < count; i += 2) {
                dx += v(i);
                dy += v(i + 1);
            }
            break;
        }
        case GFCFFOp::kHMoveTo:
            dx = v(0);
            break;
        case GFCFFOp::kVMoveTo:
            dy = v(0);
            break;
        case GFCFFOp::kHLineTo:
        case GFCFFOp::kVLineTo:
            for (int32_t i = 0; i < n; ++i) {
                if ((i % 2 == 0) == (code == GFCFFOp::kHLineTo))
                    dx += v(i);
                else
                    dy += v(i);
            }
            break;
        case GFCFFOp::kVVCurveTo:
        case GFCFFOp::kHHCurveTo: {
            const bool vv = code == GFCFFOp::kVVCurveTo;
            int32_t i = 0;
            if (n % 2) {
                (vv ? dx : dy) += v(0);
                i = 1;
            }
            for (; i + 3 < n; i += 4) {
                (vv ? dy : dx) += v(i) + v(i + 3);
                dx += v(i + 1);
                dy += v(i + 2);
            }
            break;
        }
        case GFCFFOp::kVHCurveTo:
        case GFCFFOp::kHVCurveTo: {
            bool vertical = code == GFCFFOp::kVHCurveTo;
            for (int32_t i = 0; i + 3 < n; i += 4) {
                const double last = i + 5 == n ? v(i + 4) : 0.0;
                if (vertical) {
                    dy += v(i) + v(i + 2);
                    dx += v(i + 1) + v(i + 3);
                    dy += last;
                } else {
                    dx += v(i) + v(i + 1);
                    dy += v(i + 2) + v(i + 3);
                    dx += last;
                }
                vertical = !vertical;
            }
            break;
        }
        case GFCFFOp::kHFlex:
            dx = v(0) + v(1) + v(3) + v(4) + v(5) + v(6);
            break;
        case GFCFFOp::kHFlex1:
            dx = v(0) + v(2) + v(4) + v(5) + v(6) + v(8);
            break;
        case GFCFFOp::kFlex1: {
            double sx = 0, sy = 0;
            for (int32_t i = 0; i < 10; i += 2) {
                sx += v(i);
                sy += v(i + 1);
            }
            if (std::fabs(sx) > std::fabs(sy)) {
                dx = sx + v(10);
            } else {
                dy = sy + v(10);
            }
            break;
        }
        default:
            return;
    }
    currentX += dx;
    currentY += dy;
}

void GFCFFCharStringConvertor::Emit(int32_t code) {
    const GFCFFCharStringState& s = GetState();
    // An offset folded in may add an operand: more than the stack holds
    // could not be read back.
    if (s.GetCount() > kMaxStack) {
        ReportCorrupt();
        return;
    }
    for (int32_t i = 0; i < s.GetCount(); ++i) {
        if (!s.IsValid(i)) {
            ReportCorrupt();
            return;
        }
    }
    EmitOperator(code);
}

bool GFCFFCharStringConvertor::TakeOperands(GArray<double>& values) {
    GFCFFCharStringState& s = GetState();
    values.SetSize(0);
    for (int32_t i = 0; i < s.GetCount(); ++i) {
        if (!s.IsValid(i)) {
            ReportCorrupt();
            return false;
        }
        values.Append(s.GetValue(i));
    }
    s.Clear();
    return true;
}

void GFCFFCharStringConvertor::PushAll(const GArray<double>& values, int32_t from) {
    GFCFFCharStringState& s = GetState();
    for (int32_t i = from; i < values.GetCount(); ++i) s.Push(values[i]);
}

void GFCFFCharStringConvertor::EmitCurve(double a, double b, double c, double d, double e, double f) {
    GFCFFCharStringState& s = GetState();
    for (double v : {a, b, c, d, e, f}) s.Push(v);
    Emit(GFCFFOp::kRRCurveTo);
    s.Clear();
}

void GFCFFCharStringConvertor::EmitVHCurveFromPending(const GArray<double>& L, int32_t from) {
    const int32_t n = L.GetCount() - from;
    if (n < 4) {
        PushAll(L, from);
        Emit(GFCFFOp::kVHCurveTo);
        GetState().Clear();
        return;
    }
    auto at = [&](int32_t i) { return L[from + i]; };
    const double px = pendingX, py = pendingY;
    ClearPending();
    if ((n / 4) % 2 == 1) {
        EmitCurve(px, py + at(0), at(1), at(2), at(3), n == 5 ? at(4) : 0.0);
        if (n > 5) EmitHVCurveFromPending(L, from + 4);
        return;
    }
    EmitCurve(px, py + at(0), at(1), at(2), at(3), 0.0);
    EmitCurve(at(4), 0.0, at(5), at(6), n == 9 ? at(8) : 0.0, at(7));
    if (n > 9) {
        PushAll(L, from + 8);
        Emit(GFCFFOp::kVHCurveTo);
        GetState().Clear();
    }
}

void GFCFFCharStringConvertor::EmitHVCurveFromPending(const GArray<double>& L, int32_t from) {
    const int32_t n = L.GetCount() - from;
    if (n < 4) {
        PushAll(L, from);
        Emit(GFCFFOp::kHVCurveTo);
        GetState().Clear();
        return;
    }
    auto at = [&](int32_t i) { return L[from + i]; };
    const double px = pendingX, py = pendingY;
    ClearPending();
    if ((n / 4) % 2 == 1) {
        EmitCurve(px + at(0), py, at(1), at(2), n == 5 ? at(4) : 0.0, at(3));
        if (n > 5) EmitVHCurveFromPending(L, from + 4);
        return;
    }
    EmitCurve(px + at(0), py, at(1), at(2), 0.0, at(3));
    EmitCurve(0.0, at(4), at(5), at(6), at(7), n == 9 ? at(8) : 0.0);
    if (n > 9) {
        PushAll(L, from + 8);
        Emit(GFCFFOp::kHVCurveTo);
        GetState().Clear();
    }
}

void GFCFFCharStringConvertor::SplitLine(int32_t code) {
    GArray<double> values;
    if (!TakeOperands(values)) return;
    GFCFFCharStringState& s = GetState();
    if (code == GFCFFOp::kHLineTo) {
        s.Push(values[0] + pendingX);
        s.Push(pendingY);
    } else {
        s.Push(pendingX);
        s.Push(values[0] + pendingY);
    }
    Emit(GFCFFOp::kRLineTo);
    s.Clear();
    ClearPending();
    PushAll(values, 1);
    Emit(code == GFCFFOp::kHLineTo ? GFCFFOp::kVLineTo : GFCFFOp::kHLineTo);
}

void GFCFFCharStringConvertor::OnOperator(int32_t code) {
    TrackCurrentPoint(code);
    GFCFFCharStringState& s = GetState();
    const int32_t n = s.GetCount();
    // A curve without operands draws nothing and has nothing to carry an
    // offset.
    if (n == 0 && (code == GFCFFOp::kVHCurveTo || code == GFCFFOp::kHVCurveTo)) return;
    switch (code) {
        case GFCFFOp::kHStem:
        case GFCFFOp::kVStem:
        case GFCFFOp::kHStemHM:
        case GFCFFOp::kVStemHM:
        case GFCFFOp::kVStem3:
        case GFCFFOp::kHStem3:
        case GFCFFOp::kHintMask:
        case GFCFFOp::kCntrMask:
        case GFCFFOp::kDotSection:
            Emit(code);
            break;
        case GFCFFOp::kRMoveTo:
        case GFCFFOp::kRLineTo:
        case GFCFFOp::kRRCurveTo:
        case GFCFFOp::kRCurveLine:
        case GFCFFOp::kRLineCurve:
        case GFCFFOp::kFlex:
        case GFCFFOp::kHFlex1:
        case GFCFFOp::kFlex1:
            s.ValueAt(0) += pendingX;
            s.ValueAt(1) += pendingY;
            ClearPending();
            Emit(code);
            break;
        case GFCFFOp::kHFlex:
            if (IsZero(pendingX) && IsZero(pendingY)) {
                ClearPending();
                Emit(code);
                break;
            }
            {
                // No first vertical coordinate to carry the offset: the general
                // flex, with the operands hflex leaves implicit.
                GArray<double> v;
                if (!TakeOperands(v)) break;
                for (double value : {v[0] + pendingX, pendingY, v[1], v[2], v[3], 0.0, v[4], 0.0, v[5], -v[2],
                                     v[6], 0.0, 50.0})
                    s.Push(value);
                ClearPending();
                Emit(GFCFFOp::kFlex);
            }
            break;
        case GFCFFOp::kHMoveTo:
            s.ValueAt(0) += pendingX;
            if (IsZero(pendingY)) {
                ClearPending();
                Emit(code);
            } else {
                s.Push(pendingY);
                ClearPending();
                Emit(GFCFFOp::kRMoveTo);
            }
            break;
        case GFCFFOp::kVMoveTo:
            s.ValueAt(0) += pendingY;
            if (IsZero(pendingX)) {
                ClearPending();
                Emit(code);
            } else {
                s.Insert(n - 1, pendingX);
                ClearPending();
                Emit(GFCFFOp::kRMoveTo);
            }
            break;
        case GFCFFOp::kHLineTo:
        case GFCFFOp::kVLineTo: {
            const bool h = code == GFCFFOp::kHLineTo;
            const double across = h ? pendingY : pendingX;
            const double along = h ? pendingX : pendingY;
            if (IsZero(across)) {
                s.ValueAt(0) += along;
                ClearPending();
                Emit(code);
            } else if (n == 1) {
                s.ValueAt(0) += along;
                if (h)
                    s.Push(across);
                else
                    s.Insert(0, across);
                ClearPending();
                Emit(GFCFFOp::kRLineTo);
            } else {
                SplitLine(code);
            }
            break;
        }
        case GFCFFOp::kVVCurveTo:
        case GFCFFOp::kHHCurveTo: {
            const bool vv = code == GFCFFOp::kVVCurveTo;
            const double first = vv ? pendingX : pendingY;
            const double second = vv ? pendingY : pendingX;
            if (n % 2) {
                s.ValueAt(0) += first;
                s.ValueAt(1) += second;
            } else {
                s.ValueAt(0) += second;
                if (!IsZero(first)) s.Insert(0, first);
            }
            ClearPending();
            Emit(code);
            break;
        }
        case GFCFFOp::kVHCurveTo:
            if (IsZero(pendingX)) {
                s.ValueAt(0) += pendingY;
                ClearPending();
                Emit(code);
            } else {
                GArray<double> values;
                if (TakeOperands(values)) EmitVHCurveFromPending(values, 0);
            }
            break;
        case GFCFFOp::kHVCurveTo:
            if (IsZero(pendingY)) {
                s.ValueAt(0) += pendingX;
                ClearPending();
                Emit(code);
            } else {
                GArray<double> values;
                if (TakeOperands(values)) EmitHVCurveFromPending(values, 0);
            }
            break;
        case GFCFFOp::kHSBW:
        case GFCFFOp::kSBW: {
            const bool sbw = code == GFCFFOp::kSBW;
            const double wx = s.GetValue(n - (sbw ? 2 : 1));
            const double wy = sbw ? s.GetValue(n - 1) : 0.0;
            const double sbx = s.GetValue(n - (sbw ? 4 : 2));
            const double sby = sbw ? s.GetValue(n - 3) : 0.0;
            if (!widthSeen) {
                widthSeen = true;
                widthX = wx;
                widthY = wy;
            }
            Frame& frame = frames[frames.GetCount() - 1];
            frame.sideBearingX = sbx;
            frame.sideBearingY = sby;
            SetCurrentPoint(sbx, sby);
            break;
        }
        case GFCFFOp::kSetCurrentPoint:
            SetCurrentPoint(s.GetValue(n - 2), s.GetValue(n - 1));
            break;
        case GFCFFOp::kSeac: {
            Frame& frame = frames[frames.GetCount() - 1];
            frame.kind = 1;
            // Without an hsbw before it, the width rule took asb away.
            const double asb = n >= 5 ? s.GetValue(n - 5) : 0.0;
            frame.accentX = frame.sideBearingX + s.GetValue(n - 4) - asb;
            frame.accentY = frame.sideBearingY + s.GetValue(n - 3);
            break;
        }
        case GFCFFOp::kEndChar:
            if (n >= 4) {
                Frame& frame = frames[frames.GetCount() - 1];
                frame.kind = 1;
                frame.accentX = frame.sideBearingX + s.GetValue(n - 4);
                frame.accentY = frame.sideBearingY + s.GetValue(n - 3);
            }
            break;
        case GFCFFOp::kCallOtherSubr: {
            const int32_t number = GFCFFCharStringState::Truncate(s.GetValue(n - 1));
            if (number < 4 || number == 12 || number == 13) Emit(code);
            break;
        }
        case GFCFFOp::kClosePath:
        case GFCFFOp::kCallSubr:
        case GFCFFOp::kReturn:
        case GFCFFOp::kCallGSubr:
        case GFCFFOp::kPop:
            break;
        default: {
            if (GFCFFIsStackOperator(code)) break;
            GLocalizedString message(GFMessage::kUnsupportedOperator);
            message.AddStringArgument(GString(static_cast<long long>(code)));
            ReportErrorText(nullptr, message);
            break;
        }
    }
}
