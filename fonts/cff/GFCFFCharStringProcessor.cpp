#include "fonts/cff/GFCFFCharStringProcessor.h"

#include <algorithm>
#include <climits>

#include "base/core/GString.h"
#include "base/io/GLocalizedString.h"
#include "fonts/cff/GFCFFCharStringOperators.h"
#include "fonts/cff/GFCFFCharset.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/cff/GFCFFNumbers.h"
#include "fonts/cff/GFCFFStandardData.h"
#include "fonts/objects/GFMessages.h"

namespace {

constexpr uint16_t kCharStringsOp = 17;
constexpr uint16_t kPrivateOp = 18;
constexpr uint16_t kSubrsOp = 19;
constexpr uint16_t kCharStringTypeOp = 3078;
constexpr uint16_t kROSOp = 3102;
constexpr uint16_t kFDArrayOp = 3108;
constexpr uint16_t kFDSelectOp = 3109;

const char kRandomText[] = "random operator not supported";

uint32_t Be16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }

// Puts a counter back on every path out of a scope.
class Restore {
public:
    Restore(int32_t& value, int32_t now) : value(value), saved(value) { value = now; }
    ~Restore() { value = saved; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    int32_t& value;
    int32_t saved;
};

}  // namespace

GFCFFCharStringProcessor::GFCFFCharStringProcessor(const GFCFFFontData* font)
    : GFReportCFF(nullptr, font),
      fontData(font),
      callDepth(0),
      subrDepth(0),
      accentDepth(0),
      operatorCount(0),
      maxSubrDepth(0),
      errorFlag(false),
      widthSeen(false),
      plainStems(false),
      fdSelectRead(false) {
    const GFCFFDict* top = font ? font->GetTopDictIndex().GetAt(0) : nullptr;
    if (top && top->IndexOf(kROSOp) < 0) {
        charsetReport = std::make_unique<GFReport>();
        charset = std::make_unique<GFCFFCharset>(*font, 0, *charsetReport);
    }
}

GFCFFCharStringProcessor::~GFCFFCharStringProcessor() = default;

void GFCFFCharStringProcessor::AddError(const GLocalizedString& message) {
    errorFlag = true;
    GFReportCFF::AddError(message);
}

void GFCFFCharStringProcessor::SetWeightVector(const GArray<double>& vector) { weights = vector; }

int32_t GFCFFCharStringProcessor::SubrBias(int32_t count, int32_t charStringType) {
    if (charStringType == 1) return 0;
    if (count < 1240) return 107;
    if (count < 33900) return 1131;
    return 32768;
}

void GFCFFCharStringProcessor::ReportCorrupt() { ReportObjectError(nullptr, GFMessage::kCorruptCharString); }

// Interpretation.

bool GFCFFCharStringProcessor::Process(const GFCFFObject* index, int32_t item, int32_t fd) {
    if (callDepth == 0) {
        errorFlag = false;
        widthSeen = false;
        state.Reset();
        maskData = GBuffer();
        operatorCount = 0;
        maxSubrDepth = 0;
        subrDepth = 0;
        accentDepth = 0;
        plainStems = false;
    }
    Restore depth(callDepth, callDepth + 1);
    PositionScope position(*this, index, item);
    const GFCFFIndex* charStrings =
        index && index->GetType() == kGFCFFIndex ? static_cast<const GFCFFIndex*>(index) : nullptr;
    if (!charStrings || item < 0 || item >= charStrings->GetIndexCount()) {
        ReportObjectError(index, GFMessage::kIndexOutOfBounds);
        return false;
    }
    // Borrowed: nothing changes the INDEX while its charstrings run.
    GBuffer bytes;
    charStrings->GetItemRef(item, bytes);
    const int32_t type = GetCharStringType(fd);
    if (type < 0) return false;
    Walk(index, item, bytes, type, fd);
    return !errorFlag;
}

bool GFCFFCharStringProcessor::Walk(const GFCFFObject* index, int32_t item, const GBuffer& bytes,
                                    int32_t type, int32_t fd) {
    const uint8_t* const begin = reinterpret_cast<const uint8_t*>(bytes.GetData());
    const uint8_t* p = begin;
    const uint8_t* const end = p + bytes.GetLength();
    // The numbers pushed since the last operator, and where they start.
    const uint8_t* run = p;
    int32_t runNumbers = 0;
    GFCFFCharStringState& s = state;
    auto need = [&](int32_t n) {
        if (s.GetCount() >= n) return true;
        ReportCorrupt();
        return false;
    };
    // A line or curve with too few operands draws nothing and takes none of
    // them; the glyph goes on.
    auto draws = [&](int32_t n) {
        if (s.GetCount() >= n) return true;
        ReportObjectWarning(nullptr, GFMessage::kWrongOperandCount);
        OnNothingDrawn(index, item, runNumbers == s.GetCount() ? static_cast<int32_t>(run - begin) : -1,
                       static_cast<int32_t>(p - begin));
        s.Clear();
        return false;
    };
    // The top n operands are valid integers (n of 1 or 2).
    auto integers = [&](int32_t n) {
        const int32_t count = s.GetCount();
        for (int32_t i = 1; i <= n; ++i) {
            if (count < i || !s.IsInteger(count - i)) {
                ReportCorrupt();
                return false;
            }
        }
        return true;
    };
    while (p < end) {
        if (errorFlag) return false;
        const uint8_t b0 = *p;
        if (b0 >= 32 || b0 == 28) {
            double value;
            if (b0 == 28) {
                if (end - p < 3) return ReportCorrupt(), false;
                value = static_cast<int16_t>(Be16(p + 1));
                p += 3;
            } else if (b0 <= 246) {
                value = b0 - 139;
                p += 1;
            } else if (b0 <= 254) {
                if (end - p < 2) return ReportCorrupt(), false;
                value = b0 <= 250 ? (b0 - 247) * 256 + p[1] + 108 : -(b0 - 251) * 256 - p[1] - 108;
                p += 2;
            } else {
                if (end - p < 5) return ReportCorrupt(), false;
                const int32_t v = static_cast<int32_t>(Be16(p + 1) << 16 | Be16(p + 3));
                value = type == 2 ? v / 65536.0 : v;
                p += 5;
            }
            if (s.GetCount() >= kMaxStack) return ReportCorrupt(), false;
            s.Push(value);
            OnNumber(value);
            ++runNumbers;
            continue;
        }
        if (++operatorCount > kMaxOperators) return ReportCorrupt(), false;
        ++p;
        int32_t code = b0;
        if (b0 == GFCFFOp::kEscape) {
            if (p >= end) return ReportCorrupt(), false;
            code = GFCFFOp::kEscaped + *p++;
        }
        switch (code) {
            case GFCFFOp::kHStem:
            case GFCFFOp::kVStem:
            case GFCFFOp::kHStemHM:
            case GFCFFOp::kVStemHM:
                if (!need(2)) return false;
                plainStems = code == GFCFFOp::kHStem || code == GFCFFOp::kVStem;
                DetectWidth(false);
                OnOperator(code);
                AddStems();
                break;
            case GFCFFOp::kVStem3:
            case GFCFFOp::kHStem3:
                if (!need(6)) return false;
                DetectWidth(false);
                OnOperator(code);
                AddStems();
                break;
            case GFCFFOp::kVMoveTo:
            case GFCFFOp::kHMoveTo:
                if (!need(1)) return false;
                DetectWidth(true);
                OnOperator(code);
                s.Clear();
                break;
            case GFCFFOp::kRMoveTo:
            case GFCFFOp::kHSBW:
            case GFCFFOp::kSetCurrentPoint:
                if (!need(2)) return false;
                DetectWidth(false);
                OnOperator(code);
                s.Clear();
                break;
            case GFCFFOp::kRLineTo:
            case GFCFFOp::kRCurveLine:
            case GFCFFOp::kRRCurveTo:
            case GFCFFOp::kRLineCurve:
                if (!draws(code == GFCFFOp::kRLineTo || code == GFCFFOp::kRCurveLine ? 2 : 6)) break;
                DetectWidth(false);
                OnOperator(code);
                s.Clear();
                break;
            case GFCFFOp::kSBW:
                if (!need(4)) return false;
                DetectWidth(false);
                OnOperator(code);
                s.Clear();
                break;
            case GFCFFOp::kHLineTo:
            case GFCFFOp::kVLineTo:
            case GFCFFOp::kVVCurveTo:
            case GFCFFOp::kHHCurveTo:
                if (!draws(code == GFCFFOp::kHLineTo || code == GFCFFOp::kVLineTo ? 1 : 4)) break;
                OnOperator(code);
                s.Clear();
                break;
            case GFCFFOp::kVHCurveTo:
            case GFCFFOp::kHVCurveTo:
                if (!draws(4)) break;
                OnOperator(code);
                s.Clear();
                break;
            case GFCFFOp::kClosePath:
            case GFCFFOp::kDotSection:
                OnOperator(code);
                s.Clear();
                break;
            case GFCFFOp::kHFlex:
            case GFCFFOp::kFlex:
            case GFCFFOp::kHFlex1:
            case GFCFFOp::kFlex1:
                if (!need(code == GFCFFOp::kHFlex    ? 7
                          : code == GFCFFOp::kFlex   ? 13
                          : code == GFCFFOp::kHFlex1 ? 9
                                                     : 11))
                    return false;
                DetectWidth(true);
                OnOperator(code);
                s.Clear();
                break;
            case GFCFFOp::kCallSubr:
            case GFCFFOp::kCallGSubr:
                if (!integers(1)) return false;
                CallSubr(code == GFCFFOp::kCallGSubr, fd);
                break;
            case GFCFFOp::kReturn:
                OnOperator(code);
                return !errorFlag;
            case GFCFFOp::kEndChar: {
                if (s.GetCount() > 0) DetectWidth(false);
                const bool accented = s.GetCount() == 4;
                if (accented && !integers(2)) return false;
                OnOperator(code);
                if (accented) Accents();
                s.Clear();
                break;
            }
            case GFCFFOp::kSeac:
                if (!need(5) || !integers(2)) return false;
                DetectWidth(false);
                OnOperator(code);
                Accents();
                s.Clear();
                break;
            case GFCFFOp::kObsolete15:
                if (!need(2)) return false;
                s.Clear();
                break;
            case GFCFFOp::kHintMask:
            case GFCFFOp::kCntrMask: {
                if (s.GetCount() == 1) return ReportCorrupt(), false;
                if (s.GetCount() == 0) {
                    widthSeen = true;
                } else {
                    DetectWidth(false);
                    // The operands are vertical stems declared without an operator
                    // of their own, of the family of the stems before them:
                    // vstemhm after hstemhm (or none), vstem after hstem.
                    OnOperator(plainStems ? GFCFFOp::kVStem : GFCFFOp::kVStemHM);
                    AddStems();
                }
                const int64_t length = (static_cast<int64_t>(s.GetStemCount()) + 7) / 8;
                if (end - p < length) return ReportCorrupt(), false;
                maskData.Attach(p, static_cast<int>(length));
                OnOperator(code);
                maskData = GBuffer();
                s.Clear();
                p += length;
                break;
            }
            case GFCFFOp::kAnd:
            case GFCFFOp::kOr:
            case GFCFFOp::kAdd:
            case GFCFFOp::kSub:
            case GFCFFOp::kDiv:
            case GFCFFOp::kEq:
            case GFCFFOp::kMul:
            case GFCFFOp::kExch:
                if (!need(2)) return false;
                OnOperator(code);
                switch (code) {
                    case GFCFFOp::kAnd:
                        s.OpAnd();
                        break;
                    case GFCFFOp::kOr:
                        s.OpOr();
                        break;
                    case GFCFFOp::kAdd:
                        s.OpAdd();
                        break;
                    case GFCFFOp::kSub:
                        s.OpSub();
                        break;
                    case GFCFFOp::kDiv:
                        s.OpDiv();
                        break;
                    case GFCFFOp::kEq:
                        s.OpEq();
                        break;
                    case GFCFFOp::kMul:
                        s.OpMul();
                        break;
                    default:
                        s.OpExch();
                        break;
                }
                break;
            case GFCFFOp::kNot:
            case GFCFFOp::kAbs:
            case GFCFFOp::kNeg:
            case GFCFFOp::kSqrt:
            case GFCFFOp::kDrop:
            case GFCFFOp::kDup:
                if (!need(1)) return false;
                OnOperator(code);
                switch (code) {
                    case GFCFFOp::kNot:
                        s.OpNot();
                        break;
                    case GFCFFOp::kAbs:
                        s.OpAbs();
                        break;
                    case GFCFFOp::kNeg:
                        s.OpNeg();
                        break;
                    case GFCFFOp::kSqrt:
                        s.OpSqrt();
                        break;
                    case GFCFFOp::kDrop:
                        s.Pop();
                        break;
                    default:
                        s.Dup();
                        break;
                }
                break;
            case GFCFFOp::kIfElse:
                if (!need(4)) return false;
                OnOperator(code);
                s.OpIfElse();
                break;
            case GFCFFOp::kCallOtherSubr: {
                if (!integers(2)) return false;
                const int32_t n = s.GetInteger(s.GetCount() - 2);
                if (n < 0 || s.GetCount() - 2 < n) return ReportCorrupt(), false;
                OnOperator(code);
                CallOtherSubr();
                if (s.GetT1Count() > kMaxStack) return ReportCorrupt(), false;
                break;
            }
            case GFCFFOp::kPop:
                OnOperator(code);
                s.OpPop();
                break;
            case GFCFFOp::kPut:
            case GFCFFOp::kGet: {
                if (!need(code == GFCFFOp::kPut ? 2 : 1) || !integers(1)) return false;
                const int32_t i = s.GetInteger(s.GetCount() - 1);
                if (i < 0 || i >= kTransientSize) return ReportCorrupt(), false;
                OnOperator(code);
                if (code == GFCFFOp::kPut)
                    s.OpPut();
                else
                    s.OpGet();
                break;
            }
            case GFCFFOp::kRandom:
                OnOperator(code);
                s.PushInvalid(GBuffer(kRandomText));
                break;
            case GFCFFOp::kIndex: {
                if (!integers(1)) return false;
                const int64_t i = s.GetInteger(s.GetCount() - 1);
                if (s.GetCount() < std::max<int64_t>(i, 0) + 2) return ReportCorrupt(), false;
                OnOperator(code);
                s.OpIndex();
                break;
            }
            case GFCFFOp::kRoll: {
                if (!integers(2)) return false;
                const int64_t n = s.GetInteger(s.GetCount() - 2);
                if (s.GetCount() < std::max<int64_t>(n, 0) + 2) return ReportCorrupt(), false;
                OnOperator(code);
                s.OpRoll();
                break;
            }
            default: {
                GLocalizedString message(GFMessage::kUnsupportedOperator);
                if (code >= GFCFFOp::kEscaped)
                    message.AddStringArgument(GString("12 ") +
                                              GString(static_cast<long long>(code - GFCFFOp::kEscaped)));
                else
                    message.AddStringArgument(GString(static_cast<long long>(code)));
                ReportErrorText(nullptr, message);
                break;
            }
        }
        if (s.GetCount() > kMaxStack) return ReportCorrupt(), false;
        run = p;
        runNumbers = 0;
    }
    return !errorFlag;
}

void GFCFFCharStringProcessor::DetectWidth(bool even) {
    if (widthSeen) return;
    widthSeen = true;
    const int32_t count = state.GetCount();
    if (even ? count > 0 && count % 2 == 0 : count % 2 == 1) {
        OnWidth(state.GetValue(0));
        state.RemoveFirst();
    }
}

void GFCFFCharStringProcessor::AddStems() {
    state.AddStems(state.GetCount() / 2);
    state.Clear();
}

bool GFCFFCharStringProcessor::CallSubr(bool global, int32_t fd) {
    OnOperator(global ? GFCFFOp::kCallGSubr : GFCFFOp::kCallSubr);
    const int64_t number = GFCFFCharStringState::Truncate(state.Pop());
    const int32_t type = GetCharStringType(fd);
    if (type < 0) return false;
    const GFCFFIndex* subrs = global ? &fontData->GetGlobalSubrIndex() : GetLocalSubrs(fd);
    if (!subrs) return false;
    if (subrDepth >= kMaxSubrDepth) {
        ReportCorrupt();
        return false;
    }
    const int64_t item = number + SubrBias(subrs->GetIndexCount(), type);
    Restore depth(subrDepth, subrDepth + 1);
    maxSubrDepth = std::max(maxSubrDepth, subrDepth);
    return Process(subrs, item > INT32_MAX ? -1 : static_cast<int32_t>(item), fd);
}

bool GFCFFCharStringProcessor::ProcessLocalSubr(int32_t number, int32_t fd) {
    const int32_t type = GetCharStringType(fd);
    const GFCFFIndex* subrs = type < 0 ? nullptr : GetLocalSubrs(fd);
    if (!subrs) return false;
    const int64_t item = static_cast<int64_t>(number) + SubrBias(subrs->GetIndexCount(), type);
    return Process(subrs, item > INT32_MAX ? -1 : static_cast<int32_t>(item), fd);
}

bool GFCFFCharStringProcessor::ProcessGlobalSubr(int32_t number, int32_t fd) {
    const int32_t type = GetCharStringType(fd);
    if (type < 0) return false;
    const GFCFFIndex& subrs = fontData->GetGlobalSubrIndex();
    const int64_t item = static_cast<int64_t>(number) + SubrBias(subrs.GetIndexCount(), type);
    return Process(&subrs, item > INT32_MAX ? -1 : static_cast<int32_t>(item), fd);
}

bool GFCFFCharStringProcessor::Accents() {
    const int32_t achar = GFCFFCharStringState::Truncate(state.Pop());
    const int32_t bchar = GFCFFCharStringState::Truncate(state.Pop());
    ProcessStandardChar(bchar);
    if (!errorFlag) ProcessStandardChar(achar);
    return !errorFlag;
}

void GFCFFCharStringProcessor::ProcessStandardChar(int32_t code) {
    const int32_t glyph = GetStandardCharGlyph(code);
    if (glyph < 0) return;
    if (accentDepth >= kMaxAccentDepth) {
        ReportCorrupt();
        return;
    }
    widthSeen = false;
    state.Reset();
    const GFCFFIndex* charStrings = GetCharStrings();
    int32_t fd;
    if (!charStrings || !GetFontDictIndex(glyph, fd)) return;
    // A component calls subroutines of its own, as deep as a glyph may.
    Restore accents(accentDepth, accentDepth + 1);
    Restore subrs(subrDepth, 0);
    Process(charStrings, glyph, fd);
}

int32_t GFCFFCharStringProcessor::GetStandardCharGlyph(int32_t code) {
    if (!charset) {
        ReportObjectError(nullptr, GFMessage::kCIDSeac);
        return -1;
    }
    AddReport(*charsetReport);
    if (charsetReport->HasErrors()) return -1;
    if (code < 0 || code > 255) {
        GFCFFReportErrorArg(*this, nullptr, GFMessage::kSeacCodeOutOfBounds, code);
        return -1;
    }
    const int32_t glyph = charset->GetGID(GFCFFGetPredefinedTable(0)[code]);
    if (glyph < 0) GFCFFReportErrorArg(*this, nullptr, GFMessage::kSeacGlyphMissing, code);
    return glyph;
}

void GFCFFCharStringProcessor::MoveOperandsToT1Stack(int32_t n) {
    // No more than the stack holds and the invalid entries a stack may have.
    n = std::min(n, state.GetCount() + kMaxStack);
    for (int32_t i = 0; i < n; ++i) state.MoveOperandToT1Stack();
}

void GFCFFCharStringProcessor::CallOtherSubr() {
    const int32_t othersubr = GFCFFCharStringState::Truncate(state.Pop());
    const int32_t n = GFCFFCharStringState::Truncate(state.Pop());
    if (state.GetCount() < n) {
        ReportObjectWarning(nullptr, GFMessage::kOtherSubrArguments);
        MoveOperandsToT1Stack(n);
        return;
    }
    if (othersubr >= 14 && othersubr <= 18) {
        static const int32_t kResults[] = {1, 2, 3, 4, 6};
        const int32_t r = kResults[othersubr - 14];
        const int32_t m = weights.GetCount();
        if (m == 0 || n < static_cast<int64_t>(r) * m) {
            ReportObjectWarning(nullptr, GFMessage::kMultipleMasterArguments);
            MoveOperandsToT1Stack(n);
            return;
        }
        if (n > r * m) ReportObjectWarning(nullptr, GFMessage::kMultipleMasterArguments);
        const int32_t base = state.GetCount() - n;
        for (int32_t k = r - 1; k >= 0; --k) {
            const GBuffer* invalid = state.IsValid(base + k) ? nullptr : &state.GetText(base + k);
            double result = state.GetValue(base + k);
            for (int32_t j = 1; j < m; ++j) {
                const int32_t at = base + r + k * (m - 1) + j - 1;
                if (!invalid && !state.IsValid(at)) invalid = &state.GetText(at);
                result += state.GetValue(at) * weights[j];
            }
            if (invalid)
                state.PushT1Invalid(*invalid);
            else
                state.PushT1(result);
        }
        for (int32_t i = 0; i < n; ++i) state.Pop();
        return;
    }
    if (othersubr == 0) {
        if (n >= 2) MoveOperandsToT1Stack(n - 1);
        return;
    }
    MoveOperandsToT1Stack(n);
}

// Lookups.

const GFCFFDict* GFCFFCharStringProcessor::GetTopDict() {
    const GFCFFDictIndex& tops = fontData->GetTopDictIndex();
    if (tops.GetCount() != 1) {
        AddErrorCode(GFMessage::kTopDictCount);
        return nullptr;
    }
    return tops.GetAt(0);
}

const GFCFFIndex* GFCFFCharStringProcessor::GetCharStrings() {
    const GFCFFDict* top = GetTopDict();
    if (!top) return nullptr;
    const GFCFFObject* object = top->FindByOperator(kCharStringsOp);
    if (!object) {
        AddErrorCode(GFMessage::kNoCharStrings);
        return nullptr;
    }
    if (object->GetType() != kGFCFFIndex) {
        ReportObjectError(object, GFMessage::kCorruptIndex);
        return nullptr;
    }
    return static_cast<const GFCFFIndex*>(object);
}

const GFCFFDict* GFCFFCharStringProcessor::GetFontDict(int32_t fd, bool& failed) {
    failed = false;
    if (fd < 0) return nullptr;
    const GFCFFDict* top = GetTopDict();
    if (!top) {
        failed = true;
        return nullptr;
    }
    const GFCFFObject* array = top->FindByOperator(kFDArrayOp);
    if (!array) return nullptr;
    if (array->GetType() != kGFCFFDictIndex) {
        ReportObjectError(array, GFMessage::kCorruptDictIndex);
        failed = true;
        return nullptr;
    }
    const GFCFFDict* dict = static_cast<const GFCFFDictIndex*>(array)->GetAt(fd);
    if (!dict) {
        ReportObjectError(array, GFMessage::kIndexOutOfBounds);
        failed = true;
    }
    return dict;
}

bool GFCFFCharStringProcessor::CharStringTypeOf(const GFCFFDict& dict, int32_t& type) {
    const GFCFFObject* object = dict.FindByOperator(kCharStringTypeOp);
    int32_t value;
    if (!object || object->GetType() != kGFCFFData ||
        !GFCFFGetInteger(static_cast<const GFCFFData*>(object)->GetBuffer(), value)) {
        ReportObjectError(object ? object : &dict, GFMessage::kInvalidCharStringType);
        return false;
    }
    if (static_cast<uint32_t>(value) > 2) {
        GFCFFReportErrorArg(*this, object, GFMessage::kInvalidCharStringTypeValue, value);
        return false;
    }
    type = value;
    return true;
}

int32_t GFCFFCharStringProcessor::GetCharStringType(int32_t fd) {
    if (const int32_t* known = charStringTypes.Find(fd)) return *known;
    const int32_t type = FindCharStringType(fd);
    if (type >= 0) charStringTypes.Set(fd, type);
    return type;
}

int32_t GFCFFCharStringProcessor::FindCharStringType(int32_t fd) {
    const GFCFFDict* top = GetTopDict();
    if (!top) return -1;
    bool failed;
    const GFCFFDict* fontDict = GetFontDict(fd, failed);
    if (failed) return -1;
    int32_t type = 2;
    if (fontDict && fontDict->IndexOf(kCharStringTypeOp) >= 0) {
        if (!CharStringTypeOf(*fontDict, type)) return -1;
    } else if (top->IndexOf(kCharStringTypeOp) >= 0) {
        if (!CharStringTypeOf(*top, type)) return -1;
    }
    return type;
}

const GFCFFIndex* GFCFFCharStringProcessor::GetLocalSubrs(int32_t fd) {
    if (const GFCFFIndex* const* known = localSubrs.Find(fd)) return *known;
    const GFCFFIndex* subrs = FindLocalSubrs(fd);
    if (subrs) localSubrs.Set(fd, subrs);
    return subrs;
}

const GFCFFIndex* GFCFFCharStringProcessor::FindLocalSubrs(int32_t fd) {
    const GFCFFDict* top = GetTopDict();
    if (!top) return nullptr;
    // The Subrs of a Private DICT object; false when it is reported.
    auto subrsOf = [&](const GFCFFObject* privateDict, const GFCFFObject*& subrs) {
        subrs = nullptr;
        if (!privateDict) return true;
        if (privateDict->GetType() != kGFCFFDict) {
            ReportObjectError(privateDict, GFMessage::kCorruptDict);
            return false;
        }
        subrs = static_cast<const GFCFFDict*>(privateDict)->FindByOperator(kSubrsOp);
        return true;
    };
    const GFCFFObject* subrs = nullptr;
    if (fd >= 0 && top->FindByOperator(kFDArrayOp)) {
        bool failed;
        const GFCFFDict* fontDict = GetFontDict(fd, failed);
        if (failed) return nullptr;
        if (!subrsOf(fontDict->FindByOperator(kPrivateOp), subrs)) return nullptr;
    }
    if (!subrs && !subrsOf(top->FindByOperator(kPrivateOp), subrs)) return nullptr;
    if (!subrs) {
        GString where("TopDicts/0");
        if (fd >= 0) where += GString("/FDArray/") + GString(static_cast<long long>(fd));
        GLocalizedString message(GFMessage::kNoLocalSubrs);
        message.AddStringArgument(where);
        AddError(message);
        return nullptr;
    }
    if (subrs->GetType() != kGFCFFIndex) {
        ReportObjectError(subrs, GFMessage::kCorruptIndex);
        return nullptr;
    }
    return static_cast<const GFCFFIndex*>(subrs);
}

bool GFCFFCharStringProcessor::GetFontDictIndex(int32_t glyph, int32_t& fd) {
    if (!fdSelectRead) {
        fdSelectRead = true;
        fdSelectReport = std::make_unique<GFReport>();
        const GFCFFDictIndex& tops = fontData->GetTopDictIndex();
        if (tops.GetCount() != 1) {
            fdSelectReport->AddErrorCode(GFMessage::kTopDictCount);
        } else if (const GFCFFObject* entry = tops.GetAt(0)->FindByOperator(kFDSelectOp)) {
            if (entry->GetType() != kGFCFFData) {
                GFReportCFF(fdSelectReport.get(), fontData)
                    .ReportObjectError(entry, GFMessage::kTopDictCount);
            } else {
                ReadFDSelect(*static_cast<const GFCFFData*>(entry), *fdSelectReport);
            }
        }
    }
    AddReport(*fdSelectReport);
    if (fdSelectReport->HasErrors()) return false;
    if (glyphFontDicts.IsEmpty()) {
        fd = -1;
        return true;
    }
    if (glyph >= 0 && glyph < glyphFontDicts.GetCount()) {
        fd = glyphFontDicts[glyph];
        return true;
    }
    GLocalizedString message(GFMessage::kInvalidGlyph);
    message.AddStringArgument(GString(static_cast<long long>(glyph)));
    AddError(message);
    return false;
}

void GFCFFCharStringProcessor::ReadFDSelect(const GFCFFData& entry, GFReport& report) {
    GFReportCFF at(&report, fontData);
    const GBuffer& data = entry.GetBuffer();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data.GetData());
    const int32_t length = data.GetLength();
    if (length == 0) {
        at.ReportObjectError(&entry, GFMessage::kNoDataFound);
        return;
    }
    const GFCFFIndex* charStrings = GetCharStrings();
    if (!charStrings) return;
    const int32_t glyphs = charStrings->GetIndexCount();
    if (bytes[0] == 0) {
        if (length <= glyphs) {
            at.ReportObjectError(&entry, GFMessage::kNotEnoughData);
            return;
        }
        glyphFontDicts.SetSize(glyphs);
        for (int32_t g = 0; g < glyphs; ++g) glyphFontDicts[g] = bytes[1 + g];
    } else if (bytes[0] == 3) {
        const int32_t ranges = length >= 3 ? static_cast<int32_t>(Be16(bytes + 1)) : 0;
        if (length < 5 || length < 5 + 3 * ranges) {
            at.ReportObjectError(&entry, GFMessage::kNotEnoughData);
            return;
        }
        glyphFontDicts.SetSize(glyphs);
        std::fill(glyphFontDicts.begin(), glyphFontDicts.end(), 0);
        for (int32_t r = 0; r < ranges; ++r) {
            const uint8_t* range = bytes + 3 + 3 * r;
            const int32_t first = static_cast<int32_t>(Be16(range));
            const int32_t next = std::min(static_cast<int32_t>(Be16(range + 3)), glyphs);
            for (int32_t g = first; g < next; ++g) glyphFontDicts[g] = range[2];
        }
    } else {
        at.ReportObjectError(&entry, GFMessage::kCorruptData);
    }
}

// Whole glyphs and fonts.

bool GFCFFCharStringProcessor::ProcessAll() {
    const GFCFFIndex* charStrings = GetCharStrings();
    if (!charStrings) return false;
    bool result = true;
    const int32_t count = charStrings->GetIndexCount();
    for (int32_t glyph = 0; glyph < count; ++glyph) {
        int32_t fd;
        if (!GetFontDictIndex(glyph, fd)) continue;
        if (!Process(charStrings, glyph, fd)) result = false;
    }
    return result;
}

bool GFCFFCharStringProcessor::ProcessAll(GFReport& report) {
    SetReport(&report);
    const bool result = ProcessAll();
    SetReport(nullptr);
    return result;
}

bool GFCFFCharStringProcessor::ProcessGlyph(int32_t glyph) {
    const GFCFFIndex* charStrings = GetCharStrings();
    int32_t fd;
    if (!charStrings || !GetFontDictIndex(glyph, fd)) return false;
    return Process(charStrings, glyph, fd);
}

bool GFCFFCharStringProcessor::ProcessGlyph(int32_t glyph, GFReport& report) {
    SetReport(&report);
    const bool result = ProcessGlyph(glyph);
    SetReport(nullptr);
    return result;
}

bool GFCFFCharStringProcessor::ProcessWithReport(const GFCFFObject* index, int32_t item, int32_t fd,
                                                 GFReport& report) {
    SetReport(&report);
    const bool result = Process(index, item, fd);
    SetReport(nullptr);
    return result;
}
