#include "fonts/cff/GFCFFDict.h"

#include <algorithm>

#include "base/core/GBuffer.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/cff/GFCFFNumbers.h"
#include "fonts/encodings/GFReportCFF.h"
#include "fonts/objects/GFMessages.h"

GFCFFDict::GFCFFDict() : GFCFFObject(kGFCFFDict) {}

GFCFFDict::~GFCFFDict() = default;

uint16_t GFCFFDict::GetOperator(int32_t i) const {
    return i >= 0 && i < GetEntryCount() ? operators[i] : 0xFFFF;
}

GFCFFObject* GFCFFDict::GetObject(int32_t i) const {
    return i >= 0 && i < GetEntryCount() ? objects[i].Get() : nullptr;
}

int32_t GFCFFDict::GetValueKind(int32_t i) const { return i >= 0 && i < GetEntryCount() ? kinds[i] : 0; }

void GFCFFDict::SetObject(int32_t i, GFCFFObjectRef object) {
    if (i >= 0 && i < GetEntryCount()) objects[i] = std::move(object);
}

void GFCFFDict::SetValueKind(int32_t i, int32_t kind) {
    if (i >= 0 && i < GetEntryCount()) kinds[i] = kind;
}

void GFCFFDict::Append(uint16_t op, GFCFFObjectRef object, int32_t kind) {
    operators.Append(op);
    objects.Append(std::move(object));
    kinds.Append(kind);
}

void GFCFFDict::Set(uint16_t op, GFCFFObjectRef object, int32_t kind) {
    const int32_t i = IndexOf(op);
    if (i < 0) {
        Append(op, std::move(object), kind);
        return;
    }
    objects[i] = std::move(object);
    kinds[i] = kind;
}

int32_t GFCFFDict::IndexOf(uint16_t op) const {
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        if (operators[i] == op) return i;
    }
    return -1;
}

GFCFFObject* GFCFFDict::FindByOperator(uint16_t op) const { return GetObject(IndexOf(op)); }

bool GFCFFDict::Remove(uint16_t op) {
    const int32_t i = IndexOf(op);
    if (i < 0) return false;
    RemoveAt(i);
    return true;
}

void GFCFFDict::RemoveAt(int32_t i) {
    if (i < 0 || i >= GetEntryCount()) return;
    operators.RemoveAt(i);
    objects.RemoveAt(i);
    kinds.RemoveAt(i);
}

void GFCFFDict::MoveEntry(int32_t i, int32_t j) {
    const int32_t n = GetEntryCount();
    if (i == j || i < 0 || i >= n || j < 0 || j >= n) return;
    const uint16_t op = operators[i];
    GFCFFObjectRef object = objects[i];
    const int32_t kind = kinds[i];
    RemoveAt(i);
    operators.InsertAt(j, op);
    objects.InsertAt(j, object);
    kinds.InsertAt(j, kind);
}

void GFCFFDict::Clear() {
    operators.SetSize(0);
    objects.SetSize(0);
    kinds.SetSize(0);
}

int64_t GFCFFDict::GetSize(uint8_t width) const {
    int64_t size = 0;
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        size += operators[i] < 256 ? 1 : 2;
        if (!objects[i]) continue;
        switch (kinds[i]) {
            case kGFCFFOperands:
                size += objects[i]->GetSize(width);
                break;
            case kGFCFFOffset:
            case kGFCFFDictOffset:
                size += width;
                break;
            case kGFCFFSizeAndOffset:
            case kGFCFFDictSizeAndOffset:
                size += 2 * width;
                break;
            default:
                break;
        }
    }
    return size;
}

void GFCFFDict::Write(uint8_t width, GBuffer& out, GArray<GFCFFOffsetFixup>& fixups) const {
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        const GFCFFObject* object = objects[i].Get();
        if (object) {
            const int32_t kind = kinds[i];
            const bool relative = kind == kGFCFFDictOffset || kind == kGFCFFDictSizeAndOffset;
            const bool withLength = kind == kGFCFFSizeAndOffset || kind == kGFCFFDictSizeAndOffset;
            if (kind == kGFCFFOperands) {
                object->Write(width, out, fixups);
            } else if (kind >= kGFCFFOffset && kind <= kGFCFFDictSizeAndOffset) {
                fixups.Append({out.GetLength(), static_cast<uint8_t>(withLength ? 1 : 0), width, object,
                               relative ? this : nullptr});
                const int32_t placeholder = withLength ? 2 * width : width;
                out.SetLength(out.GetLength() + placeholder);
                char* zero = out.GetWritableData() + out.GetLength() - placeholder;
                for (int32_t k = 0; k < placeholder; ++k) zero[k] = 0;
            }
        }
        const uint16_t op = operators[i];
        if (op > 255) out += static_cast<char>(op >> 8);
        out += static_cast<char>(op);
    }
}

int32_t GFCFFDict::Read(const uint8_t* p, int32_t length, bool copy, GFReportCFF& report) {
    Clear();
    if (length < 1) return length;
    int32_t entryStart = 0;
    int32_t pos = 0;
    while (pos < length) {
        const uint8_t b = p[pos];
        int32_t operandLength = 0;
        int32_t op = -1;
        if (b <= 21 && b != 12) {
            op = b;
        } else if (b == 12) {
            if (pos + 1 >= length) break;
            op = 0x0C00 + p[pos + 1];
            operandLength = -2;
        } else if ((b >= 22 && b <= 27) || b == 31) {
            GFCFFReportWarningArg(report, this, GFMessage::kInvalidDictOperator, b);
            op = b;
        } else if (b == 28) {
            operandLength = 3;
        } else if (b == 29) {
            operandLength = 5;
        } else if (b == 30) {
            int32_t q = pos + 1;
            while (q < length && (p[q] >> 4) != 0xF && (p[q] & 0x0F) != 0x0F) ++q;
            operandLength = q < length ? q - pos + 1 : length - pos;
        } else if (b >= 32 && b <= 246) {
            operandLength = 1;
        } else if (b >= 247 && b <= 254) {
            operandLength = 2;
        } else {
            GFCFFReportErrorArg(report, this, GFMessage::kInvalidOpcode, entryStart);
            return -1;
        }
        if (op < 0) {
            if (pos + operandLength > length) break;
            pos += operandLength;
            continue;
        }
        GFCFFObjectRef operands;
        if (pos > entryStart) {
            auto data = GRef<GFCFFData>(new GFCFFData());
            data->Read(p + entryStart, pos - entryStart, copy, report);
            operands = std::move(data);
        }
        Append(static_cast<uint16_t>(op), std::move(operands), kGFCFFOperands);
        pos += operandLength == -2 ? 2 : 1;
        entryStart = pos;
    }
    if (entryStart < length) report.ReportObjectWarning(this, GFMessage::kMissingOperator);
    return length;
}

GFCFFDictIndex::GFCFFDictIndex() : GFCFFObject(kGFCFFDictIndex) {}

GFCFFDictIndex::~GFCFFDictIndex() = default;

GFCFFDict* GFCFFDictIndex::GetAt(int32_t i) const {
    return i >= 0 && i < GetCount() ? dicts[i].Get() : nullptr;
}

GFCFFDict* GFCFFDictIndex::GetLast() const { return GetAt(GetCount() - 1); }

void GFCFFDictIndex::Append(GRef<GFCFFDict> dict) { dicts.Append(std::move(dict)); }

void GFCFFDictIndex::RemoveAll() { dicts.SetSize(0); }

int32_t GFCFFDictIndex::ReadItems(const uint8_t* p, int32_t length, bool copy, GFReportCFF& report,
                                  int32_t which) {
    RemoveAll();
    if (length < 2) {
        report.ReportObjectError(this, GFMessage::kCorruptIndex);
        return -1;
    }
    const int32_t count = static_cast<int32_t>(GFCFFReadOffset(p, 2));
    if (count <= which) {
        GLocalizedString message(GFMessage::kIndexOutOfBounds);
        message.AddIntArgument(which);
        report.ReportErrorText(this, message);
        return -1;
    }
    if (count == 0) return 2;
    if (length == 2) return -1;
    const uint8_t offSize = p[2];
    if (offSize < 1 || offSize > 4) {
        GFCFFReportErrorArg(report, this, GFMessage::kInvalidOffSize, offSize);
        return -1;
    }
    const int64_t base = 2 + int64_t{count + 1} * offSize;
    if (base + 1 > length) {
        report.ReportObjectError(this, GFMessage::kCorruptIndex);
        return -1;
    }
    auto offset = [&](int32_t k) { return GFCFFReadOffset(p + 3 + int64_t{k} * offSize, offSize); };
    const uint32_t last = offset(count);
    for (int32_t j = which < 0 ? 0 : which; j < (which < 0 ? count : which + 1); ++j) {
        const uint32_t o = offset(j);
        const uint32_t t = offset(j + 1);
        const uint32_t far = std::max(o, t);
        if (far > last || base + far > length) {
            GFCFFReportErrorArg(report, this, GFMessage::kItemOutsideIndex, j);
            return -1;
        }
        // An item that ends where it starts is a DICT without operators.
        auto dict = GRef<GFCFFDict>(new GFCFFDict());
        Append(dict);
        if (o < t && dict->Read(p + base + o, static_cast<int32_t>(t - o), copy, report) < 0) {
            report.ReportObjectError(dict.Get(), GFMessage::kCorruptDict);
            return -1;
        }
    }
    const int64_t end = base + last;
    return static_cast<int32_t>(end < length ? end : length);
}

int32_t GFCFFDictIndex::Read(const uint8_t* p, int32_t length, bool copy, GFReportCFF& report) {
    return ReadItems(p, length, copy, report, -1);
}

int64_t GFCFFDictIndex::GetSizeAndOffSize(uint8_t width, uint8_t& offSize) const {
    const int64_t n = GetCount();
    if (n == 0) {
        offSize = 0;
        return 2;
    }
    int64_t s = 3;
    for (const GRef<GFCFFDict>& dict : dicts) s += dict->GetSize(width);
    if (n + s + 1 < 256) {
        offSize = 1;
        return n + s + 1;
    }
    if (s + 2 * (n + 1) < 65536) {
        offSize = 2;
        return s + 2 * (n + 1);
    }
    offSize = 4;
    return s + 4 * (n + 1);
}

int64_t GFCFFDictIndex::GetSize(uint8_t width) const {
    uint8_t offSize;
    return GetSizeAndOffSize(width, offSize);
}

void GFCFFDictIndex::Write(uint8_t width, GBuffer& out, GArray<GFCFFOffsetFixup>& fixups) const {
    uint8_t offSize;
    GetSizeAndOffSize(width, offSize);
    const int32_t n = GetCount();
    if (n == 0 || n > GFCFFIndex::kMaxItems) {
        out.Append("\0\0", 2);
        return;
    }
    GFCFFAppendBigEndian(out, static_cast<uint64_t>(n), 2);
    out += static_cast<char>(offSize);
    uint64_t offset = 1;
    GFCFFAppendBigEndian(out, offset, offSize);
    for (const GRef<GFCFFDict>& dict : dicts) {
        offset += static_cast<uint64_t>(dict->GetSize(width));
        GFCFFAppendBigEndian(out, offset, offSize);
    }
    for (const GRef<GFCFFDict>& dict : dicts) dict->Write(width, out, fixups);
}
