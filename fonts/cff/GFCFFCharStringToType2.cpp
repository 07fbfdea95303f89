#include "fonts/cff/GFCFFCharStringToType2.h"

#include <cmath>
#include <cstdio>

#include "base/core/GNumericHelpers.h"
#include "base/core/GString.h"
#include "base/io/GLocalizedString.h"
#include "fonts/cff/GFCFFCharStringChecker.h"
#include "fonts/cff/GFCFFCharStringOperators.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/cff/GFCFFNumbers.h"
#include "fonts/objects/GFMessages.h"

namespace {

constexpr uint16_t kCharStringsOp = 17;
constexpr uint16_t kPrivateOp = 18;
constexpr uint16_t kSubrsOp = 19;
constexpr uint16_t kDefaultWidthOp = 20;
constexpr uint16_t kNominalWidthOp = 21;
constexpr uint16_t kCharStringTypeOp = 3078;
constexpr uint16_t kFDArrayOp = 3108;
constexpr int32_t kStemsPerOperator = 10;
constexpr double kMoveTolerance = 0.000016;

void AppendOperator(GBuffer& out, int32_t code) {
    if (code >= 256) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
}

}  // namespace

void GFCFFCharStringToType2::StemSet::Add(const StemRef& stem) {
    if (members.Insert(stem.Get())) items.Append(stem);
}

void GFCFFCharStringToType2::StemSet::Clear() {
    items.SetSize(0);
    members.RemoveAll();
}

GFCFFCharStringToType2::GFCFFCharStringToType2(GFCFFFontData* font)
    : GFCFFCharStringConvertor(font),
      font(font),
      defaultWidth(0),
      defaultWidthFD(-2),
      nominalWidth(0),
      nominalWidthFD(-2),
      pendingMoveX(0),
      pendingMoveY(0),
      movePending(false) {}

GFCFFCharStringToType2::~GFCFFCharStringToType2() = default;

GBuffer GFCFFCharStringToType2::StringFromReal(double x) {
    char text[400];
    std::snprintf(text, sizeof text, "%f", x);
    GBuffer out(text);
    if (out.FindChar('.') >= 0) {
        int length = out.GetLength();
        while (length > 0 && out.GetData()[length - 1] == '0') --length;
        if (length > 0 && out.GetData()[length - 1] == '.') --length;
        out = out.Mid(0, length);
    }
    return out;
}

bool GFCFFCharStringToType2::WriteNumber(double x, GBuffer& out) {
    if (!std::isfinite(x)) return false;
    // Built here and appended at once: numbers are most of every charstring.
    char b[5];
    int n;
    if (x == std::trunc(x)) {
        if (x >= -107 && x <= 107) {
            b[0] = static_cast<char>(static_cast<int>(x) + 139);
            n = 1;
        } else if (x >= 108 && x <= 1131) {
            const int v = static_cast<int>(x) - 108;
            b[0] = static_cast<char>(247 + v / 256);
            b[1] = static_cast<char>(v % 256);
            n = 2;
        } else if (x >= -1131 && x <= -108) {
            const int v = -static_cast<int>(x) - 108;
            b[0] = static_cast<char>(251 + v / 256);
            b[1] = static_cast<char>(v % 256);
            n = 2;
        } else if (x >= -32768 && x <= 32767) {
            const int v = static_cast<int>(x);
            b[0] = static_cast<char>(28);
            b[1] = static_cast<char>((v >> 8) & 0xFF);
            b[2] = static_cast<char>(v & 0xFF);
            n = 3;
        } else {
            return false;
        }
    } else {
        if (x < -32768 || x >= 32768) return false;
        const uint32_t v = static_cast<uint32_t>(static_cast<int32_t>(x * 65536.0));
        b[0] = static_cast<char>(255);
        for (int k = 0; k < 4; ++k) b[1 + k] = static_cast<char>((v >> (24 - 8 * k)) & 0xFF);
        n = 5;
    }
    out.Append(b, n);
    return true;
}

// Converting the font.

bool GFCFFCharStringToType2::ConvertAll(GFReport* report, bool check) {
    struct Uninstall {
        GFCFFCharStringToType2& self;
        ~Uninstall() { self.InstallReport(nullptr); }
    } uninstall{*this};
    InstallReport(report);
    GArray<GBuffer> outputs;
    const int32_t result = ConvertCharStrings(outputs);
    if (result == 0) return false;
    if (result == 2) {
        auto* charStrings =
            static_cast<GFCFFIndex*>(font->GetTopDictIndex().GetAt(0)->FindByOperator(kCharStringsOp));
        if (!charStrings->SetData(outputs, report)) return false;
        GFCFFDictIndex& tops = font->GetTopDictIndex();
        for (int32_t i = 0; i < tops.GetCount(); ++i) CleanDict(*tops.GetAt(i));
        font->GetGlobalSubrIndex().SetData(GArray<GBuffer>());
    }
    if (!check) return true;
    GFCFFCharStringChecker2 checker(font);
    return report ? checker.ProcessAll(*report) : checker.ProcessAll();
}

void GFCFFCharStringToType2::CleanDict(GFCFFDict& dict) {
    while (dict.Remove(kSubrsOp)) {
    }
    while (dict.Remove(kCharStringTypeOp)) {
    }
    GFCFFObject* priv = dict.FindByOperator(kPrivateOp);
    if (!priv) return;
    // The reader's graph has no cycles; Private DICTs nest no deeper than it
    // reads them.
    if (priv->GetType() == kGFCFFDict) {
        CleanDict(*static_cast<GFCFFDict*>(priv));
    } else if (priv->GetType() == kGFCFFDictIndex) {
        auto* dicts = static_cast<GFCFFDictIndex*>(priv);
        for (int32_t i = 0; i < dicts->GetCount(); ++i) CleanDict(*dicts->GetAt(i));
    } else if (priv->GetType() == kGFCFFIndex) {
        static_cast<GFCFFIndex*>(priv)->SetData(GArray<GBuffer>());
    }
}

int32_t GFCFFCharStringToType2::ConvertCharStrings(GArray<GBuffer>& outputs) {
    const GFCFFIndex* charStrings = GetCharStrings();
    if (!charStrings) return 0;
    const GFCFFObject* fdArray = font->GetTopDictIndex().GetAt(0)->FindByOperator(kFDArrayOp);
    if (fdArray && fdArray->GetType() != kGFCFFDictIndex) {
        ReportObjectError(fdArray, GFMessage::kCorruptDictIndex);
        return 0;
    }
    bool convert = GetCharStringType(-1) != 2;
    const int32_t fds = fdArray ? static_cast<const GFCFFDictIndex*>(fdArray)->GetCount() : 0;
    for (int32_t fd = 0; fd < fds && !convert; ++fd) convert = GetCharStringType(fd) != 2;
    if (!convert) return 1;
    const int32_t count = charStrings->GetIndexCount();
    outputs.SetSize(0);
    for (int32_t glyph = 0; glyph < count; ++glyph) {
        int32_t fd;
        if (!GetFontDictIndex(glyph, fd)) return 0;
        outputs.Append(GBuffer());
        ResetGlyph();
        if (!Process(charStrings, glyph, fd)) return 0;
        if (!AssembleGlyph(fd, *charStrings, glyph, outputs[outputs.GetCount() - 1])) return 0;
    }
    return 2;
}

double GFCFFCharStringToType2::GetPrivateNumber(int32_t fd, uint16_t op) {
    double& cached = op == kDefaultWidthOp ? defaultWidth : nominalWidth;
    int32_t& cachedFD = op == kDefaultWidthOp ? defaultWidthFD : nominalWidthFD;
    if (cachedFD == fd) return cached;
    cachedFD = fd;
    cached = 0;
    const GFCFFDict* top = font->GetTopDictIndex().GetAt(0);
    if (!top) return 0;
    // The number of the entry in a Private object; false when it has none.
    auto numberIn = [&](const GFCFFObject* priv, bool& found) {
        found = false;
        if (!priv) return true;
        if (priv->GetType() != kGFCFFDict) {
            ReportObjectError(priv, GFMessage::kCorruptDict);
            return false;
        }
        const GFCFFObject* entry = static_cast<const GFCFFDict*>(priv)->FindByOperator(op);
        if (!entry) return true;
        found = true;
        double value;
        if (entry->GetType() != kGFCFFData ||
            !GFCFFGetReal(static_cast<const GFCFFData*>(entry)->GetBuffer(), value)) {
            ReportObjectError(entry, GFMessage::kCorruptData);
            return false;
        }
        cached = value;
        return true;
    };
    bool found = false;
    const GFCFFObject* fdArray = top->FindByOperator(kFDArrayOp);
    if (fd >= 0 && fdArray) {
        if (fdArray->GetType() != kGFCFFDictIndex) {
            ReportObjectError(fdArray, GFMessage::kCorruptDict);
            return 0;
        }
        const GFCFFDict* fontDict = static_cast<const GFCFFDictIndex*>(fdArray)->GetAt(fd);
        if (!fontDict) {
            ReportObjectError(fdArray, GFMessage::kOffsetOutOfBounds);
            return 0;
        }
        if (!numberIn(fontDict->FindByOperator(kPrivateOp), found)) return cached = 0;
        if (found) return cached;
    }
    if (!numberIn(top->FindByOperator(kPrivateOp), found)) return cached = 0;
    return cached;
}

void GFCFFCharStringToType2::ResetGlyph() {
    hstems.SetSize(0);
    vstems.SetSize(0);
    hintSet.Clear();
    segment = GBuffer();
    segments.SetSize(0);
    counterArgs.SetSize(0);
    counterGroups.SetSize(0);
    flexX.SetSize(0);
    flexY.SetSize(0);
    pendingMoveX = pendingMoveY = 0;
    movePending = false;
}

// Operators.

void GFCFFCharStringToType2::EmitOperator(int32_t code) {
    switch (code) {
        case GFCFFOp::kHStem:
            DeclareStems(true, 1);
            break;
        case GFCFFOp::kVStem:
            DeclareStems(false, 1);
            break;
        case GFCFFOp::kHStemHM:
            DeclareStems(true, 0);
            break;
        case GFCFFOp::kVStemHM:
            DeclareStems(false, 0);
            break;
        case GFCFFOp::kHStem3:
            DeclareStems(true, 3);
            break;
        case GFCFFOp::kVStem3:
            DeclareStems(false, 3);
            break;
        case GFCFFOp::kVMoveTo:
        case GFCFFOp::kRMoveTo:
        case GFCFFOp::kHMoveTo:
            AddPendingMove(code);
            break;
        case GFCFFOp::kDotSection:
            WritePathOperator(code);
            break;
        case GFCFFOp::kCallOtherSubr:
            OtherSubr();
            break;
        default:
            if (GFCFFIsLineOrCurveOperator(code)) WritePathOperator(code);
            break;
    }
}

void GFCFFCharStringToType2::DeclareStems(bool horizontal, int32_t pairs) {
    const GFCFFCharStringState& s = GetState();
    const int32_t n = s.GetCount();
    GArray<StemRef>& list = horizontal ? hstems : vstems;
    double sbx, sby;
    GetSideBearing(sbx, sby);
    const double base = horizontal ? sby : sbx;
    int32_t i = n % 2;
    if (pairs > 0) {
        i = n - 2 * pairs;
        if (i < 0) {
            ReportObjectError(nullptr, GFMessage::kHintParameters);
            i = n % 2;
        }
    }
    double previousEnd = 0;
    for (; i + 1 < n; i += 2) {
        double start, width = s.GetValue(i + 1);
        if (pairs == 0) {
            start = previousEnd + s.GetValue(i);
            previousEnd = start + width;
        } else {
            start = s.GetValue(i) + base;
        }
        const StemRef stem = FindOrAddStem(list, start, width);
        if (!hintSet.Contains(stem.Get())) {
            FlushSegment();
            hintSet.Add(stem);
        }
    }
}

GFCFFCharStringToType2::StemRef GFCFFCharStringToType2::FindOrAddStem(GArray<StemRef>& list, double start,
                                                                      double width) {
    if (width < 0) {
        start -= width;
        width = -width;
    }
    int32_t at = 0;
    while (at < list.GetCount()) {
        const StemInfo& stem = *list[at];
        if (stem.start > start || (stem.start == start && stem.width >= width)) break;
        ++at;
    }
    if (at < list.GetCount() && list[at]->start == start && list[at]->width == width) return list[at];
    StemRef stem(new StemInfo(start, width));
    list.InsertAt(at, stem);
    return stem;
}

void GFCFFCharStringToType2::FlushSegment() {
    if (segment.GetLength() == 0) return;
    Segment stored;
    stored.bytes = segment;
    stored.hints = hintSet;
    segments.Append(std::move(stored));
    segment = GBuffer();
}

void GFCFFCharStringToType2::AddPendingMove(int32_t code) {
    const GFCFFCharStringState& s = GetState();
    const int32_t n = s.GetCount();
    movePending = true;
    if (code == GFCFFOp::kVMoveTo) {
        pendingMoveY += s.GetValue(n - 1);
    } else if (code == GFCFFOp::kHMoveTo) {
        pendingMoveX += s.GetValue(n - 1);
    } else {
        pendingMoveX += s.GetValue(n - 2);
        pendingMoveY += s.GetValue(n - 1);
    }
}

bool GFCFFCharStringToType2::WriteSegmentNumber(double x) {
    if (WriteNumber(x, segment)) return true;
    GLocalizedString message(GFMessage::kNotType2Number);
    message.AddStringArgument(GString(StringFromReal(x)));
    ReportErrorText(nullptr, message);
    return false;
}

bool GFCFFCharStringToType2::FlushPendingMove() {
    if (!movePending) return true;
    movePending = false;
    const bool xZero = GAlmostEqual(false, pendingMoveX, 0.0, kMoveTolerance);
    const bool yZero = GAlmostEqual(false, pendingMoveY, 0.0, kMoveTolerance);
    bool ok = true;
    if (xZero) {
        if (pendingMoveY == 0) {
            segment += static_cast<char>(139);
            segment += static_cast<char>(GFCFFOp::kHMoveTo);
        } else {
            ok = WriteSegmentNumber(pendingMoveY);
            segment += static_cast<char>(GFCFFOp::kVMoveTo);
            pendingMoveY = 0;
        }
    } else if (yZero) {
        ok = WriteSegmentNumber(pendingMoveX);
        segment += static_cast<char>(GFCFFOp::kHMoveTo);
        pendingMoveX = 0;
    } else {
        ok = WriteSegmentNumber(pendingMoveX) && WriteSegmentNumber(pendingMoveY);
        segment += static_cast<char>(GFCFFOp::kRMoveTo);
        pendingMoveX = pendingMoveY = 0;
    }
    return ok;
}

void GFCFFCharStringToType2::WritePathOperator(int32_t code) {
    if (!FlushPendingMove()) return;
    const GFCFFCharStringState& s = GetState();
    const int32_t mark = segment.GetLength();
    for (int32_t i = 0; i < s.GetCount(); ++i) {
        if (!WriteSegmentNumber(s.GetValue(i))) {
            segment = segment.Mid(0, mark);
            return;
        }
    }
    AppendOperator(segment, code);
}

void GFCFFCharStringToType2::OtherSubr() {
    const GFCFFCharStringState& s = GetState();
    const int32_t n = s.GetCount();
    switch (GFCFFCharStringState::Truncate(s.GetValue(n - 1))) {
        case 0: {
            if (flexX.GetCount() == 7) {
                double x, y;
                GetCurrentPoint(x, y);
                x -= pendingMoveX;
                y -= pendingMoveY;
                pendingMoveX = pendingMoveY = 0;
                movePending = false;
                for (int32_t i = 1; i <= 6; ++i) {
                    if (!WriteSegmentNumber(flexX[i] - x) || !WriteSegmentNumber(flexY[i] - y)) return;
                    x = flexX[i];
                    y = flexY[i];
                }
                if (!WriteSegmentNumber(s.GetValue(0))) return;
                AppendOperator(segment, GFCFFOp::kFlex);
            }
            flexX.SetSize(0);
            flexY.SetSize(0);
            break;
        }
        case 1:
            flexX.SetSize(0);
            flexY.SetSize(0);
            FlushPendingMove();
            break;
        case 2: {
            double x, y;
            GetCurrentPoint(x, y);
            flexX.Append(x);
            flexY.Append(y);
            break;
        }
        case 3:
            if (!hintSet.items.IsEmpty()) {
                FlushSegment();
                hintSet.Clear();
            }
            break;
        case 12:
            CollectCounterArgs();
            break;
        case 13:
            CollectCounterArgs();
            BuildCounterGroups();
            break;
        default:
            break;
    }
}

void GFCFFCharStringToType2::CollectCounterArgs() {
    const GFCFFCharStringState& s = GetState();
    const int32_t n = s.GetCount();
    if (n <= 1) {
        ReportObjectWarning(nullptr, GFMessage::kOtherSubrArguments);
        return;
    }
    int32_t k = GFCFFCharStringState::Truncate(s.GetValue(n - 2));
    if (k < 0) {
        ReportObjectWarning(nullptr, GFMessage::kOtherSubrArguments);
        return;
    }
    if (n < static_cast<int64_t>(k) + 2) {
        ReportObjectWarning(nullptr, GFMessage::kOtherSubrArguments);
        k = n - 2;
    }
    GArray<double> args;
    for (int32_t i = n - 2 - k; i < n - 2; ++i) args.Append(s.GetValue(i));
    args.Append(counterArgs);
    counterArgs = std::move(args);
}

void GFCFFCharStringToType2::BuildCounterGroups() {
    int32_t p = 0;
    GArray<StemSet> horizontal, vertical;
    if (ReadCounterGroups(true, p, horizontal) && ReadCounterGroups(false, p, vertical)) {
        const int32_t both = std::min(horizontal.GetCount(), vertical.GetCount());
        for (int32_t i = 0; i < both; ++i) {
            for (const StemRef& stem : vertical[i].items) horizontal[i].Add(stem);
            counterGroups.Append(horizontal[i]);
        }
        for (int32_t i = both; i < horizontal.GetCount(); ++i) counterGroups.Append(horizontal[i]);
        for (int32_t i = both; i < vertical.GetCount(); ++i) counterGroups.Append(vertical[i]);
    }
    counterArgs.SetSize(0);
}

bool GFCFFCharStringToType2::ReadCounterGroups(bool horizontal, int32_t& p, GArray<StemSet>& groups) {
    if (p >= counterArgs.GetCount()) {
        ReportObjectWarning(nullptr, GFMessage::kCounterGroupMissing);
        return false;
    }
    const double value = counterArgs[p];
    if (value != std::trunc(value)) ReportObjectWarning(nullptr, GFMessage::kCounterGroupCount);
    const int32_t count = GFCFFCharStringState::Truncate(value);
    ++p;
    for (int32_t g = 0; g < count; ++g) {
        groups.Append(StemSet());
        if (!ReadCounterGroup(horizontal, p, groups[groups.GetCount() - 1])) return false;
    }
    return true;
}

bool GFCFFCharStringToType2::ReadCounterGroup(bool horizontal, int32_t& p, StemSet& group) {
    double sbx, sby;
    GetSideBearing(sbx, sby);
    double base = horizontal ? sby : sbx;
    double previousWidth = 0;
    for (;;) {
        if (counterArgs.GetCount() - p < 2) {
            ReportObjectWarning(nullptr, GFMessage::kCounterGroupMissing);
            return false;
        }
        const double start = base + previousWidth + counterArgs[p];
        const double width = counterArgs[p + 1];
        base = start;
        previousWidth = width;
        group.Add(FindOrAddStem(horizontal ? hstems : vstems, start, width));
        p += 2;
        if (width < 0) return true;
    }
}

// Assembling.

bool GFCFFCharStringToType2::WriteStems(GArray<StemRef>& list, int32_t op, int32_t& running, GBuffer& out,
                                        const GFCFFIndex& charStrings, int32_t glyph) {
    double previousEnd = 0;
    int32_t inRun = 0;
    for (int32_t i = 0; i < list.GetCount();) {
        StemInfo& stem = *list[i];
        if (stem.GetRefCount() == 1) {
            list.RemoveAt(i);
            continue;
        }
        stem.index = running++;
        for (double value : {stem.start - previousEnd, stem.width}) {
            if (!WriteNumber(value, out)) {
                GLocalizedString message(GFMessage::kNotType2Number);
                message.AddStringArgument(GString(StringFromReal(value)));
                ReportError(&charStrings, glyph, message);
                return false;
            }
        }
        previousEnd = stem.start + stem.width;
        if (++inRun == kStemsPerOperator) {
            AppendOperator(out, op);
            inRun = 0;
            previousEnd = 0;
        }
        ++i;
    }
    if (inRun > 0) AppendOperator(out, op);
    return true;
}

void GFCFFCharStringToType2::WriteMask(const StemSet& set, int32_t length, GBuffer& out) const {
    const int32_t at = out.GetLength();
    for (int32_t i = 0; i < length; ++i) out += '\0';
    char* bytes = out.GetWritableData() + at;
    for (const StemRef& stem : set.items) {
        if (stem->index >= 0 && stem->index / 8 < length)
            bytes[stem->index / 8] |= static_cast<char>(0x80 >> (stem->index % 8));
    }
}

bool GFCFFCharStringToType2::AssembleGlyph(int32_t fd, const GFCFFIndex& charStrings, int32_t glyph,
                                           GBuffer& out) {
    out = GBuffer();
    FlushSegment();
    double wx, wy;
    if (GetWidth(wx, wy)) {
        if (!GAlmostEqual(false, wy, 0.0))
            ReportItemWarning(&charStrings, glyph, GLocalizedString(GFMessage::kVerticalAdvanceIgnored));
        if (wx != GetPrivateNumber(fd, kDefaultWidthOp)) {
            const double value = wx - GetPrivateNumber(fd, kNominalWidthOp);
            if (!WriteNumber(value, out)) {
                GLocalizedString message(GFMessage::kNotType2Number);
                message.AddStringArgument(GString(StringFromReal(value)));
                ReportError(&charStrings, glyph, message);
                return false;
            }
        }
    }
    bool masks = segments.GetCount() >= 2 || !counterGroups.IsEmpty();
    int32_t running = 0;
    if (!WriteStems(hstems, masks ? GFCFFOp::kHStemHM : GFCFFOp::kHStem, running, out, charStrings, glyph) ||
        !WriteStems(vstems, masks ? GFCFFOp::kVStemHM : GFCFFOp::kVStem, running, out, charStrings, glyph))
        return false;
    // Masks of no stem would follow the width alone, which no interpreter
    // reads as a width: without stems the segments are written bare.
    if (running == 0) masks = false;
    const int32_t length = (hstems.GetCount() + vstems.GetCount() + 7) / 8;
    if (masks) {
        for (const StemSet& group : counterGroups) {
            AppendOperator(out, GFCFFOp::kCntrMask);
            WriteMask(group, length, out);
        }
        for (const Segment& s : segments) {
            AppendOperator(out, GFCFFOp::kHintMask);
            WriteMask(s.hints, length, out);
            out += s.bytes;
        }
    } else {
        for (const Segment& s : segments) out += s.bytes;
    }
    AppendOperator(out, GFCFFOp::kEndChar);
    return true;
}
