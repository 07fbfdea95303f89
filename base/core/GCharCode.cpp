#include "base/core/GCharCode.h"

#include <bit>
#include <cstring>

#include "base/core/GAllocator.h"
#include "base/core/GBuffer.h"

namespace {

constexpr uint32_t kSurrogateOffset = 56613888;  // (0xD800 << 10) + 0xDC00 - 0x10000

bool IsLittleEndianHost() { return std::endian::native == std::endian::little; }

}  // namespace

// The block pointer of a long code sits unaligned in the inline area.
uint8_t* GCharCode::GetBlock() const {
    uint8_t* block;
    std::memcpy(&block, bytes, sizeof(block));
    return block;
}

void GCharCode::SetBlock(uint8_t* block) { std::memcpy(bytes, &block, sizeof(block)); }

const uint8_t* GCharCode::GetData() const { return length > kInlineBytes ? GetBlock() : bytes; }

uint8_t* GCharCode::MutableData() { return length > kInlineBytes ? GetBlock() : bytes; }

void GCharCode::Resize(int n) {
    if (n == length) return;
    uint8_t* block = nullptr;
    if (n > kInlineBytes) block = static_cast<uint8_t*>(GAllocator::GetInstance().Allocate(n));
    if (length > kInlineBytes) GAllocator::GetInstance().Free(GetBlock(), length);
    length = static_cast<uint8_t>(n);
    if (block) SetBlock(block);
}

GCharCode::GCharCode(uint8_t byte) : GCharCode() { SetByte(byte); }

GCharCode::GCharCode(uint16_t value) : GCharCode() { SetUInt16(value); }

GCharCode::GCharCode(uint32_t value, int n) : GCharCode() { Set(value, n); }

GCharCode::GCharCode(const void* data, int n) : GCharCode() { Assign(data, n); }

GCharCode::GCharCode(const GBuffer& buffer) : GCharCode() { Assign(buffer); }

GCharCode::GCharCode(const GCharCode& other) : GCharCode() { Assign(other.GetData(), other.length); }

GCharCode::GCharCode(GCharCode&& other) noexcept : length(other.length) {
    std::memcpy(bytes, other.bytes, sizeof(bytes));
    other.length = 0;
}

GCharCode& GCharCode::operator=(GCharCode&& other) noexcept {
    if (this != &other) {
        Clear();
        length = other.length;
        std::memcpy(bytes, other.bytes, sizeof(bytes));
        other.length = 0;
    }
    return *this;
}

GCharCode& GCharCode::operator=(const GCharCode& other) {
    if (this != &other) Assign(other.GetData(), other.length);
    return *this;
}

GCharCode::~GCharCode() { Clear(); }

void GCharCode::Clear() { Resize(0); }

void GCharCode::SetByte(uint8_t byte) {
    Resize(1);
    bytes[0] = byte;
}

void GCharCode::SetUInt16(uint16_t value) { Set(value, 2); }

void GCharCode::Set(uint32_t value, int n) {
    if (n < 0 || n > 4) return;
    Resize(n);
    for (int i = n - 1; i >= 0; --i) {
        bytes[i] = static_cast<uint8_t>(value);
        value >>= 8;
    }
}

void GCharCode::SetMinimal(uint32_t value) {
    int n = 1;
    if (value > 0xFFFFFF)
        n = 4;
    else if (value & 0xFF0000)
        n = 3;
    else if (value & 0xFF00)
        n = 2;
    Set(value, n);
}

void GCharCode::Assign(const void* data, int n) {
    if (n <= 0 || !data) {
        Clear();
        return;
    }
    if (n > kMaxLength) return;
    if (n > kInlineBytes && n == length && data == GetBlock()) return;
    // Copy first: data may point into this code's own storage.
    uint8_t scratch[kInlineBytes];
    if (n <= kInlineBytes) {
        std::memcpy(scratch, data, n);
        Resize(n);
        std::memcpy(bytes, scratch, n);
        return;
    }
    uint8_t* block = static_cast<uint8_t*>(GAllocator::GetInstance().Allocate(n));
    std::memcpy(block, data, n);
    Clear();
    length = static_cast<uint8_t>(n);
    SetBlock(block);
}

void GCharCode::Assign(const GBuffer& buffer) { Assign(buffer.GetCString(), buffer.GetLength()); }

void GCharCode::FromSwappedBuffer(const GBuffer& buffer) {
    Assign(buffer);
    uint8_t* p = MutableData();
    for (int i = 0; i + 1 < length; i += 2) {
        uint8_t t = p[i];
        p[i] = p[i + 1];
        p[i + 1] = t;
    }
}

bool GCharCode::SetUnicode(uint32_t codePoint) {
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) return false;
    if (codePoint <= 0xFFFF) {
        Set(codePoint, 2);
        return true;
    }
    uint32_t high = 0xD800 + ((codePoint - 0x10000) >> 10);
    uint32_t low = 0xDC00 + (codePoint & 0x3FF);
    Set((high << 16) | low, 4);
    return true;
}

uint32_t GCharCode::ToUnicode() const {
    if (length == 2) return ToUInt32();
    if (length == 4) {
        uint32_t v = ToUInt32();
        return (v >> 16) * 1024 + (v & 0xFFFF) - kSurrogateOffset;
    }
    return 0;
}

bool GCharCode::IsValidUTF16() const {
    uint32_t v = ToUInt32();
    if (length == 2) return v < 0xD800 || v > 0xDFFF;
    if (length == 4) {
        uint32_t high = v >> 16, low = v & 0xFFFF;
        return high >= 0xD800 && high <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF;
    }
    return false;
}

uint32_t GCharCode::ToUInt32() const {
    if (length < 1 || length > 4) return 0;
    uint32_t v = 0;
    for (int i = 0; i < length; ++i) v = (v << 8) | bytes[i];
    return v;
}

uint8_t GCharCode::GetSingleByte() const { return length == 1 ? bytes[0] : 0; }

uint16_t GCharCode::GetUInt16() const {
    return length == 1 || length == 2 ? static_cast<uint16_t>(ToUInt32()) : 0;
}

void GCharCode::GetBytes(GBuffer& out) const { out.Assign(GetData(), length); }

void GCharCode::GetHostBytes(GBuffer& out) const {
    out.Assign(GetData(), length);
    if (IsLittleEndianHost()) out.ByteSwapUnits();
}

uint32_t GCharCode::Hash() const {
    if (length == 0) return 0;
    if (length <= 4) return ToUInt32();
    GBuffer view;
    view.Attach(GetData(), length);
    return view.Hash();
}

int32_t GCharCode::Difference(const GCharCode& a, const GCharCode& b) {
    return static_cast<int32_t>(a.ToUInt32() - b.ToUInt32());
}

GCharCode& GCharCode::Advance(int count) {
    if (count == 0 || length == 0) return *this;
    if (length <= 4) {
        Set(ToUInt32() + static_cast<uint32_t>(count), length);
        return *this;
    }
    if (count < 0) return *this;
    // Adding count at once equals count single steps with carry; a carry out
    // of the first byte is lost.
    uint8_t* p = MutableData();
    uint64_t carry = static_cast<uint64_t>(count);
    for (int i = length - 1; i >= 0 && carry; --i) {
        uint64_t sum = p[i] + (carry & 0xFF);
        p[i] = static_cast<uint8_t>(sum);
        carry = (carry >> 8) + (sum >> 8);
    }
    return *this;
}

bool GCharCode::operator==(const GCharCode& other) const {
    return length == other.length && std::memcmp(GetData(), other.GetData(), length) == 0;
}

bool GCharCode::operator<(const GCharCode& other) const {
    if (other.length == 0) return false;
    if (length != other.length) return length < other.length;
    return std::memcmp(GetData(), other.GetData(), length) < 0;
}

bool GCharCode::operator<=(const GCharCode& other) const {
    if (other.length == 0) return length == 0;
    return !(other < *this);
}

bool GCharCode::operator>(const GCharCode& other) const {
    if (other.length == 0) return length != 0;
    return other < *this;
}

bool GCharCode::operator>=(const GCharCode& other) const {
    if (other.length == 0) return true;
    return !(*this < other);
}

GBuffer& GBuffer::operator+=(const GCharCode& code) {
    Append(code.GetData(), code.GetLength());
    return *this;
}
