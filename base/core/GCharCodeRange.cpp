#include "base/core/GCharCodeRange.h"

#include <climits>
#include <cstring>

#include "base/core/GAllocator.h"
#include "base/core/GArray.h"
#include "base/core/GBuffer.h"

namespace {

void PutBigEndian(uint8_t* out, uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
        out[i] = static_cast<uint8_t>(value);
        value >>= 8;
    }
}

}  // namespace

uint8_t* GCharCodeRange::GetBlock() const {
    uint8_t* block;
    std::memcpy(&block, bytes, sizeof(block));
    return block;
}

void GCharCodeRange::SetBlock(uint8_t* block) { std::memcpy(bytes, &block, sizeof(block)); }

const uint8_t* GCharCodeRange::Data() const { return length > kInlineLength ? GetBlock() : bytes; }

uint8_t* GCharCodeRange::MutableData() { return length > kInlineLength ? GetBlock() : bytes; }

// Storage for 2n zero bytes.
void GCharCodeRange::Resize(int n) {
    uint8_t* block = nullptr;
    if (n > kInlineLength) block = static_cast<uint8_t*>(GAllocator::GetInstance().Allocate(2 * n));
    Clear();
    length = static_cast<uint8_t>(n);
    if (block) SetBlock(block);
    std::memset(MutableData(), 0, 2 * n);
}

void GCharCodeRange::Clear() {
    if (length > kInlineLength) GAllocator::GetInstance().Free(GetBlock(), 2 * length);
    length = 0;
    std::memset(bytes, 0, sizeof(bytes));
}

GCharCodeRange::GCharCodeRange(const GCharCode& low, const GCharCode& high) : GCharCodeRange() {
    Set(low, high);
}

GCharCodeRange::GCharCodeRange(const GBuffer& low, const GBuffer& high) : GCharCodeRange() { Set(low, high); }

GCharCodeRange::GCharCodeRange(const void* low, const void* high, int n) : GCharCodeRange() {
    Set(low, high, n);
}

GCharCodeRange::GCharCodeRange(uint32_t low, uint32_t high, int n) : GCharCodeRange() { Set(low, high, n); }

GCharCodeRange::GCharCodeRange(const GCharCodeRange& other) : GCharCodeRange() { *this = other; }

GCharCodeRange& GCharCodeRange::operator=(const GCharCodeRange& other) {
    if (this == &other) return *this;
    Resize(other.length);
    std::memcpy(MutableData(), other.Data(), 2 * other.length);
    return *this;
}

GCharCodeRange::~GCharCodeRange() { Clear(); }

void GCharCodeRange::Set(const GCharCode& low, const GCharCode& high) {
    if (low.GetLength() != high.GetLength()) {
        Clear();
        return;
    }
    Set(low.GetData(), high.GetData(), low.GetLength());
}

void GCharCodeRange::Set(const GBuffer& low, const GBuffer& high) {
    if (low.GetLength() != high.GetLength() || low.GetLength() > GCharCode::kMaxLength) {
        Clear();
        return;
    }
    Set(low.GetCString(), high.GetCString(), low.GetLength());
}

void GCharCodeRange::Set(const void* low, const void* high, int n) {
    if (n <= 0 || n > GCharCode::kMaxLength || !low || !high) {
        Clear();
        return;
    }
    // The ends may point into this range's own storage.
    uint8_t* copy = static_cast<uint8_t*>(GAllocator::GetInstance().Allocate(2 * n));
    std::memcpy(copy, low, n);
    std::memcpy(copy + n, high, n);
    Resize(n);
    std::memcpy(MutableData(), copy, 2 * n);
    GAllocator::GetInstance().Free(copy, 2 * n);
}

void GCharCodeRange::Set(uint32_t low, uint32_t high, int n) {
    if (n <= 0 || n > 4) {
        Clear();
        return;
    }
    Resize(n);
    PutBigEndian(MutableData(), low, n);
    PutBigEndian(MutableData() + n, high, n);
}

void GCharCodeRange::SetEnd(int which, const void* data, int n) {
    if (n <= 0 || n > GCharCode::kMaxLength || !data) return;
    if (length == 0)
        Resize(n);
    else if (n != length)
        return;
    std::memmove(MutableData() + which * n, data, n);
}

void GCharCodeRange::SetLow(const GCharCode& code) { SetEnd(0, code.GetData(), code.GetLength()); }
void GCharCodeRange::SetLow(const GBuffer& code) { SetEnd(0, code.GetCString(), code.GetLength()); }
void GCharCodeRange::SetLow(const void* data, int n) { SetEnd(0, data, n); }
void GCharCodeRange::SetHigh(const GCharCode& code) { SetEnd(1, code.GetData(), code.GetLength()); }
void GCharCodeRange::SetHigh(const GBuffer& code) { SetEnd(1, code.GetCString(), code.GetLength()); }
void GCharCodeRange::SetHigh(const void* data, int n) { SetEnd(1, data, n); }

GCharCode GCharCodeRange::GetLow() const { return GCharCode(Data(), length); }

GCharCode GCharCodeRange::GetHigh() const { return GCharCode(Data() + length, length); }

int GCharCodeRange::GetCount() const {
    if (length == 0) return 0;
    const uint8_t* low = Data();
    const uint8_t* high = low + length;
    // A full 3- or 4-byte codespace overflows 32 bits, so count in 64 bits
    // and saturate.
    int64_t count = 1;
    for (int i = 0; i < length; ++i) {
        if (high[i] < low[i]) return 0;
        count *= high[i] - low[i] + 1;
        if (count > INT_MAX) count = INT_MAX;
    }
    return static_cast<int>(count);
}

int GCharCodeRange::Compare(const GCharCode& code) const {
    if (code.GetLength() < length) return -1;
    if (code.GetLength() > length) return 1;
    const uint8_t* low = Data();
    const uint8_t* high = low + length;
    const uint8_t* c = code.GetData();
    for (int i = 0; i < length; ++i) {
        if (c[i] < low[i]) return -1;
        if (c[i] > high[i]) return 1;
    }
    return 0;
}

void GCharCodeRange::Enumerate(GArray<GCharCode>& out) const {
    if (GetCount() == 0) return;
    const uint8_t* low = Data();
    const uint8_t* high = low + length;
    uint8_t current[GCharCode::kMaxLength];
    std::memcpy(current, low, length);
    for (;;) {
        out.InsertAt(out.GetCount(), GCharCode(current, length));
        // An odometer whose last byte runs fastest.
        int i = length - 1;
        while (i >= 0 && current[i] == high[i]) {
            current[i] = low[i];
            --i;
        }
        if (i < 0) break;
        ++current[i];
    }
}

bool GCharCodeRange::operator==(const GCharCodeRange& other) const {
    return length == other.length && std::memcmp(Data(), other.Data(), 2 * length) == 0;
}
