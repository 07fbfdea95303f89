/*
 * Implements a byte buffer whose content lies either in an owned block from GAllocator or in
 * memory borrowed from a lender; the owned flag tells which. Assigning, appending and editing work
 * in the owned block when it has room for the content plus two terminator bytes; otherwise they
 * fill a new block and hand it to ReplaceStorage, which frees the old one. Borrowed bytes are
 * copied before they are changed, and GetCString adds missing terminators on demand. Numbers are
 * formatted into local arrays and then assigned as text. Searches count in bytes or in 16-bit
 * units.
 */
#include "base/core/GBuffer.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/core/GAllocator.h"
#include "base/core/GBoundsCheck.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GStringUtils.h"

#ifdef VANDREL_ASAN
#include <sanitizer/asan_interface.h>
#endif

// Constant-initialized, so it is ready before any dynamic initializer runs.
constinit const GBuffer GBuffer::kEmpty;

namespace {

constexpr int64_t kMaxStorage = 0x7FFFFFFF;  // what the 31-bit capacity field holds
using GExceptionCode::kInvalidParameter;

// Correctly rounded powers of ten, 10^0 to 10^308.
constexpr double kPow10[309] = {
    1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,
    1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,
    1e30,  1e31,  1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,  1e39,  1e40,  1e41,  1e42,  1e43,  1e44,
    1e45,  1e46,  1e47,  1e48,  1e49,  1e50,  1e51,  1e52,  1e53,  1e54,  1e55,  1e56,  1e57,  1e58,  1e59,
    1e60,  1e61,  1e62,  1e63,  1e64,  1e65,  1e66,  1e67,  1e68,  1e69,  1e70,  1e71,  1e72,  1e73,  1e74,
    1e75,  1e76,  1e77,  1e78,  1e79,  1e80,  1e81,  1e82,  1e83,  1e84,  1e85,  1e86,  1e87,  1e88,  1e89,
    1e90,  1e91,  1e92,  1e93,  1e94,  1e95,  1e96,  1e97,  1e98,  1e99,  1e100, 1e101, 1e102, 1e103, 1e104,
    1e105, 1e106, 1e107, 1e108, 1e109, 1e110, 1e111, 1e112, 1e113, 1e114, 1e115, 1e116, 1e117, 1e118, 1e119,
    1e120, 1e121, 1e122, 1e123, 1e124, 1e125, 1e126, 1e127, 1e128, 1e129, 1e130, 1e131, 1e132, 1e133, 1e134,
    1e135, 1e136, 1e137, 1e138, 1e139, 1e140, 1e141, 1e142, 1e143, 1e144, 1e145, 1e146, 1e147, 1e148, 1e149,
    1e150, 1e151, 1e152, 1e153, 1e154, 1e155, 1e156, 1e157, 1e158, 1e159, 1e160, 1e161, 1e162, 1e163, 1e164,
    1e165, 1e166, 1e167, 1e168, 1e169, 1e170, 1e171, 1e172, 1e173, 1e174, 1e175, 1e176, 1e177, 1e178, 1e179,
    1e180, 1e181, 1e182, 1e183, 1e184, 1e185, 1e186, 1e187, 1e188, 1e189, 1e190, 1e191, 1e192, 1e193, 1e194,
    1e195, 1e196, 1e197, 1e198, 1e199, 1e200, 1e201, 1e202, 1e203, 1e204, 1e205, 1e206, 1e207, 1e208, 1e209,
    1e210, 1e211, 1e212, 1e213, 1e214, 1e215, 1e216, 1e217, 1e218, 1e219, 1e220, 1e221, 1e222, 1e223, 1e224,
    1e225, 1e226, 1e227, 1e228, 1e229, 1e230, 1e231, 1e232, 1e233, 1e234, 1e235, 1e236, 1e237, 1e238, 1e239,
    1e240, 1e241, 1e242, 1e243, 1e244, 1e245, 1e246, 1e247, 1e248, 1e249, 1e250, 1e251, 1e252, 1e253, 1e254,
    1e255, 1e256, 1e257, 1e258, 1e259, 1e260, 1e261, 1e262, 1e263, 1e264, 1e265, 1e266, 1e267, 1e268, 1e269,
    1e270, 1e271, 1e272, 1e273, 1e274, 1e275, 1e276, 1e277, 1e278, 1e279, 1e280, 1e281, 1e282, 1e283, 1e284,
    1e285, 1e286, 1e287, 1e288, 1e289, 1e290, 1e291, 1e292, 1e293, 1e294, 1e295, 1e296, 1e297, 1e298, 1e299,
    1e300, 1e301, 1e302, 1e303, 1e304, 1e305, 1e306, 1e307, 1e308};

// What GetWritableData hands out for a buffer without storage; two bytes, so that it ends both a
// char text and a text of 16-bit units.
char gEmptyWritable[2];

[[noreturn]] void ThrowTooLong() { throw GSimpleException(GExceptionCode::kBufferTooLong); }

// Storage for n bytes of content plus the two spare bytes.
uint32_t ExactStorage(int64_t n) {
    // n is 64-bit, so adding 2 cannot wrap for any int length. The largest length that passes is
    // 0x7FFFFFFD.
    if (n < 0 || n + 2 > kMaxStorage) ThrowTooLong();
    return static_cast<uint32_t>(n + 2);
}

// Storage when content grows: a third more than needed, at least 8 bytes.
uint32_t GrowthStorage(int64_t newLength) {
    // For newLength 10, need is 12 and the block gets 16 bytes; for newLength 1 it would be 4,
    // which is raised to 8. The limit is checked on the padded size, so growth throws at smaller
    // lengths than ExactStorage does.
    int64_t need = newLength + 2;
    int64_t grown = need + need / 3;
    if (newLength < 0 || grown > kMaxStorage) ThrowTooLong();
    return static_cast<uint32_t>(grown < 8 ? 8 : grown);
}

char* AllocateStorage(uint32_t size) { return static_cast<char*>(GAllocator::GetInstance().Allocate(size)); }

// size must be the size the block was allocated with, which is why capacity keeps the full block
// size, terminators included.
void FreeStorage(char* p, uint32_t size) { GAllocator::GetInstance().Free(p, size); }

// Owned storage is annotated for AddressSanitizer: the bytes past the highest
// point a block has been used or reserved to (always the content and its two
// terminator bytes) are spare, and touching them is reported. The point only
// rises while the buffer keeps the block; it is wholly addressable again
// before it is freed.
#ifdef VANDREL_ASAN
// The first spare byte: the spare part is one run at the block's end.
uint32_t SpareStart(const char* block, uint32_t size) {
    // Binary search for the boundary: a poisoned byte puts the answer at or before middle, an
    // addressable one puts it after. Without any spare byte it returns size.
    uint32_t low = 0;
    uint32_t high = size;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        if (__asan_address_is_poisoned(block + middle)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}
#endif

// Makes the first upTo bytes of an owned block addressable.
void ExposeUpTo(const char* block, uint32_t size, int64_t upTo) {
#ifdef VANDREL_ASAN
    if (!block) return;
    if (upTo > size) upTo = size;
    // The addressable bytes are one run from the start, so if the last wanted byte is addressable,
    // all before it are too. This also keeps the boundary from moving down.
    if (upTo <= 0 || !__asan_address_is_poisoned(block + upTo - 1)) return;
    GAnnotateSpare(block, block + size, block + SpareStart(block, size), block + upTo);
#endif
}

// A block fresh from the allocator (wholly addressable) of which the first
// used bytes are in use.
void MarkSpare(const char* block, uint32_t size, int64_t used) {
    // The old boundary is passed as the block's end because nothing of a fresh block is spare yet.
    // Blocks sized by ExactStorage have no need of this call when their content fills them.
    if (used < size) GAnnotateSpare(block, block + size, block + size, block + used);
}

// Copies the bytes because a unit may lie at an odd address, where a direct uint16_t read is not
// allowed. The unit has the machine's byte order.
uint16_t LoadUnit(const char* p) {
    uint16_t u;
    std::memcpy(&u, p, 2);
    return u;
}

// Writes the integer part of a fixed-notation number. From 2^63 on the digits
// come from double arithmetic, one per power of ten.
int WriteIntegerPart(double value, char* out) {
    // value must be whole and not negative. Below 2^63 it fits a long long; the cast would be
    // undefined from there on.
    if (value < 9223372036854775808.0) {
        return std::snprintf(out, 24, "%lld", static_cast<long long>(value));
    }
    char digits[310];
    int count = 0;
    for (int k = 0; k < 309; ++k) {
        // The k-th digit from the right is floor(value / 10^k) mod 10. Digits thus come lowest
        // first, the loop ends once the quotient drops below 1, and the copy below reverses them.
        // This path writes no terminator; callers use the returned count.
        double q = std::floor(value / kPow10[k]);
        if (q < 1) break;
        digits[count++] = static_cast<char>('0' + static_cast<int>(std::floor(std::fmod(q, 10.0))));
    }
    for (int i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
    return count;
}

int WriteSpecial(double value, char* out) {
    const char* word = std::isnan(value) ? "nan" : "inf";
    int n = 0;
    // Tests the sign bit, not value < 0, since a NaN compares false with everything.
    if (std::signbit(value)) out[n++] = '-';
    std::memcpy(out + n, word, 3);
    return n + 3;
}

// Drops trailing '0' characters and then a trailing '.'.
int TrimFraction(const char* text, int n) {
    while (n > 0 && text[n - 1] == '0') --n;
    // The text must contain a '.', which stops the loop above: "12.500" becomes "12.5" and "100."
    // becomes "100", but a bare "100" would shrink to "1".
    if (n > 0 && text[n - 1] == '.') --n;
    return n;
}

// Writes digits of value (below 10^count) zero-padded to count digits.
void WritePadded(uint64_t value, int count, char* out) {
    // Fills from the right, so leading zeros of a fraction survive: value 5 with count 3 gives
    // "005".
    for (int k = count - 1; k >= 0; --k) {
        out[k] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// Fixed notation with at most decimals decimals (0 to 18). Needs 330 bytes.
int FormatFixed(double x, int decimals, char* out) {
    if (std::isnan(x) || std::isinf(x)) return WriteSpecial(x, out);
    double ax = std::fabs(x);
    double whole = std::floor(ax);
    double scale = kPow10[decimals];
    // The fraction is rounded half up as a whole number of 10^-decimals steps: 2.5 with 2 decimals
    // gives 50, which the loop below shortens to 5 with d = 1.
    double fraction = std::floor((ax - whole) * scale + 0.5);
    // Rounding can reach a full unit: 1.999 with 2 decimals gives fraction 100, which must carry
    // into whole to print "2".
    if (fraction >= scale) {
        fraction -= scale;
        whole += 1;
    }
    uint64_t digits = static_cast<uint64_t>(fraction);
    int d = decimals;
    while (d > 0 && digits % 10 == 0) {
        digits /= 10;
        --d;
    }
    int n = 0;
    // The sign depends on the rounded digits, so -0.001 with 2 decimals prints "0" and not "-0".
    if (x < 0 && (whole != 0 || digits != 0)) out[n++] = '-';
    n += WriteIntegerPart(whole, out + n);
    // The point is written even when no decimals follow, because TrimFraction relies on it to
    // leave zeros of the integer part alone.
    out[n++] = '.';
    WritePadded(digits, d, out + n);
    n += d;
    return TrimFraction(out, n);
}

// 15 decimals, exponent notation outside [0.001, 100000). Needs 40 bytes.
int FormatNumber(double x, char* out) {
    if (std::isnan(x) || std::isinf(x)) return WriteSpecial(x, out);
    double ax = std::fabs(x);
    // Zero is kept out because log10(0) is minus infinity and gives no usable exponent.
    bool exponent = x != 0 && (ax < 0.001 || ax >= 100000.0);
    int e = 0;
    double m = ax;
    if (exponent) {
        // Scales the number to one digit before the point: 250000 gives e = 5 and m = 2.5, 0.00025
        // gives e = -4 and m = 2.5.
        e = static_cast<int>(std::floor(std::log10(ax)));
        if (ax < 1) {
            int s = -e;
            // The table ends at 10^308, but the smallest doubles need up to 10^324, so those are
            // multiplied in two steps.
            m = s > 308 ? ax * kPow10[308] * kPow10[s - 308] : ax * kPow10[s];
        } else {
            m = ax / kPow10[e];
        }
        // log10 may round across a power of ten; keep the mantissa in [1, 10).
        if (m < 1) {
            m *= 10;
            --e;
        } else if (m >= 10) {
            m /= 10;
            ++e;
        }
    }
    double whole = std::floor(m);
    double fraction = std::floor((m - whole) * 1e15 + 0.5);
    if (fraction >= 1e15) {
        fraction -= 1e15;
        whole += 1;
        // A mantissa rounded up to 10 becomes 1 with the next exponent, so that one digit stays
        // before the point.
        if (exponent && whole >= 10) {
            whole = 1;
            ++e;
        }
    }
    // Rounding up near the largest double would write a text that reads as
    // infinity; 1.797693134862315e308 is the last one below it.
    if (exponent && e == 308 && whole == 1 && fraction > 797693134862315.0) fraction = 797693134862315.0;
    uint64_t digits = static_cast<uint64_t>(fraction);
    int d = 15;
    while (d > 0 && digits % 10 == 0) {
        digits /= 10;
        --d;
    }
    int n = 0;
    if (x < 0 && (whole != 0 || digits != 0)) out[n++] = '-';
    n += std::snprintf(out + n, 24, "%lld", static_cast<long long>(whole));
    out[n++] = '.';
    if (d == 0) {
        // Exponent notation keeps this zero, so 100000 prints as "1.0e05". Without an exponent,
        // TrimFraction removes it together with the point.
        out[n++] = '0';
    } else {
        WritePadded(digits, d, out + n);
        n += d;
    }
    if (!exponent) return TrimFraction(out, n);
    out[n++] = 'e';
    if (e < 0) out[n++] = '-';
    // At least two exponent digits are written; the minus sign was already put out above.
    n += std::snprintf(out + n, 8, "%02d", e < 0 ? -e : e);
    return n;
}

// Tests for a prefix without regard to ASCII case. word must be lower case, and text after the
// match is ignored, so "Infinity" matches "inf".
bool MatchWord(const char* p, const char* end, const char* word) {
    for (; *word; ++word, ++p) {
        if (p == end) return false;
        char c = *p;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *word) return false;
    }
    return true;
}

// The real number at the start of [p, end); 0 when there is none.
double ParseDouble(const char* p, const char* end) {
    // Reads within [p, end) and needs no terminator. Leading white space is not skipped, so " 1.5"
    // gives 0.
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (MatchWord(p, end, "nan")) return std::copysign(NAN, negative ? -1.0 : 1.0);
    if (MatchWord(p, end, "inf")) return negative ? -INFINITY : INFINITY;

    auto isDigit = [end](const char* q) { return q < end && *q >= '0' && *q <= '9'; };
    uint64_t mantissa = 0;
    bool full = false;  // the mantissa holds no further digit
    int64_t k = 0;      // power of ten still to apply
    int digitCount = 0;
    auto take = [&](int digit) {
        // The test rearranges mantissa * 10 + digit <= UINT64_MAX so that it cannot overflow
        // itself. Once one digit is refused, full must stay set: in 184467440737095516160 the
        // second last digit 6 does not fit, but the 0 after it would, and taking it would shift
        // the places.
        if (!full && mantissa <= (UINT64_MAX - digit) / 10) {
            mantissa = mantissa * 10 + digit;
            return true;
        }
        full = true;
        return false;
    };
    for (; isDigit(p); ++p, ++digitCount) {
        // A refused integer digit still counts as a place, so the power grows by one. A refused
        // fraction digit below leaves k alone. "12.34" ends with mantissa 1234 and k = -2.
        if (!take(*p - '0')) ++k;
    }
    if (p < end && *p == '.') {
        for (++p; isDigit(p); ++p, ++digitCount) {
            if (take(*p - '0')) --k;
        }
    }
    if (digitCount == 0) return 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        int sign = 1;
        if (q < end && (*q == '+' || *q == '-')) sign = *q++ == '-' ? -1 : 1;
        // An 'e' without digits after it is ignored, so "5e+" reads as 5.
        if (isDigit(q)) {
            int exponent = 0;
            for (; isDigit(q); ++q) {
                // Stops growing at six digits, which keeps exponent from overflowing and is
                // already far outside the range tested below.
                if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
            }
            k += sign * exponent;
        }
    }
    double value = static_cast<double>(mantissa);
    // Beyond these bounds the result is 0. Within them the table indexes below stay valid: -614 is
    // split into two divisions by 10^307.
    if (k > 308 || k < -614) return 0;
    if (k >= 0) {
        value *= kPow10[k];
    } else if (k >= -307) {
        value /= kPow10[-k];
    } else {
        // Powers such as 10^310 are no finite double, so the division takes two steps: k = -310
        // divides by 10^307 and then by 10^3.
        value = value / kPow10[307] / kPow10[-k - 307];
    }
    return negative ? -value : value;
}

}  // namespace

// Construction and assignment.

GBuffer::GBuffer(const char* s) : GBuffer() { AssignText(s, s ? -1 : 0); }

// The default constructor runs first because AssignBytes looks at owned and capacity to decide
// what to reuse or free. A null p or an n of 0 or less gives an empty buffer.
GBuffer::GBuffer(const void* p, int n) : GBuffer() { AssignBytes(p, n, n); }

GBuffer::GBuffer(const GBuffer& other) : GBuffer() { *this = other; }

GBuffer::GBuffer(GBuffer&& other) noexcept
    : data(other.data), length(other.length), capacity(other.capacity), owned(other.owned) {
    // The source must give up the block, or both destructors would free it.
    other.data = nullptr;
    other.length = 0;
    other.capacity = 0;
    other.owned = 0;
}

GBuffer::~GBuffer() { Release(); }

GBuffer::GBuffer(int value) : GBuffer() { SetInteger(value); }

GBuffer::GBuffer(unsigned value) : GBuffer() { SetUnsigned(value); }

GBuffer::GBuffer(long long value) : GBuffer() { SetInteger64(value); }

GBuffer::GBuffer(unsigned long long value) : GBuffer() {
    char text[128];
    int n = std::snprintf(text, sizeof text, "%llu", value);
    AssignText(text, n);
}

GBuffer::GBuffer(double value) : GBuffer() {
    char text[400];
    // Up to six decimals with trailing zeros dropped, so 2.5 gives "2.5". The array exceeds the
    // 330 bytes FormatFixed may need for the largest doubles.
    AssignText(text, FormatFixed(value, 6, text));
}

GBuffer::GBuffer(const GBuffer& format, double value) : GBuffer() { Format(format, value); }

GBuffer& GBuffer::operator=(const GBuffer& other) {
    if (this == &other) return *this;
    // A copy of an owned buffer gets its own bytes. A copy of a borrowed one borrows the same
    // memory, so the lender's memory must outlive both.
    if (other.owned) {
        AssignBytes(other.data, other.length, other.length + 2);
    } else {
        Release();
        data = other.data;
        length = other.length;
        capacity = other.capacity;
    }
    return *this;
}

GBuffer& GBuffer::operator=(GBuffer&& other) noexcept {
    // Without this test a self-move would free the block and then take over the emptied fields.
    if (this == &other) return *this;
    Release();
    data = other.data;
    length = other.length;
    capacity = other.capacity;
    owned = other.owned;
    other.data = nullptr;
    other.length = 0;
    other.capacity = 0;
    other.owned = 0;
    return *this;
}

GBuffer& GBuffer::operator=(const char* s) {
    AssignText(s, s ? -1 : 0);
    return *this;
}

void GBuffer::Assign(const void* p, int n) { AssignBytes(p, n, n); }

// Replaces the content by n bytes at p, copying copyLength of them (the
// terminator or the spare bytes of a copied buffer may follow the content).
void GBuffer::AssignBytes(const void* p, int n, int copyLength) {
    // Clearing keeps an owned block for later use, while a borrowed pointer is dropped. Here n is
    // a length, so the -1 that AssignText accepts would mean empty.
    if (n <= 0 || !p) {
        length = 0;
        if (!owned) {
            data = nullptr;
            capacity = 0;
        }
        return;
    }
    uint32_t need = ExactStorage(n);
    // Up to two bytes after the content may come along. If copyLength is just n, the terminators
    // stay unwritten until GetCString or GetWritableData sets them.
    size_t count = static_cast<size_t>(copyLength) < need ? static_cast<size_t>(copyLength) : need;
    if (owned && capacity >= need) {
        ExposeUpTo(data, capacity, need);
        // memmove, because p may lie in this very block, as when a buffer is assigned a part of
        // itself.
        std::memmove(data, p, count);
    } else {
        char* block = AllocateStorage(need);
        std::memcpy(block, p, count);  // before Release: p may lie in the old block
        ReplaceStorage(block, need);
    }
    length = n;
}

// n -1 measures the text.
void GBuffer::AssignText(const char* text, int n) {
    if (n < 0) {
        size_t measured = std::strlen(text);
        if (measured > static_cast<size_t>(kMaxLength)) ThrowTooLong();
        n = static_cast<int>(measured);
    }
    // The byte after the text is copied too, so text[n] must be readable even when n is given.
    AssignBytes(text, n, n + 1);
}

// Leaves length untouched: Reserve relies on that to keep its content, and other callers set
// length themselves.
void GBuffer::Release() {
    if (owned) {
        // Lifts the sanitizer marking from the whole block before the allocator gets it back.
        ExposeUpTo(data, capacity, capacity);
        FreeStorage(data, capacity);
    }
    data = nullptr;
    capacity = 0;
    owned = 0;
}

// Takes ownership of block, which must come from AllocateStorage with this size. Whatever is still
// needed from the old block must be copied before the call, since it is freed here.
void GBuffer::ReplaceStorage(char* block, uint32_t size) {
    Release();
    data = block;
    capacity = size;
    owned = 1;
}

void GBuffer::Attach(const void* p, int n, int lenderCapacity) {
    if (!p || n <= 0) {
        AssignBytes(nullptr, 0, 0);
        return;
    }
    // p must not point into this buffer's own block, which is freed here.
    Release();
    data = static_cast<char*>(const_cast<void*>(p));  // never written while borrowed
    length = n;
    // A capacity above the length tells GetCString that the byte after the content may be read;
    // with equal values it must not look there.
    capacity = static_cast<uint32_t>(lenderCapacity > n ? lenderCapacity : n);
}

void GBuffer::AttachCString(const char* s) {
    size_t n = s ? std::strlen(s) : 0;
    if (n > static_cast<size_t>(kMaxLength)) ThrowTooLong();
    // Capacity counts the terminator: "abc" gives length 3 and capacity 4, so GetCString can
    // return the lender's pointer without a copy.
    Attach(s, static_cast<int>(n), static_cast<int>(n) + 1);
}

GBuffer& GBuffer::Swap(GBuffer& other) {
    SwapContents(other);
    return *this;
}

// Exchanges the fields by hand, as the bit-field capacity cannot bind to the references std::swap
// takes. No content is copied, and borrowed or owned state moves along.
void GBuffer::SwapContents(GBuffer& other) {
    char* d = data;
    int32_t l = length;
    uint32_t c = capacity;
    uint32_t o = owned;
    data = other.data;
    length = other.length;
    capacity = other.capacity;
    owned = other.owned;
    other.data = d;
    other.length = l;
    other.capacity = c;
    other.owned = o;
}

// Numbers to text.

void GBuffer::SetInteger(int value) {
    char text[128];
    AssignText(text, std::snprintf(text, sizeof text, "%d", value));
}

void GBuffer::SetInteger(int value, int minDigits) {
    char text[1024];
    // minDigits pads with zeros after the sign: -7 with 3 gives "-007".
    int n = std::snprintf(text, sizeof text, "%.*d", minDigits, value);
    // snprintf returns the length the full text would have had, so a cut text is limited to the
    // 1023 characters stored.
    AssignText(text, n < static_cast<int>(sizeof text) ? n : static_cast<int>(sizeof text) - 1);
}

void GBuffer::SetUnsigned(unsigned value) {
    char text[128];
    AssignText(text, std::snprintf(text, sizeof text, "%u", value));
}

void GBuffer::SetInteger64(long long value) {
    char text[128];
    AssignText(text, std::snprintf(text, sizeof text, "%lld", value));
}

void GBuffer::SetNumber(double value) {
    char text[64];
    AssignText(text, FormatNumber(value, text));
}

void GBuffer::SetFixed(int decimals, double value) {
    // The bounds also keep the index into the table of powers valid.
    if (decimals < 0) decimals = 0;
    if (decimals > 18) decimals = 18;  // beyond that the fraction digits no longer fit 64 bits
    char text[400];
    AssignText(text, FormatFixed(value, decimals, text));
}

// The caller's format never reaches printf: it is checked to hold at most one
// floating conversion, and only a conversion rebuilt from the checked flags,
// width and precision is formatted.
void GBuffer::Format(const GBuffer& format, double value) {
    // The result is built in area and assigned at the end, so format may be this buffer itself.
    const char* f = format.GetCString();
    char area[1024];
    const int limit = static_cast<int>(sizeof area) - 1;
    int n = 0;
    bool converted = false;
    // Where the conversion's text lies, and whether it is a decimal one.
    int numberStart = 0;
    int numberEnd = 0;
    bool decimal = false;
    auto put = [&](char c) {
        // Characters beyond 1023 are dropped; the last byte of area is kept for the terminator.
        if (n < limit) area[n++] = c;
    };
    while (*f) {
        if (*f != '%') {
            put(*f++);
            continue;
        }
        ++f;
        if (*f == '%') {
            put(*f++);
            continue;
        }
        // There is one value, so a second conversion would read an argument that was not passed.
        // "%%" is handled above and does not count.
        if (converted) throw GSimpleException(kInvalidParameter);
        char spec[32];
        int s = 0;
        spec[s++] = '%';
        // The test of *f comes first because strchr also finds the terminating zero of its set.
        while (*f && std::strchr("-+ #0", *f)) {
            if (s < 8) spec[s++] = *f;  // repeated flags mean nothing more
            ++f;
        }
        for (int digits = 0; *f >= '0' && *f <= '9'; ++f) {
            // With at most 7 flags, 4 width and 4 precision digits, spec needs 19 bytes at most
            // and stays within its 32.
            if (++digits > 4) throw GSimpleException(kInvalidParameter);
            spec[s++] = *f;
        }
        if (*f == '.') {
            spec[s++] = *f++;
            for (int digits = 0; *f >= '0' && *f <= '9'; ++f) {
                if (++digits > 4) throw GSimpleException(kInvalidParameter);
                spec[s++] = *f;
            }
        }
        if (*f == 'l') ++f;  // "%lf" is "%f"
        // Also rejects '*', which would make snprintf fetch a width or precision that is not
        // passed.
        if (!*f || !std::strchr("fFeEgGaA", *f)) throw GSimpleException(kInvalidParameter);
        decimal = std::strchr("fFgG", *f) != nullptr;
        spec[s++] = *f++;
        spec[s] = 0;
        numberStart = n;
        int written = std::snprintf(area + n, sizeof area - n, spec, value);
        // On truncation written exceeds what was stored, so n stops at limit and the size passed
        // to snprintf stays at least 1.
        if (written > 0) n = n + written < limit ? n + written : limit;
        numberEnd = n;
        converted = true;
    }
    // Only zeros of a decimal fraction go: not the binary exponent of "%a"
    // ("0x1.8p+10" is no "0x1.8p+1"), not zeros of the text around it.
    if (decimal && numberEnd == n && std::memchr(area + numberStart, '.', numberEnd - numberStart) &&
        !std::memchr(area, 'e', n) && !std::memchr(area, 'E', n)) {
        // Trims "2.500" to "2.5" only when the conversion ends the text and has a point, so "%.3f
        // s" keeps its zeros and "100" stays whole. The search for 'e' covers the whole text: with
        // "Value %.3f" the zeros stay as well.
        n = numberStart + TrimFraction(area + numberStart, numberEnd - numberStart);
    }
    area[n] = 0;
    AssignText(area, n);
}

// Storage.

int GBuffer::GetCapacity() const { return static_cast<int>(owned ? capacity - 2 : capacity); }

void GBuffer::Reserve(int n) {
    if (n < 0) ThrowTooLong();
    // Compared in 64 bits so that n + 2 cannot overflow. A borrowed buffer with enough capacity
    // stays borrowed.
    if (capacity >= static_cast<int64_t>(n) + 2) {
        if (owned) ExposeUpTo(data, capacity, static_cast<int64_t>(n) + 2);
        return;
    }
    uint32_t size = ExactStorage(n);
    if (size < 8) size = 8;
    char* block = AllocateStorage(size);
    // The content fits even if it is longer than n: capacity is below n + 2 here, so length is at
    // most n + 1.
    if (length > 0) std::memcpy(block, data, length);
    ReplaceStorage(block, size);
}

void GBuffer::SetLength(int n) {
    // Bytes gained by a longer length are not initialized; the caller has to fill them.
    Reserve(n);
    length = n;
}

// Copies borrowed content into storage of its own.
void GBuffer::MakeOwned() const {
    // A null buffer stays null, so callers that write afterwards must allow for that. Otherwise a
    // const call can change data, and pointers fetched earlier still refer to the lender's memory.
    if (owned || !data) return;
    uint32_t size = ExactStorage(length);
    char* block = AllocateStorage(size);
    std::memcpy(block, data, length);
    data = block;
    capacity = size;
    owned = 1;
}

const char* GBuffer::GetCString() const {
    if (!data) return "";
    if (!owned) {
        // Borrowed text is returned as it is when the lender has a zero right after the content;
        // otherwise it is copied, since the lender's memory must not be written.
        if (static_cast<uint32_t>(length) != capacity && data[length] == 0) return data;
        MakeOwned();
    }
    // Written only when not there yet: threads may ask a shared constant
    // buffer for its text at once.
    if (data[length] != 0) data[length] = 0;
    // The second zero completes a 16-bit terminator for content made of units.
    if (data[length + 1] != 0) data[length + 1] = 0;
    return data;
}

char* GBuffer::GetWritableData() {
    if (!data) {
        // Reset at each call because earlier callers may have written here. What is written to
        // these bytes does not become content of the buffer.
        gEmptyWritable[0] = 0;
        gEmptyWritable[1] = 0;
        return gEmptyWritable;
    }
    MakeOwned();
    data[length] = 0;
    data[length + 1] = 0;
    return data;
}

void GBuffer::SetUInt16At(int unitIndex, uint16_t value) {
    G_CHECK_INDEX("GBuffer::SetUInt16At", unitIndex, length / 2);
    // Must come before the offset test, which needs the capacity of the block actually written.
    MakeOwned();
    int64_t offset = 2 * static_cast<int64_t>(unitIndex);
    if (!data || offset < 0 || offset + 2 > capacity) return;  // never outside the block
    std::memcpy(data + offset, &value, 2);
}

// Appending and editing.

void GBuffer::Append(const void* p, int n) {
    if (!p || n <= 0) return;
    int64_t newLength = static_cast<int64_t>(length) + n;
    if (newLength > kMaxLength) ThrowTooLong();
    if (owned && capacity >= newLength + 2) {
        // The two terminator bytes are exposed along with the new content, since GetCString
        // touches them later.
        ExposeUpTo(data, capacity, newLength + 2);
        std::memmove(data + length, p, n);
    } else {
        // Borrowed content takes this path even if the lender has room. Appending 5 bytes to 10
        // needs 17 with terminators and allocates 22, so later appends can work in place.
        uint32_t size = GrowthStorage(newLength);
        char* block = AllocateStorage(size);
        if (length > 0) std::memcpy(block, data, length);
        std::memcpy(block + length, p, n);  // p may lie in the old block
        ReplaceStorage(block, size);
        MarkSpare(block, size, newLength + 2);
    }
    length = static_cast<int32_t>(newLength);
}

GBuffer& GBuffer::operator+=(const GBuffer& other) {
    Append(other.data, other.length);
    return *this;
}

GBuffer& GBuffer::operator+=(const char* s) {
    if (s) {
        size_t n = std::strlen(s);
        if (n > static_cast<size_t>(kMaxLength)) ThrowTooLong();
        Append(s, static_cast<int>(n));
    }
    return *this;
}

GBuffer& GBuffer::operator+=(char c) {
    if (!owned) {
        Append(&c, 1);
        return *this;
    }
    if (static_cast<int64_t>(length) + 3 > capacity) {
        // Asks for about a third more, which keeps repeated appends from copying at each
        // character: a full block of 8 with length 6 gives want 9 and a new block of 11.
        int64_t want = static_cast<int64_t>(length) + (length + 1) / 3 + 1;
        if (want > kMaxLength) want = static_cast<int64_t>(length) + 1;
        Reserve(static_cast<int>(want));
    }
    // Needed for blocks that Append or Replace left with marked spare bytes; a block fresh from
    // Reserve is already addressable.
    ExposeUpTo(data, capacity, static_cast<int64_t>(length) + 3);
    data[length++] = c;
    return *this;
}

void GBuffer::AppendUInt16(uint16_t value) {
    if (!owned) {
        Append(&value, 2);
        return;
    }
    // Room is needed for the unit's two bytes plus the two terminators, hence 4 where the single
    // character needs 3.
    if (static_cast<int64_t>(length) + 4 > capacity) {
        int64_t want = static_cast<int64_t>(length) + (length + 2) / 3 + 2;
        if (want > kMaxLength) want = static_cast<int64_t>(length) + 2;
        Reserve(static_cast<int>(want));
    }
    ExposeUpTo(data, capacity, static_cast<int64_t>(length) + 4);
    std::memcpy(data + length, &value, 2);
    length += 2;
}

void GBuffer::Replace(int pos, int count, const void* p, int n) {
    assert(pos >= 0 && count >= 0 && static_cast<int64_t>(pos) + count <= length);
    // Out-of-range positions are the caller's fault; they are kept inside the
    // content so that nothing is written outside the block.
    if (pos < 0) pos = 0;
    if (pos > length) pos = length;
    if (count < 0) count = 0;
    // Written as a subtraction because pos + count could overflow int.
    if (count > length - pos) count = length - pos;
    if (!p || n < 0) n = 0;
    // Nothing to remove and nothing to insert: avoids allocating a block for an empty buffer.
    if (!data && n == 0) return;
    const char* src = static_cast<const char*>(p);
    int64_t newLength = static_cast<int64_t>(length) - count + n;
    if (newLength > kMaxLength) ThrowTooLong();
    int tail = length - pos - count;
    if (owned && capacity >= newLength + 2) {
        const uintptr_t from = reinterpret_cast<uintptr_t>(src);
        const uintptr_t block = reinterpret_cast<uintptr_t>(data);
        // Compared as integers because ordering pointers into different objects has no guaranteed
        // result.
        if (n > 0 && from + n > block && from < block + capacity) {
            GBuffer copy(p, n);  // the inserted bytes lie in the part that moves
            // The copy has storage of its own, so the nested call cannot take this branch again.
            Replace(pos, count, copy.data, n);
            return;
        }
        ExposeUpTo(data, capacity, newLength + 2);
        // The tail moves before the insertion overwrites it. Replacing 2 bytes at 1 of "abcdef" by
        // "XYZ" moves "def" from 3 to 4 and gives "aXYZdef".
        std::memmove(data + pos + n, data + pos + count, tail);
        if (n > 0) std::memcpy(data + pos, src, n);
    } else {
        uint32_t size = GrowthStorage(newLength);
        char* block = AllocateStorage(size);
        if (pos > 0) std::memcpy(block, data, pos);
        // src may lie in the old block without a copy here, as that block is freed only by
        // ReplaceStorage.
        if (n > 0) std::memcpy(block + pos, src, n);
        if (tail > 0) std::memcpy(block + pos + n, data + pos + count, tail);
        ReplaceStorage(block, size);
        MarkSpare(block, size, newLength + 2);
    }
    length = static_cast<int32_t>(newLength);
}

void GBuffer::Replace(int pos, int count, const GBuffer& replacement) {
    Replace(pos, count, replacement.data, replacement.length);
}

void GBuffer::Remove(int pos, int count) { Replace(pos, count, nullptr, 0); }

bool GBuffer::ReplaceAll(int start, const GBuffer& find, const GBuffer& replacement) {
    // Find reports an empty needle at 0 every time, so the loop below would not end.
    if (find.length == 0) return false;
    // Either argument may be this buffer, which changes as we go.
    GBuffer findCopy;
    GBuffer replacementCopy;
    const GBuffer& what = &find == this ? (findCopy = find) : find;
    const GBuffer& with = &replacement == this ? (replacementCopy = replacement) : replacement;
    bool replaced = false;
    // The search resumes after the inserted text, so replacements are not searched again: "aa"
    // with "a" replaced by "aa" becomes "aaaa".
    for (int pos = Find(what, start); pos >= 0; pos = Find(what, pos + with.length)) {
        Replace(pos, what.length, with);
        replaced = true;
    }
    return replaced;
}

bool GBuffer::ReplaceChar(int start, char from, char to) {
    bool found = false;
    for (int i = start < 0 ? 0 : start; i < length; ++i) {
        if (data[i] != from) continue;
        // Done at the first match, so borrowed content without a match is not copied. data may
        // change here and is therefore read anew in each round.
        MakeOwned();
        data[i] = to;
        found = true;
    }
    return found;
}

GBuffer GBuffer::Mid(int pos, int count) const {
    GBuffer out;
    MidInto(pos, count, out);
    return out;
}

void GBuffer::MidInto(int pos, int count, GBuffer& out) const {
    if (pos < 0) pos = 0;
    if (pos >= length) {
        out.Assign(nullptr, 0);
        return;
    }
    // A negative or too large count means up to the end. out may be this buffer, since Assign
    // copes with overlapping bytes.
    if (count < 0 || count > length - pos) count = length - pos;
    out.Assign(data + pos, count);
}

// Searching.

int GBuffer::Find(const GBuffer& needle, int start, bool units) const {
    // An empty needle is found at 0 whatever start is. With units set, both start and the result
    // count 16-bit units, not bytes.
    if (needle.length == 0) return 0;
    if (length == 0) return -1;
    if (start < 0) start = 0;
    const int size = needle.length;
    if (!units) {
        if (size > length) return -1;
        const char first = needle.data[0];
        for (int i = start; i <= length - size; ++i) {
            // The searched span covers just the positions where the needle still fits: length 10,
            // size 3 and i = 2 leave the 6 positions 2 to 7.
            const void* hit = std::memchr(data + i, first, length - size - i + 1);
            if (!hit) return -1;
            i = static_cast<int>(static_cast<const char*>(hit) - data);
            if (std::memcmp(data + i, needle.data, size) == 0) return i;
        }
        return -1;
    }
    // The shift rounds down where / 2 would round toward zero: length 3 and size 4 give -1, so no
    // position is tried, while division would give 0 and compare past the content.
    const int last = (length - size) >> 1;
    if (size < 4) {
        // A short needle is compared as its first unit only.
        char pair[2] = {needle.data[0], size > 1 ? needle.data[1] : char(0)};
        const uint16_t unit = LoadUnit(pair);
        for (int i = start; i <= last; ++i) {
            // The first test keeps the read inside the content: a one-byte needle in 3 bytes gives
            // last = 1, but unit 1 would need byte 3.
            if (2 * i + 1 < length && LoadUnit(data + 2 * i) == unit) return i;
        }
        return -1;
    }
    // An odd last byte of the needle is not compared, so a needle of 5 bytes matches on its first
    // 4.
    const size_t compared = 2 * static_cast<size_t>(size / 2);
    for (int i = start; i <= last; ++i) {
        if (std::memcmp(data + 2 * i, needle.data, compared) == 0) return i;
    }
    return -1;
}

int GBuffer::FindChar(char c, int start) const {
    if (start < 0) start = 0;
    if (start >= length) return -1;
    const void* hit = std::memchr(data + start, c, length - start);
    return hit ? static_cast<int>(static_cast<const char*>(hit) - data) : -1;
}

int GBuffer::FindUInt16(uint16_t u, int startUnit) const {
    // An odd last byte forms no unit and is not searched.
    const int units = length / 2;
    for (int i = startUnit < 0 ? 0 : startUnit; i < units; ++i) {
        if (LoadUnit(data + 2 * i) == u) return i;
    }
    return -1;
}

int GBuffer::ReverseFindChar(char c, int limit) const {
    // limit is the last position tried, inclusive. For an empty buffer it becomes -1 and the loop
    // does not run.
    if (limit >= length) limit = length - 1;
    for (int i = limit; i >= 0; --i) {
        if (data[i] == c) return i;
    }
    return -1;
}

int GBuffer::ReverseFindUInt16(uint16_t u, int limitUnit) const {
    const int units = length / 2;
    if (limitUnit >= units) limitUnit = units - 1;
    for (int i = limitUnit; i >= 0; --i) {
        if (LoadUnit(data + 2 * i) == u) return i;
    }
    return -1;
}

int GBuffer::FindAnyOf(const char* set, int n, int start) const {
    if (start < 0) start = 0;
    if (start >= length || n <= 0 || !set) return -1;
    for (int i = start; i < length; ++i) {
        // memchr with n, so the set may contain zero bytes.
        if (std::memchr(set, data[i], n)) return i;
    }
    return -1;
}

int GBuffer::FindAnyOfUInt16(const uint16_t* set, int n, int startUnit) const {
    const int units = length / 2;
    if (startUnit < 0) startUnit = 0;
    if (startUnit >= units || n <= 0 || !set) return -1;
    for (int i = startUnit; i < units; ++i) {
        const uint16_t u = LoadUnit(data + 2 * i);
        for (int j = 0; j < n; ++j) {
            if (set[j] == u) return i;
        }
    }
    return -1;
}

int GBuffer::FindFirstNotOf(const char* set, int n, int start) const {
    if (start < 0) start = 0;
    if (start >= length) return -1;
    // No byte belongs to an empty set, so the first one tried already qualifies; FindAnyOf returns
    // -1 in that case.
    if (n <= 0 || !set) return start;
    for (int i = start; i < length; ++i) {
        if (!std::memchr(set, data[i], n)) return i;
    }
    return -1;
}

int GBuffer::FindFirstNotOfUInt16(const uint16_t* set, int n, int startUnit) const {
    const int units = length / 2;
    if (startUnit < 0) startUnit = 0;
    if (startUnit >= units) return -1;
    if (n <= 0 || !set) return startUnit;
    for (int i = startUnit; i < units; ++i) {
        const uint16_t u = LoadUnit(data + 2 * i);
        bool inSet = false;
        // Stops at the first equal member of the set.
        for (int j = 0; j < n && !inSet; ++j) inSet = set[j] == u;
        if (!inSet) return i;
    }
    return -1;
}

// Comparison and hashing.

bool GBuffer::operator==(const GBuffer& other) const {
    // The length test spares memcmp a null data pointer when both buffers are empty.
    return length == other.length && (length == 0 || std::memcmp(data, other.data, length) == 0);
}

int GBuffer::Compare(const GBuffer& other) const {
    const int common = length < other.length ? length : other.length;
    if (common > 0) {
        // Bytes compare as unsigned, so 0x80 sorts after 'z'. If one content starts with the
        // other, the shorter is less: "ab" before "abc". Callers may rely on the sign of the
        // result, not its size.
        int c = std::memcmp(data, other.data, common);
        if (c != 0) return c;
    }
    return length < other.length ? -1 : (length > other.length ? 1 : 0);
}

uint32_t GBuffer::Hash() const {
    const uint32_t m = 0x5BD1E995;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    uint32_t h = static_cast<uint32_t>(length);
    int rest = length;
    for (; rest >= 4; rest -= 4, p += 4) {
        // Built byte by byte, so the hash is the same on either byte order and needs no alignment.
        uint32_t k = p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        k *= m;
        k ^= k >> 24;
        k *= m;
        h = (h * m) ^ k;
    }
    // Mixes in the 1 to 3 bytes left over: 7 bytes take one round above and then enter at case 3.
    // With no rest, the multiplication is skipped too.
    switch (rest) {
        case 3:
            h ^= uint32_t(p[2]) << 16;
            [[fallthrough]];
        case 2:
            h ^= uint32_t(p[1]) << 8;
            [[fallthrough]];
        case 1:
            h ^= p[0];
            h *= m;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

// Text to numbers.

long GBuffer::ToLong() const { return std::strtol(GetCString(), nullptr, 10); }

int64_t GBuffer::ToInteger() const {
    // Reads up to length and needs no terminator, so borrowed content is not copied. "  -42abc"
    // gives -42, and text without digits gives 0.
    int i = 0;
    while (i < length && GIsWhiteSpace(data[i])) ++i;
    bool negative = false;
    if (i < length && (data[i] == '+' || data[i] == '-')) negative = data[i++] == '-';
    uint64_t value = 0;  // wraps on overflow
    for (; i < length && data[i] >= '0' && data[i] <= '9'; ++i) value = value * 10 + (data[i] - '0');
    // Negating in unsigned arithmetic also handles -9223372036854775808, whose magnitude has no
    // positive int64_t.
    return static_cast<int64_t>(negative ? 0 - value : value);
}

double GBuffer::ToDouble() const { return data ? ParseDouble(data, data + length) : 0; }

GBuffer operator+(const GBuffer& left, const GBuffer& right) {
    // If left is borrowed, result first borrows the same memory, and appending then moves it to a
    // block of its own. With an empty right nothing is appended, so the result still depends on
    // the lender.
    GBuffer result(left);
    result += right;
    return result;
}
