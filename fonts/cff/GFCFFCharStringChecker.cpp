#include "fonts/cff/GFCFFCharStringChecker.h"

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GLocalizedString.h"
#include "fonts/cff/GFCFFCharStringOperators.h"
#include "fonts/objects/GFMessages.h"

namespace {

constexpr int32_t kBegin = 1;
constexpr int32_t kWidth = 2;
constexpr int32_t kMove = 7;
constexpr int32_t kSubpath = 8;
constexpr int32_t kEndChar = 9;
constexpr int32_t kHintMaskKind = 6;

constexpr int32_t kNoStems = 1;
constexpr int32_t kPlainStems = 0;
constexpr int32_t kMaskStems = 2;

GString Text(const GBuffer& bytes) { return GString(bytes); }

}  // namespace

GFCFFCharStringChecker::~GFCFFCharStringChecker() = default;

bool GFCFFCharStringChecker::Process(const GFCFFObject* index, int32_t item, int32_t fd) {
    const bool result = GFCFFCharStringProcessor::Process(index, item, fd);
    if (GetCallDepth() == 0) OnCharStringEnd();
    return result;
}

GFCFFCharStringChecker2::GFCFFCharStringChecker2(const GFCFFFontData* font) : GFCFFCharStringChecker(font) {
    Reset();
}

GFCFFCharStringChecker2::~GFCFFCharStringChecker2() = default;

void GFCFFCharStringChecker2::Reset() {
    state = kBegin;
    stemMode = kNoStems;
    stemCount = 0;
}

void GFCFFCharStringChecker2::OnCharStringEnd() { Reset(); }

int32_t GFCFFCharStringChecker2::GetOperatorKind(int32_t code) {
    switch (code) {
        case GFCFFOp::kHStem:
        case GFCFFOp::kHStemHM:
            return 3;
        case GFCFFOp::kVStem:
        case GFCFFOp::kVStemHM:
            return 4;
        case GFCFFOp::kCntrMask:
            return 5;
        case GFCFFOp::kHintMask:
            return 6;
        case GFCFFOp::kVMoveTo:
        case GFCFFOp::kRMoveTo:
        case GFCFFOp::kHMoveTo:
            return 7;
        case GFCFFOp::kHFlex:
        case GFCFFOp::kFlex:
        case GFCFFOp::kHFlex1:
        case GFCFFOp::kFlex1:
            return 8;
        case GFCFFOp::kEndChar:
            return 9;
        default:
            return GFCFFIsLineOrCurveOperator(code) ? 8 : 0;
    }
}

void GFCFFCharStringChecker2::GetStateName(int32_t state, GBuffer& name) {
    static const char* const kNames[] = {"begin",    "width", "hstem",   "vstem",  "cntrmask",
                                         "hintmask", "move",  "subpath", "endchar"};
    if (state >= 1 && state <= 9) {
        name = kNames[state - 1];
        return;
    }
    name = "unknown";
    name += GBuffer(static_cast<int>(state));
}

void GFCFFCharStringChecker2::WarnWithName(int32_t code, int32_t op, int32_t inState) {
    GBuffer name;
    GFCFFGetOperatorName(static_cast<uint16_t>(op), name);
    GLocalizedString message(code);
    message.AddStringArgument(Text(name));
    if (inState > 0) {
        GBuffer stateName;
        GetStateName(inState, stateName);
        message.AddStringArgument(Text(stateName));
    }
    ReportWarningText(nullptr, message);
}

void GFCFFCharStringChecker2::OnOperator(int32_t code) {
    if (code == GFCFFOp::kCallSubr || code == GFCFFOp::kReturn || code == GFCFFOp::kCallGSubr ||
        code == GFCFFOp::kDotSection || GFCFFIsStackOperator(code))
        return;
    const int32_t n = GetState().GetCount();
    switch (code) {
        case GFCFFOp::kHStem:
        case GFCFFOp::kVStem:
            stemCount += n / 2;
            if (stemMode == kMaskStems)
                ReportObjectWarning(nullptr, GFMessage::kStemAfterStemHM);
            else
                stemMode = kPlainStems;
            break;
        case GFCFFOp::kHStemHM:
        case GFCFFOp::kVStemHM:
            stemCount += n / 2;
            if (stemMode == kPlainStems)
                ReportObjectWarning(nullptr, GFMessage::kStemHMAfterStem);
            else
                stemMode = kMaskStems;
            break;
        case GFCFFOp::kHintMask:
        case GFCFFOp::kCntrMask:
            // Counter masks serve plain stems too: only hint replacement needs
            // the stems of the mask kind.
            if (code == GFCFFOp::kHintMask && stemMode != kMaskStems)
                ReportObjectWarning(nullptr, GFMessage::kMaskWithoutStemHM);
            if (GetMaskData().GetLength() != (static_cast<int64_t>(stemCount) + 7) / 8)
                ReportObjectWarning(nullptr, GFMessage::kMaskLength);
            break;
        default:
            break;
    }
    const int32_t kind = GetOperatorKind(code);
    if (kind == kEndChar) {
        Reset();
        return;
    }
    if (kind == 0) {
        WarnWithName(GFMessage::kType1Operator, code, 0);
        return;
    }
    if (state == kMove) {
        if (kind == kHintMaskKind) {
            state = kSubpath;
            return;
        }
        if (kind == kMove) {
            ReportObjectWarning(nullptr, GFMessage::kMultipleMoves);
            return;
        }
    } else if (state == kSubpath) {
        if (kind == kHintMaskKind) return;
        if (kind == kMove) {
            state = kMove;
            return;
        }
    }
    if (kind < state) {
        WarnWithName(GFMessage::kOperatorNotValidAfter, code, state);
        return;
    }
    state = kind;
}

void GFCFFCharStringChecker2::OnWidth(double) {
    if (state == kBegin)
        state = kWidth;
    else
        ReportObjectWarning(nullptr, GFMessage::kWidthNotAtStart);
}
