#pragma once

#include <cstdint>

class GCharCode;
class GEncoding;
template <class T>
class GArray;

// The engine's byte string: a counted run of bytes that may hold zero bytes.
//
// A buffer either owns a block from GAllocator or borrows memory that belongs
// to someone else. Copying a borrowing buffer does not copy the bytes: the copy
// borrows the same memory. Owned storage always keeps two spare bytes behind
// the content so that GetCString never has to reallocate. The buffer never
// writes into borrowed memory; every modifying operation first makes it own a
// copy (Reserve excepted while the lender's capacity is large enough).
//
// Lengths and positions are bytes unless an operation says units (16-bit
// values in host byte order, counted in units). Growth beyond kMaxLength throws
// GSimpleException 40290 and leaves the content as it was.
//
// The type is bitwise relocatable: containers move it with plain byte copies.
class GBuffer {
public:
    static constexpr int32_t kMaxLength = 2147483645;

    // The process-wide empty buffer, the default for optional buffer arguments.
    static const GBuffer kEmpty;

    constexpr GBuffer() : data(nullptr), length(0), capacity(0), owned(0) {}
    // Copies strlen(s) bytes and the terminator; null gives an empty buffer.
    GBuffer(const char* s);
    // Copies n bytes; null or n <= 0 gives an empty buffer.
    GBuffer(const void* p, int n);
    GBuffer(const GBuffer& other);
    GBuffer(GBuffer&& other) noexcept;
    ~GBuffer();

    // Numbers as ASCII text: "%d", "%u", "%lld", "%llu".
    explicit GBuffer(int value);
    explicit GBuffer(unsigned value);
    explicit GBuffer(long long value);
    explicit GBuffer(unsigned long long value);
    // Fixed notation with at most 6 decimals, trailing zeros dropped.
    explicit GBuffer(double value);
    // The value formatted by a printf-style format holding at most one
    // floating conversion; see Format.
    GBuffer(const GBuffer& format, double value);

    GBuffer& operator=(const GBuffer& other);
    GBuffer& operator=(GBuffer&& other) noexcept;
    GBuffer& operator=(const char* s);
    void Assign(const void* p, int n);

    // Borrows p (length n, capacity bytes readable at p; -1 means n). The
    // memory must outlive this buffer and every copy of it.
    void Attach(const void* p, int n, int capacity = -1);
    // Borrows a zero-terminated text, its terminator known to be readable.
    void AttachCString(const char* s);

    GBuffer& Swap(GBuffer& other);
    void SwapContents(GBuffer& other);

    // Number setters; each replaces the content by ASCII text.
    void SetInteger(int value);
    void SetInteger(int value, int minDigits);
    void SetUnsigned(unsigned value);
    void SetInteger64(long long value);
    // Up to 15 decimals; exponent notation below 0.001 and from 100000 on.
    void SetNumber(double value);
    // Fixed notation with at most decimals decimals (0 to 18).
    void SetFixed(int decimals, double value);
    // printf-style formatting of one double. The format may hold plain text,
    // "%%" and one conversion of the kinds f F e E g G a A with flags, digits
    // for width and precision and an optional 'l'; anything else throws
    // GSimpleException 40017. If the result holds a '.' and no exponent,
    // trailing zeros and then a trailing '.' are removed.
    void Format(const GBuffer& format, double value);

    // Storage.
    int GetLength() const { return length; }
    // Usable bytes: owned storage minus the two spare bytes, or the lender's capacity.
    int GetCapacity() const;
    bool OwnsStorage() const { return owned != 0; }
    void Reserve(int n);
    // Reserve(n), then length n; bytes that become content are not cleared.
    void SetLength(int n);
    // The bytes, without a promise of a terminator; never null.
    const char* GetData() const { return data ? data : ""; }
    // The content, zero-terminated; may make the buffer own a copy.
    const char* GetCString() const;
    // Makes the storage owned, terminates it and returns it.
    char* GetWritableData();
    void SetUInt16At(int unitIndex, uint16_t value);

    // Appending and editing.
    void Append(const void* p, int n);
    GBuffer& operator+=(const GBuffer& other);
    GBuffer& operator+=(const char* s);
    GBuffer& operator+=(char c);
    // Defined with GCharCode.
    GBuffer& operator+=(const GCharCode& code);
    void AppendUInt16(uint16_t value);
    void Replace(int pos, int count, const void* p, int n);
    void Replace(int pos, int count, const GBuffer& replacement);
    void Remove(int pos, int count);
    bool ReplaceAll(int start, const GBuffer& find, const GBuffer& replacement);
    bool ReplaceChar(int start, char from, char to);
    // count -1, or a count reaching past the end, means up to the end.
    GBuffer Mid(int pos, int count) const;
    void MidInto(int pos, int count, GBuffer& out) const;

    // Searching; -1 when there is none. The UInt16 forms count in units.
    int Find(const GBuffer& needle, int start = 0, bool units = false) const;
    int FindChar(char c, int start = 0) const;
    int FindUInt16(uint16_t u, int startUnit = 0) const;
    int ReverseFindChar(char c, int limit) const;
    int ReverseFindUInt16(uint16_t u, int limitUnit) const;
    int FindAnyOf(const char* set, int n, int start = 0) const;
    int FindAnyOfUInt16(const uint16_t* set, int n, int startUnit = 0) const;
    int FindFirstNotOf(const char* set, int n, int start = 0) const;
    int FindFirstNotOfUInt16(const uint16_t* set, int n, int startUnit = 0) const;

    // Byte-wise unsigned order; a proper prefix sorts first.
    bool operator==(const GBuffer& other) const;
    bool operator!=(const GBuffer& other) const { return !(*this == other); }
    bool operator<(const GBuffer& other) const { return Compare(other) < 0; }
    bool operator>(const GBuffer& other) const { return Compare(other) > 0; }
    bool operator<=(const GBuffer& other) const { return Compare(other) <= 0; }
    bool operator>=(const GBuffer& other) const { return Compare(other) >= 0; }

    // MurmurHash2 of the content, seed 0: the hash of GBuffer keys.
    uint32_t Hash() const;

    // Text to numbers.
    long ToLong() const;
    int64_t ToInteger() const;
    double ToDouble() const;

    // Conversions shared by the text formats and the PDF writer; they are
    // defined in GNumberConversions.cpp.
    //
    // The UTF-16 units (host order) of a text given in encoding (a
    // zero-terminated text, or bytes). The encoding is a reference so that
    // GBuffer(p, 0) stays the copy of no bytes.
    GBuffer(const char* text, GEncoding& encoding);
    GBuffer(const GBuffer& bytes, GEncoding& encoding);
    // The content becomes the PDF text of a real number, then one space when
    // trailingBlank is set.
    void FormatReal(bool trailingBlank, double value);
    // Exchanges the two bytes of every complete 16-bit unit; an odd last byte stays.
    void ByteSwapUnits();
    void SwapBytes16();
    // Splits at any of the separator bytes; empty parts only with keepEmpty.
    void Split(const GArray<char>& separators, GArray<GBuffer>& out, bool keepEmpty) const;
    static void Join(const GArray<GBuffer>& parts, const GBuffer& separator, GBuffer& out);
    // White space as GIsWhiteSpace defines it.
    void TrimLeft();
    void TrimRight();
    // Trailing zero bytes, or with units trailing zero 16-bit units.
    void TrimTrailingZeros(bool units);
    // Length byte in front of at most 255 bytes of content.
    const char* ToPascalString();
    // Copies bitCount bits from sourceBit on into out from targetBit on. Bit k
    // is bit k % 8 of byte k / 8; out grows with zero bytes to hold the target
    // bits, its other bits are kept.
    void CopyBits(int sourceBit, int bitCount, GBuffer& out, int targetBit) const;

private:
    int Compare(const GBuffer& other) const;
    void AssignBytes(const void* p, int n, int copyLength);
    void AssignText(const char* text, int n);
    void Release();
    // Frees the old storage and takes block (size bytes, filled) in its place;
    // the length stays.
    void ReplaceStorage(char* block, uint32_t size);
    void MakeOwned() const;

    // Mutable so that GetCString on a const buffer can copy borrowed bytes
    // into storage of its own and write the terminators; the content stays.
    mutable char* data;
    int32_t length;
    mutable uint32_t capacity : 31;
    mutable uint32_t owned : 1;
};

GBuffer operator+(const GBuffer& left, const GBuffer& right);
