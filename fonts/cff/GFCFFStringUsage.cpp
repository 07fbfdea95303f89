#include "fonts/cff/GFCFFStringUsage.h"

#include "base/core/GString.h"
#include "base/io/GLocalizedString.h"
#include "fonts/cff/GFCFFCharStringTracker.h"
#include "fonts/cff/GFCFFCharset.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/cff/GFCFFNumbers.h"
#include "fonts/cff/GFCFFStandardData.h"
#include "fonts/objects/GFMessages.h"

namespace {

constexpr uint16_t kCharStringsOp = 17;
constexpr uint16_t kROSOp = 3102;

bool IsStringOperator(uint16_t op) {
    switch (op) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 3072:
        case 3093:
        case 3094:
        case 3110:
            return true;
        default:
            return false;
    }
}

}  // namespace

GFCFFStringUsage::GFCFFStringUsage(const GFCFFFontData& font, const GFCFFCharStringTracker& tracker,
                                   GFCFFCharset* charset, GFReport* report)
    : font(font), tracker(tracker), charset(nullptr), report(report, &font) {
    const GFCFFDict* top = font.GetTopDictIndex().GetAt(0);
    if (top && top->IndexOf(kROSOp) < 0) this->charset = charset;
    CollectTopDict();
    CollectCharset();
}

GFCFFStringUsage::~GFCFFStringUsage() = default;

bool GFCFFStringUsage::IsStringUsed(int32_t i) const { return i >= 0 && i < used.GetCount() && used[i]; }

void GFCFFStringUsage::CollectTopDict() {
    if (const GFCFFDict* top = font.GetTopDictIndex().GetAt(0)) CollectDict(*top);
}

void GFCFFStringUsage::CollectDictIndex(const GFCFFDictIndex& dicts) {
    for (int32_t i = 0; i < dicts.GetCount(); ++i) CollectDict(*dicts.GetAt(i));
}

void GFCFFStringUsage::CollectObject(const GFCFFObject* object) {
    if (!object) return;
    if (object->GetType() == kGFCFFDict) CollectDict(*static_cast<const GFCFFDict*>(object));
    if (object->GetType() == kGFCFFDictIndex) CollectDictIndex(*static_cast<const GFCFFDictIndex*>(object));
}

void GFCFFStringUsage::CollectDict(const GFCFFDict& dict) {
    // The reader's graph has no cycles and nests only a few levels: Private
    // below a top DICT, FDArray DICTs and their Private.
    for (int32_t i = 0; i < dict.GetEntryCount(); ++i) {
        const uint16_t op = dict.GetOperator(i);
        const GFCFFObject* object = dict.GetObject(i);
        if (op == kROSOp || IsStringOperator(op)) {
            if (!object) {
                report.ReportEntryWarning(&dict, op, GLocalizedString(GFMessage::kKeyWithoutData));
                continue;
            }
            CollectOperands(object, op == kROSOp ? 2 : 1, op == kROSOp ? 3 : 1);
        } else {
            CollectObject(object);
        }
    }
}

void GFCFFStringUsage::CollectOperands(const GFCFFObject* object, int32_t sids, int32_t expected) {
    if (!object || object->GetType() != kGFCFFData) {
        report.ReportObjectWarning(object, GFMessage::kNoSIDs);
        return;
    }
    GArray<int32_t> numbers;
    const int32_t left = GFCFFGetIntegerArray(static_cast<const GFCFFData*>(object)->GetBuffer(), numbers);
    int32_t marked = sids;
    if (numbers.GetCount() < sids) {
        report.ReportObjectWarning(object, GFMessage::kWrongOperandCount);
        marked = numbers.GetCount();
    } else if (numbers.GetCount() == expected && left > 0) {
        report.ReportObjectWarning(object, GFMessage::kDataAfterNumbers);
    } else if (numbers.GetCount() != expected) {
        report.ReportObjectWarning(object, GFMessage::kWrongOperandCount);
    }
    for (int32_t i = 0; i < marked; ++i) MarkSID(numbers[i]);
}

void GFCFFStringUsage::MarkSID(int32_t sid) {
    if (sid < GFCFFStandardData::kStandardStringCount) return;
    const int64_t i = static_cast<int64_t>(sid) - GFCFFStandardData::kStandardStringCount;
    if (i >= font.GetStringIndex().GetIndexCount()) {
        report.ReportObjectWarning(&font.GetStringIndex(), GFMessage::kIndexOutOfBounds);
        return;
    }
    if (i >= used.GetCount()) {
        const int32_t old = used.GetCount();
        used.SetSize(static_cast<int32_t>(i) + 1);
        for (int32_t k = old; k < used.GetCount(); ++k) used[k] = 0;
    }
    used[static_cast<int32_t>(i)] = 1;
}

const GFCFFObject* GFCFFStringUsage::GetCharStrings() const {
    const GFCFFDict* top = font.GetTopDictIndex().GetAt(0);
    return top ? top->FindByOperator(kCharStringsOp) : nullptr;
}

void GFCFFStringUsage::CollectCharset() {
    if (!charset) return;
    const GFCFFObject* strings = GetCharStrings();
    if (!strings || strings->GetType() != kGFCFFIndex) return;
    const int32_t count = static_cast<const GFCFFIndex*>(strings)->GetIndexCount();
    for (int32_t g = 0; g < count; ++g) {
        if (!tracker.IsUsed(strings, g)) continue;
        const int32_t sid = charset->GetSID(g);
        if (sid >= 0) MarkSID(sid);
    }
}
