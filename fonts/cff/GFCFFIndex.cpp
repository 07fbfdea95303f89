#include "fonts/cff/GFCFFIndex.h"

#include "base/core/GArray.h"
#include "fonts/cff/GFCFFNumbers.h"
#include "fonts/encodings/GFReportCFF.h"
#include "fonts/objects/GFMessages.h"

GFCFFData::GFCFFData() : GFCFFObject(kGFCFFData), bytes(std::make_unique<GBuffer>()) {}

GFCFFData::GFCFFData(std::unique_ptr<GBuffer> b)
    : GFCFFObject(kGFCFFData), bytes(b ? std::move(b) : std::make_unique<GBuffer>()) {}

GFCFFData::GFCFFData(const GFCFFData& other)
    : GFCFFObject(other.GetType()), bytes(std::make_unique<GBuffer>(*other.bytes)) {}

GFCFFData::GFCFFData(int32_t kind) : GFCFFObject(kind), bytes(std::make_unique<GBuffer>()) {}

GFCFFData::~GFCFFData() = default;

void GFCFFData::SetBuffer(std::unique_ptr<GBuffer> b) {
    bytes = b ? std::move(b) : std::make_unique<GBuffer>();
}

int64_t GFCFFData::GetSize(uint8_t) const { return bytes->GetLength(); }

void GFCFFData::Write(uint8_t, GBuffer& out, GArray<GFCFFOffsetFixup>&) const { out += *bytes; }

int32_t GFCFFData::Read(const uint8_t* p, int32_t length, bool copy, GFReportCFF&) {
    if (length < 0) return -1;
    if (copy) {
        bytes->Assign(p, length);
    } else {
        bytes->Attach(p, length, length);
    }
    return length;
}

namespace {

// The INDEX of items (or of the selected items), 0 0 for none; false when
// it cannot be counted or addressed.
template <class Length, class Item>
bool BuildIndex(int32_t count, Length length, Item item, GBuffer& out) {
    out.SetLength(0);
    if (count > GFCFFIndex::kMaxItems) return false;
    if (count <= 0) {
        out.Append("\0\0", 2);
        return true;
    }
    int64_t total = 1;
    for (int32_t i = 0; i < count; ++i) total += length(i);
    uint8_t offSize = total < 256 ? 1 : total < 65536 ? 2 : total < 16777216 ? 3 : 4;
    const int64_t size = 3 + int64_t{count + 1} * offSize + total - 1;
    if (total > UINT32_MAX || size > GBuffer::kMaxLength) return false;
    out.Reserve(static_cast<int32_t>(size));
    GFCFFAppendBigEndian(out, static_cast<uint64_t>(count), 2);
    out += static_cast<char>(offSize);
    uint64_t offset = 1;
    GFCFFAppendBigEndian(out, offset, offSize);
    for (int32_t i = 0; i < count; ++i) {
        offset += static_cast<uint64_t>(length(i));
        GFCFFAppendBigEndian(out, offset, offSize);
    }
    for (int32_t i = 0; i < count; ++i) item(i, out);
    return true;
}

uint8_t OffSizeOf(int64_t total) { return total < 256 ? 1 : total < 65536 ? 2 : total < 16777216 ? 3 : 4; }

}  // namespace

GFCFFIndex::GFCFFIndex() : GFCFFData(kGFCFFIndex) { bytes->Append("\0\0", 2); }

GFCFFIndex::GFCFFIndex(const GArray<GBuffer>& items) : GFCFFIndex() { SetData(items); }

GFCFFIndex::~GFCFFIndex() = default;

bool GFCFFIndex::SetData(const GArray<GBuffer>& items, GFReport* report) {
    GBuffer built;
    if (!BuildIndex(
            items.GetCount(), [&](int32_t i) { return int64_t{items[i].GetLength()}; },
            [&](int32_t i, GBuffer& out) { out += items[i]; }, built)) {
        if (report) report->AddErrorCode(GFMessage::kTooLarge);
        return false;
    }
    *bytes = std::move(built);
    return true;
}

int32_t GFCFFIndex::GetIndexCount() const {
    if (bytes->GetLength() < 2) return 0;
    return static_cast<int32_t>(GFCFFReadOffset(reinterpret_cast<const uint8_t*>(bytes->GetData()), 2));
}

int32_t GFCFFIndex::GetOffSize() const {
    if (bytes->GetLength() < 3 || GetIndexCount() == 0) return 0;
    return static_cast<uint8_t>(bytes->GetData()[2]);
}

int32_t GFCFFIndex::GetOffsetBase() const {
    const int32_t count = GetIndexCount();
    if (count == 0) return 1;
    return (count + 1) * GetOffSize() + 2;
}

uint32_t GFCFFIndex::Offset(int32_t k) const {
    const int32_t offSize = GetOffSize();
    const int64_t at = 3 + int64_t{k} * offSize;
    if (offSize < 1 || offSize > 4 || at + offSize > bytes->GetLength()) return 0;
    return GFCFFReadOffset(reinterpret_cast<const uint8_t*>(bytes->GetData()) + at,
                           static_cast<uint8_t>(offSize));
}

bool GFCFFIndex::GetItemRange(int32_t i, int32_t& start, int32_t& end) const {
    const int32_t count = GetIndexCount();
    const int32_t offSize = GetOffSize();
    if (i < 0 || i >= count || offSize < 1 || offSize > 4) return false;
    const int64_t length = bytes->GetLength();
    const int64_t base = GetOffsetBase();
    int64_t s = base + Offset(i);
    int64_t e = base + Offset(i + 1);
    s = s < length ? s : length;
    e = e < length ? e : length;
    if (e < s) e = s;
    start = static_cast<int32_t>(s);
    end = static_cast<int32_t>(e);
    return true;
}

int32_t GFCFFIndex::GetItemStart(int32_t i) const {
    int32_t start, end;
    return GetItemRange(i, start, end) ? start : -1;
}

bool GFCFFIndex::GetItem(int32_t i, GBuffer& out) const {
    int32_t start, end;
    if (!GetItemRange(i, start, end)) {
        out.SetLength(0);
        return false;
    }
    out.Assign(bytes->GetData() + start, end - start);
    return true;
}

bool GFCFFIndex::GetItemRef(int32_t i, GBuffer& out) const {
    int32_t start, end;
    if (!GetItemRange(i, start, end)) {
        out = GBuffer();
        return false;
    }
    out.Attach(bytes->GetData() + start, end - start, end - start);
    return true;
}

void GFCFFIndex::GetItems(GArray<GBuffer>& out) const {
    out.SetSize(0);
    const int32_t count = GetIndexCount();
    out.Reserve(count);
    GBuffer item;
    for (int32_t i = 0; i < count; ++i) {
        GetItem(i, item);
        out.Append(item);
    }
}

bool GFCFFIndex::ReplaceItem(int32_t i, const GBuffer& item) {
    if (i < 0 || i >= GetIndexCount()) return false;
    GArray<GBuffer> items;
    GetItems(items);
    items[i] = item;
    return SetData(items);
}

uint8_t GFCFFIndex::ComputeOffSize(const GArray<GBuffer>& items) {
    if (items.IsEmpty()) return 0;
    int64_t total = 1;
    for (const GBuffer& item : items) total += item.GetLength();
    return OffSizeOf(total);
}

uint8_t GFCFFIndex::ComputeSubsetOffSize(const GArray<int32_t>& indices) const {
    if (indices.IsEmpty()) return 0;
    int64_t total = 1;
    int32_t start, end;
    for (int32_t i : indices) total += GetItemRange(i, start, end) ? end - start : 0;
    return OffSizeOf(total);
}

bool GFCFFIndex::BuildSubset(const GArray<int32_t>& indices, GBuffer& out) const {
    auto range = [&](int32_t k, int32_t& start, int32_t& end) {
        if (!GetItemRange(indices[k], start, end)) start = end = 0;
    };
    return BuildIndex(
        indices.GetCount(),
        [&](int32_t k) {
            int32_t start, end;
            range(k, start, end);
            return int64_t{end - start};
        },
        [&](int32_t k, GBuffer& o) {
            int32_t start, end;
            range(k, start, end);
            o.Append(bytes->GetData() + start, end - start);
        },
        out);
}

bool GFCFFIndex::Subset(const GArray<int32_t>& indices) {
    if (!indices.IsEmpty() && GetIndexCount() == 0) return true;
    GBuffer built;
    if (!BuildSubset(indices, built)) return false;
    *bytes = std::move(built);
    return true;
}

int32_t GFCFFIndex::CheckIndexData(const uint8_t* p, int32_t length, const GFCFFObject* at,
                                   GFReportCFF& report) {
    if (length < 2) {
        report.ReportObjectError(at, GFMessage::kCorruptIndex);
        return -1;
    }
    const int32_t count = static_cast<int32_t>(GFCFFReadOffset(p, 2));
    if (count == 0) return 2;
    if (length == 2) return -1;
    const uint8_t offSize = p[2];
    if (offSize < 1 || offSize > 4) {
        GFCFFReportErrorArg(report, at, GFMessage::kInvalidOffSize, offSize);
        return -1;
    }
    const int64_t offsets = int64_t{count + 1} * offSize;
    if (3 + offsets > length) {
        report.ReportObjectError(at, GFMessage::kCorruptIndex);
        return -1;
    }
    const uint32_t last = GFCFFReadOffset(p + 3 + int64_t{count} * offSize, offSize);
    const int64_t size = 2 + offsets + last;
    // A last offset of 0 would end the INDEX inside its own offsets.
    if (last < 1 || size > length) {
        report.ReportObjectError(at, GFMessage::kCorruptIndex);
        return -1;
    }
    for (int32_t k = 0; k <= count; ++k) {
        if (GFCFFReadOffset(p + 3 + int64_t{k} * offSize, offSize) > last) {
            GFCFFReportErrorArg(report, at, GFMessage::kItemOutsideIndex, k);
            return -1;
        }
    }
    return static_cast<int32_t>(size);
}

int32_t GFCFFIndex::Read(const uint8_t* p, int32_t length, bool copy, GFReportCFF& report) {
    const int32_t size = CheckIndexData(p, length, this, report);
    if (size < 0) return -1;
    return GFCFFData::Read(p, size, copy, report);
}
