#pragma once

#include <cstdint>

class GBuffer;
template <class T>
class GArray;

// A character code of a font encoding or CMap: 0 to 255 bytes. Codes of up to
// 11 bytes (every real font code) live inline; longer ones own a block from
// GAllocator whose pointer is kept in the inline area.
//
// Codes order by length first, then by unsigned bytes. The integer view reads
// 1 to 4 bytes big-endian (other lengths are 0); the UTF-16 view reads
// big-endian units. Bitwise relocatable.
class GCharCode {
public:
    static constexpr int kInlineBytes = 11;
    static constexpr int kMaxLength = 255;

    GCharCode() : length(0), bytes{} {}
    explicit GCharCode(uint8_t byte);
    // Two bytes, high byte first.
    explicit GCharCode(uint16_t value);
    // The low n bytes of value, most significant first (n 0 to 4).
    GCharCode(uint32_t value, int n);
    // A copy of n bytes; n <= 0 gives an empty code.
    GCharCode(const void* data, int n);
    explicit GCharCode(const GBuffer& buffer);
    GCharCode(const GCharCode& other);
    // Takes the bytes (or the block); other is left empty.
    GCharCode(GCharCode&& other) noexcept;
    GCharCode& operator=(const GCharCode& other);
    GCharCode& operator=(GCharCode&& other) noexcept;
    ~GCharCode();

    void Clear();
    void SetByte(uint8_t byte);
    void SetUInt16(uint16_t value);
    // n outside 0 to 4 leaves the code unchanged.
    void Set(uint32_t value, int n);
    // Set with the fewest bytes (at least one) that hold value.
    void SetMinimal(uint32_t value);
    // n above 255 leaves the code unchanged.
    void Assign(const void* data, int n);
    void Assign(const GBuffer& buffer);
    // The buffer's bytes with the two bytes of every complete 16-bit unit
    // exchanged: host-order UTF-16 becomes a big-endian code.
    void FromSwappedBuffer(const GBuffer& buffer);
    // Big-endian UTF-16 of a code point; false (code unchanged) for
    // surrogates and values above 0x10FFFF.
    bool SetUnicode(uint32_t codePoint);

    // 2 bytes: the value; 4 bytes: the pair decoded without checking that it
    // is one; otherwise 0.
    uint32_t ToUnicode() const;
    bool IsValidUTF16() const;

    uint32_t ToUInt32() const;
    // The byte of a one-byte code, else 0.
    uint8_t GetSingleByte() const;
    // The value of a one- or two-byte code, else 0.
    uint16_t GetUInt16() const;

    const uint8_t* GetData() const;
    int GetLength() const { return length; }
    // out becomes the bytes.
    void GetBytes(GBuffer& out) const;
    // out becomes the bytes as host-order 16-bit units.
    void GetHostBytes(GBuffer& out) const;

    // 0 when empty, the integer value for 1 to 4 bytes, else MurmurHash2.
    uint32_t Hash() const;
    // a's integer value minus b's, wrapping in 32 bits.
    static int32_t Difference(const GCharCode& a, const GCharCode& b);
    // Adds count to the code read as a big-endian number of its own length,
    // wrapping within that length.
    GCharCode& Advance(int count);

    bool operator==(const GCharCode& other) const;
    bool operator!=(const GCharCode& other) const { return !(*this == other); }
    bool operator<(const GCharCode& other) const;
    bool operator<=(const GCharCode& other) const;
    bool operator>(const GCharCode& other) const;
    bool operator>=(const GCharCode& other) const;

private:
    uint8_t* MutableData();
    // Makes room for n bytes (contents undefined), returning any block.
    void Resize(int n);
    uint8_t* GetBlock() const;
    void SetBlock(uint8_t* block);

    uint8_t length;
    uint8_t bytes[kInlineBytes];
};
