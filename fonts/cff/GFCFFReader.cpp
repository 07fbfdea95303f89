#include "fonts/cff/GFCFFReader.h"

#include "base/core/GBuffer.h"
#include "base/io/GLocalizedString.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/cff/GFCFFNumbers.h"
#include "fonts/objects/GFMessages.h"

namespace {

constexpr uint16_t kCharset = 15;
constexpr uint16_t kEncoding = 16;
constexpr uint16_t kCharStrings = 17;
constexpr uint16_t kPrivate = 18;
constexpr uint16_t kSubrs = 19;
constexpr uint16_t kFDArray = 3108;
constexpr uint16_t kFDSelect = 3109;

const GBuffer* RawOperands(const GFCFFObject* object) {
    return object && object->GetType() == kGFCFFData ? &static_cast<const GFCFFData*>(object)->GetBuffer()
                                                     : nullptr;
}

// The value kind an entry takes once read, and the kind of object it
// points to (0: none).
int32_t TargetKind(uint16_t op, const GFCFFObject* object, int32_t& objectKind) {
    objectKind = 0;
    int32_t value = 0;
    const GBuffer* operands = RawOperands(object);
    switch (op) {
        case kCharset:
            if (operands && GFCFFGetInteger(*operands, value) && value < 3) return kGFCFFOperands;
            objectKind = kGFCFFData;
            return kGFCFFOffset;
        case kEncoding:
            if (operands && GFCFFGetInteger(*operands, value) && value <= 1) return kGFCFFOperands;
            objectKind = kGFCFFData;
            return kGFCFFOffset;
        case kCharStrings:
            objectKind = kGFCFFIndex;
            return kGFCFFOffset;
        case kPrivate:
            objectKind = kGFCFFDict;
            return kGFCFFSizeAndOffset;
        case kSubrs:
            objectKind = kGFCFFIndex;
            return kGFCFFDictOffset;
        case kFDArray:
            objectKind = kGFCFFDictIndex;
            return kGFCFFOffset;
        case kFDSelect:
            objectKind = kGFCFFData;
            return kGFCFFOffset;
        default:
            return kGFCFFOperands;
    }
}

}  // namespace

GFCFFReader::GFCFFReader(const uint8_t* s, const uint8_t* e, bool c, int32_t index)
    : start(s), end(e), position(s), copy(c), fontIndex(index), font(nullptr), headerOffSize(0), budget(0) {}

GFCFFReader::~GFCFFReader() = default;

std::unique_ptr<GFCFFFontData> GFCFFReader::ReadFont(GFReport* target) {
    report.SetReport(target);
    if (!start || start >= end) {
        report.ReportObjectError(nullptr, GFMessage::kNoCFFData);
        report.SetReport(nullptr);
        return nullptr;
    }
    GFCFFFontData* savedFont = font;
    const uint8_t* savedPosition = position;
    const uint8_t savedOffSize = headerOffSize;
    auto made = std::make_unique<GFCFFFontData>();
    font = made.get();
    report.SetFontData(font);
    position = start;
    budget = 2 * (end - start) + kReadAllowance;
    visited.RemoveAll();
    resolving.SetSize(0);
    bool ok =
        ReadHeader() && ReadNameIndex() && ReadTopDictIndex() && ReadStringIndex() && ReadGlobalSubrIndex();
    GFCFFDictIndex& tops = font->GetTopDictIndex();
    for (int32_t i = 0; ok && i < tops.GetCount(); ++i) ok = ResolveDict(*tops.GetAt(i), i, 0);
    visited.RemoveAll();
    font = savedFont;
    position = savedPosition;
    headerOffSize = savedOffSize;
    report.SetFontData(nullptr);
    report.SetReport(nullptr);
    if (!ok) made.reset();
    return made;
}

bool GFCFFReader::ReadHeader() {
    if (GetRemaining() < 5) {
        report.ReportObjectError(nullptr, GFMessage::kNoHeader);
        return false;
    }
    const uint8_t major = position[0];
    const uint8_t minor = position[1];
    if (major > 1 || minor != 0) {
        GLocalizedString message(GFMessage::kUnsupportedVersion);
        message.AddIntArgument(major);
        message.AddIntArgument(minor);
        report.ReportErrorText(nullptr, message);
        return false;
    }
    font->SetVersion(major, 0);
    const uint8_t hdrSize = position[2];
    headerOffSize = position[3];
    position = start + hdrSize;
    if (position >= end) {
        report.ReportObjectError(nullptr, GFMessage::kNoDataAfterHeader);
        return false;
    }
    return true;
}

bool GFCFFReader::ReadNameIndex() {
    GFCFFIndex& names = font->GetNameIndex();
    const int32_t size = names.Read(position, static_cast<int32_t>(GetRemaining()), copy, report);
    if (size < 0) return false;
    if (fontIndex >= 0) {
        const int32_t n = names.GetIndexCount();
        if (fontIndex >= n) {
            if (n != 1) {
                GFCFFReportErrorArg(report, &names, GFMessage::kMissingName, fontIndex);
                return false;
            }
            fontIndex = 0;
        }
        GArray<int32_t> one;
        one.Append(fontIndex);
        names.Subset(one);
    }
    position += size;
    return true;
}

bool GFCFFReader::ReadTopDictIndex() {
    GFCFFDictIndex& tops = font->GetTopDictIndex();
    if (position < start || position >= end) {
        report.ReportObjectError(&tops, GFMessage::kOffsetOutOfBounds);
        return false;
    }
    const int32_t size =
        tops.ReadItems(position, static_cast<int32_t>(GetRemaining()), copy, report, fontIndex);
    if (size < 0) return false;
    RegisterDictIndexItems(position - start, tops);
    position += size;
    return true;
}

bool GFCFFReader::ReadStringIndex() {
    const int32_t size =
        font->GetStringIndex().Read(position, static_cast<int32_t>(GetRemaining()), copy, report);
    if (size < 0) return false;
    position += size;
    return true;
}

bool GFCFFReader::ReadGlobalSubrIndex() {
    const int32_t size =
        font->GetGlobalSubrIndex().Read(position, static_cast<int32_t>(GetRemaining()), copy, report);
    if (size < 0) return false;
    position += size;
    return true;
}

void GFCFFReader::RegisterObject(int64_t at, int64_t length, const GFCFFObjectRef& object) {
    registry[object->GetType()].Set({at, length}, object);
    positions.Set(object.Get(), {at, length});
}

void GFCFFReader::RegisterDictIndexItems(int64_t at, const GFCFFDictIndex& index) {
    // The DICTs' own places, from the INDEX's offsets; the DICT INDEX was
    // read, so they lie inside the data.
    const uint8_t* p = start + at;
    const int32_t count = static_cast<int32_t>(GFCFFReadOffset(p, 2));
    if (count == 0 || index.GetCount() == 0) return;
    const uint8_t offSize = p[2];
    const int64_t base = 2 + int64_t{count + 1} * offSize;
    auto offset = [&](int32_t k) { return GFCFFReadOffset(p + 3 + int64_t{k} * offSize, offSize); };
    const bool one =
        index.GetCount() == 1 && count > 1 && fontIndex >= 0 && &index == &font->GetTopDictIndex();
    for (int32_t i = 0; i < index.GetCount(); ++i) {
        const int32_t item = one ? fontIndex : i;
        if (item >= count) break;
        const uint32_t o = offset(item);
        const uint32_t t = offset(item + 1);
        const GRef<GFCFFDict>& dict = index.GetRefAt(i);
        positions.Set(dict.Get(), {at + base + o, static_cast<int64_t>(t) - o});
        registry[kGFCFFDict].Set({at + base + o, static_cast<int64_t>(t) - o}, GFCFFObjectRef(dict.Get()));
    }
}

int64_t GFCFFReader::GetPosition(const GFCFFObject* object) const {
    const Place* place = positions.Find(object);
    return place ? place->position : -1;
}

bool GFCFFReader::ResolveDict(GFCFFDict& dict, int32_t fontNumber, int32_t depth) {
    resolving.Append(&dict);
    bool ok = true;
    const int32_t count = dict.GetEntryCount();
    for (int32_t i = 0; ok && i < count; ++i) ok = ResolveEntry(dict, i, fontNumber, depth);
    resolving.RemoveLast();
    return ok;
}

bool GFCFFReader::ResolveEntry(GFCFFDict& dict, int32_t i, int32_t fontNumber, int32_t depth) {
    const uint16_t op = dict.GetOperator(i);
    const GFCFFObject* operandObject = dict.GetObject(i);
    int32_t objectKind = 0;
    const int32_t target = TargetKind(op, operandObject, objectKind);
    if (dict.GetValueKind(i) == target) return true;
    const GBuffer* operands = RawOperands(operandObject);
    const bool sized = target == kGFCFFSizeAndOffset || target == kGFCFFDictSizeAndOffset;
    int32_t size = -1;
    int32_t offsetOperand = 0;
    bool decoded = operands && (sized ? GFCFFGetIntegerPair(*operands, size, offsetOperand)
                                      : GFCFFGetInteger(*operands, offsetOperand));
    int64_t offset = offsetOperand;
    if (decoded && (target == kGFCFFDictOffset || target == kGFCFFDictSizeAndOffset)) {
        const int64_t base = GetPosition(&dict);
        decoded = base >= 0;
        offset += base;
    }
    if (!decoded) {
        report.ReportObjectError(operandObject, GFMessage::kOffsetOutOfBounds);
        return false;
    }
    const int64_t length = size >= 0 ? size : (offset >= 0 ? MeasureObject(op, offset, fontNumber) : -1);
    if (length < 0 || offset < 0 || offset + length > end - start) {
        report.ReportObjectError(operandObject, GFMessage::kOffsetOutOfBounds);
        return false;
    }
    GFCFFObjectRef object = depth < kMaxDepth ? ReadObjectAt(offset, length, objectKind) : nullptr;
    if (!object || resolving.Contains(object.Get())) {
        report.ReportObjectError(operandObject, GFMessage::kCorruptData);
        return false;
    }
    dict.SetObject(i, object);
    dict.SetValueKind(i, target);
    return ResolveChildren(*object, fontNumber, depth + 1);
}

bool GFCFFReader::ResolveChildren(GFCFFObject& object, int32_t fontNumber, int32_t depth) {
    if (!visited.Insert(&object)) return true;
    if (object.GetType() == kGFCFFDictIndex) {
        auto& index = static_cast<GFCFFDictIndex&>(object);
        resolving.Append(&index);
        bool ok = true;
        for (int32_t i = 0; ok && i < index.GetCount(); ++i) {
            visited.Insert(index.GetAt(i));
            ok = ResolveDict(*index.GetAt(i), fontNumber, depth);
        }
        resolving.RemoveLast();
        return ok;
    }
    if (object.GetType() == kGFCFFDict)
        return ResolveDict(static_cast<GFCFFDict&>(object), fontNumber, depth);
    return true;
}

GFCFFObjectRef GFCFFReader::ReadObjectAt(int64_t offset, int64_t length, int32_t kind) {
    if (kind < kGFCFFData || kind > kGFCFFDictIndex || offset < 0 || length < 0 ||
        offset + length > end - start)
        return nullptr;
    if (const GFCFFObjectRef* known = registry[kind].Find({offset, length})) return *known;
    GFCFFObjectRef object;
    switch (kind) {
        case kGFCFFData:
            object = GFCFFObjectRef(new GFCFFData());
            break;
        case kGFCFFIndex:
            object = GFCFFObjectRef(new GFCFFIndex());
            break;
        case kGFCFFDict:
            object = GFCFFObjectRef(new GFCFFDict());
            break;
        default:
            object = GFCFFObjectRef(new GFCFFDictIndex());
            break;
    }
    const int32_t read = object->Read(start + offset, static_cast<int32_t>(length), copy, report);
    if (read < 0) return nullptr;
    budget -= read;
    if (budget < 0) return nullptr;
    RegisterObject(offset, length, object);
    if (kind == kGFCFFDictIndex) RegisterDictIndexItems(offset, static_cast<const GFCFFDictIndex&>(*object));
    return object;
}

int32_t GFCFFReader::GetGlyphCount(int32_t fontNumber) {
    GFCFFDict* top = font ? font->GetTopDictIndex().GetAt(fontNumber) : nullptr;
    if (!top) return -1;
    const int32_t at = top->IndexOf(kCharStrings);
    if (at < 0 || !top->GetObject(at)) return -1;
    if (top->GetValueKind(at) != kGFCFFOffset && !ResolveEntry(*top, at, fontNumber, 0)) return -1;
    const GFCFFObject* strings = top->GetObject(at);
    return strings && strings->GetType() == kGFCFFIndex
               ? static_cast<const GFCFFIndex*>(strings)->GetIndexCount()
               : -1;
}

int64_t GFCFFReader::MeasureObject(uint16_t op, int64_t offset, int32_t fontNumber) {
    const int64_t size = end - start;
    if (offset < 0 || offset >= size) return -1;
    const uint8_t* p = start + offset;
    const int64_t left = size - offset;
    int64_t length = -1;
    if (op == kCharset) {
        const int32_t n = GetGlyphCount(fontNumber);
        if (n <= 0) return -1;
        const uint8_t format = p[0];
        if (format == 0) {
            length = 2 * int64_t{n} - 1;
        } else if (format == 1 || format == 2) {
            const int64_t rangeSize = format == 1 ? 3 : 4;
            int64_t covered = 0;
            length = 1;
            while (covered < n - 1) {
                if (length + rangeSize > left) return -1;
                const uint8_t* range = p + length;
                covered += 1 + (format == 1 ? range[2] : GFCFFReadOffset(range + 2, 2));
                length += rangeSize;
            }
        }
    } else if (op == kEncoding) {
        if (left < 2) return -1;
        const uint8_t format = p[0];
        if ((format & 0x7F) == 0) {
            length = 2 + p[1];
        } else if ((format & 0x7F) == 1) {
            length = 2 + 2 * int64_t{p[1]};
        } else {
            return -1;
        }
        if ((format & 0x7F) != format) {
            if (length >= left) return -1;
            length += 1 + 3 * int64_t{p[length]};
        }
    } else if (op == kCharStrings || op == kSubrs || op == kFDArray) {
        length = left;
    } else if (op == kFDSelect) {
        if (p[0] == 3) {
            if (left < 3) return -1;
            length = 5 + 3 * int64_t{GFCFFReadOffset(p + 1, 2)};
        } else if (p[0] == 0) {
            const int32_t n = GetGlyphCount(fontNumber);
            if (n < 0) return -1;
            length = int64_t{n} + 1;
        }
    }
    return length >= 0 && length <= left ? length : -1;
}
