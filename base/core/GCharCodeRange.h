#pragma once

#include <cstdint>

#include "base/core/GCharCode.h"

class GBuffer;
template <class T>
class GArray;

// A pair of codes of equal length n: the low and high end of a CMap codespace
// or mapping range. Membership, counting and enumeration go per byte
// position, not by numeric interval. Ranges of codes up to 5 bytes live
// inline; longer ones own a block of 2n bytes.
class GCharCodeRange {
public:
    static constexpr int kInlineLength = 5;

    GCharCodeRange() : length(0), bytes{} {}
    // Codes of different lengths give an empty range.
    GCharCodeRange(const GCharCode& low, const GCharCode& high);
    GCharCodeRange(const GBuffer& low, const GBuffer& high);
    GCharCodeRange(const void* low, const void* high, int n);
    // The low n bytes of each value, most significant first (n 0 to 4).
    GCharCodeRange(uint32_t low, uint32_t high, int n);
    GCharCodeRange(const GCharCodeRange& other);
    GCharCodeRange& operator=(const GCharCodeRange& other);
    ~GCharCodeRange();

    void Set(const GCharCode& low, const GCharCode& high);
    void Set(const GBuffer& low, const GBuffer& high);
    void Set(const void* low, const void* high, int n);
    void Set(uint32_t low, uint32_t high, int n);

    // On an empty range the first of these fixes n (the other end reads as
    // zero bytes until set); later calls must pass n bytes, else nothing
    // changes.
    void SetLow(const GCharCode& code);
    void SetLow(const GBuffer& code);
    void SetLow(const void* data, int n);
    void SetHigh(const GCharCode& code);
    void SetHigh(const GBuffer& code);
    void SetHigh(const void* data, int n);

    GCharCode GetLow() const;
    GCharCode GetHigh() const;
    int GetLength() const { return length; }

    // The product over all positions of (high - low + 1); 0 when empty or
    // when any high byte is below its low byte. Saturates at INT32_MAX.
    int GetCount() const;
    // -1 below, 1 above, 0 inside: shorter codes are below, longer above;
    // otherwise the first byte outside its position's bounds decides.
    int Compare(const GCharCode& code) const;
    // Appends every code of the range in increasing order.
    void Enumerate(GArray<GCharCode>& out) const;

    bool operator==(const GCharCodeRange& other) const;
    bool operator!=(const GCharCodeRange& other) const { return !(*this == other); }

private:
    void Clear();
    void Resize(int n);
    void SetEnd(int which, const void* data, int n);
    const uint8_t* Data() const;
    uint8_t* MutableData();
    uint8_t* GetBlock() const;
    void SetBlock(uint8_t* block);

    uint8_t length;
    uint8_t bytes[2 * kInlineLength];
};
