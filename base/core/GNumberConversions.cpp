#include "base/core/GNumberConversions.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GRegEx.h"
#include "base/core/GString.h"
#include "base/core/GStringUtils.h"
#include "base/io/GEncoding.h"
#include "base/platform/PMacPlatform.h"

namespace {

std::atomic<bool> gLineEndHasCR{false};
std::atomic<bool> gLineEndHasLF{false};

constexpr uint16_t kTab = 9;
constexpr uint16_t kLF = 10;
constexpr uint16_t kCR = 13;
constexpr uint16_t kQuote = '"';
constexpr uint16_t kApostrophe = '\'';
constexpr uint16_t kBackslash = '\\';

// Reads and writes either bytes or 16-bit units in host order, so that each
// conversion is written once for both forms.
struct ByteUnits {
    static int Count(const GBuffer& b) { return b.GetLength(); }
    static uint16_t Get(const GBuffer& b, int i) { return static_cast<uint8_t>(b.GetData()[i]); }
    static void Put(GBuffer& out, uint16_t u) { out += static_cast<char>(u); }
    // Bytes that do not make a whole unit; none for bytes.
    static int Tail(const GBuffer&) { return 0; }
};

struct WideUnits {
    static int Count(const GBuffer& b) { return b.GetLength() / 2; }
    static uint16_t Get(const GBuffer& b, int i) {
        uint16_t u;
        std::memcpy(&u, b.GetData() + 2 * i, 2);
        return u;
    }
    static void Put(GBuffer& out, uint16_t u) { out.AppendUInt16(u); }
    static int Tail(const GBuffer& b) { return b.GetLength() % 2; }
};

// An odd byte behind the last whole unit is carried over unchanged.
template <class U>
void FinishInto(const GBuffer& source, GBuffer& out, GBuffer& buffer) {
    if (int tail = U::Tail(source)) out.Append(source.GetData() + source.GetLength() - tail, tail);
    buffer.SwapContents(out);
}

template <class U>
void Escape(GBuffer& buffer) {
    const int n = U::Count(buffer);
    GBuffer out;
    out.Reserve(buffer.GetLength() + buffer.GetLength() / 8 + 8);
    for (int i = 0; i < n; ++i) {
        uint16_t u = U::Get(buffer, i);
        switch (u) {
            case kTab:
                U::Put(out, kBackslash);
                U::Put(out, 't');
                break;
            case kLF:
            case kCR:
                U::Put(out, kBackslash);
                U::Put(out, 'n');
                // CR LF and LF CR are one line end.
                if (i + 1 < n && U::Get(buffer, i + 1) == (u == kLF ? kCR : kLF)) ++i;
                break;
            case kQuote:
            case kBackslash:
                U::Put(out, kBackslash);
                U::Put(out, u);
                break;
            default:
                U::Put(out, u);
        }
    }
    FinishInto<U>(buffer, out, buffer);
}

template <class U>
void Unescape(GBuffer& buffer) {
    const bool cr = gLineEndHasCR.load(std::memory_order_relaxed);
    const bool lf = gLineEndHasLF.load(std::memory_order_relaxed);
    const int n = U::Count(buffer);
    GBuffer out;
    out.Reserve(buffer.GetLength());
    for (int i = 0; i < n; ++i) {
        uint16_t u = U::Get(buffer, i);
        if (!(u == 0x5C || u == 0x80 || u == 0xA5) || i + 1 == n) {
            U::Put(out, u);
            continue;
        }
        uint16_t v = U::Get(buffer, ++i);
        switch (v) {
            case kQuote:
            case kApostrophe:
            case kBackslash:
                U::Put(out, v);
                break;
            case 'n':
                if (cr) U::Put(out, kCR);
                if (lf) U::Put(out, kLF);
                break;
            case 't':
                U::Put(out, kTab);
                break;
            default:
                U::Put(out, u);
                U::Put(out, v);
        }
    }
    FinishInto<U>(buffer, out, buffer);
}

template <class U>
void ConvertLineEnds(GBuffer& buffer) {
    const bool cr = gLineEndHasCR.load(std::memory_order_relaxed);
    const bool lf = gLineEndHasLF.load(std::memory_order_relaxed);
    const int n = U::Count(buffer);
    GBuffer out;
    out.Reserve(cr && lf ? (buffer.GetLength() > GBuffer::kMaxLength / 2 ? GBuffer::kMaxLength
                                                                         : 2 * buffer.GetLength())
                         : buffer.GetLength());
    for (int i = 0; i < n; ++i) {
        uint16_t u = U::Get(buffer, i);
        if (u != kCR && u != kLF) {
            U::Put(out, u);
            continue;
        }
        if (u == kCR && i + 1 < n && U::Get(buffer, i + 1) == kLF) ++i;
        if (cr) U::Put(out, kCR);
        if (lf) U::Put(out, kLF);
    }
    FinishInto<U>(buffer, out, buffer);
}

// Drops trailing '0' characters and then a trailing '.'; text holds a '.'.
int TrimZeros(const char* text, int n) {
    while (n > 0 && text[n - 1] == '0') --n;
    if (n > 0 && text[n - 1] == '.') --n;
    return n;
}

// 1e-16 < a < 0.1: "0." and the decimal digits of a up to the sixth
// significant one, cut off there. The digits are the shortest ones that
// read back as a, so a value written as 0.009 stays 0.009 instead of
// becoming 0.00899999 through binary rounding.
int FormatSmall(double a, char* text) {
    char digits[64];
    std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, a, std::chars_format::scientific);
    *r.ptr = 0;
    const char* e = std::strchr(digits, 'e');
    int exponent = e ? std::atoi(e + 1) : 0;
    int n = 0;
    text[n++] = '0';
    text[n++] = '.';
    for (int i = -exponent - 1; i > 0; --i) text[n++] = '0';
    int significant = 0;
    for (const char* p = digits; p != e && *p && significant < 6; ++p) {
        if (*p < '0' || *p > '9') continue;
        text[n++] = *p;
        ++significant;
    }
    return TrimZeros(text, n);
}

constexpr const char* kNumberPattern =
    "[+-]?(([0-9]+)|((([0-9]*\\.[0-9]+)|([0-9]+\\.))([eE][+-]?[0-9]+)?)|([0-9]+[eE][+-]?[0-9]+))";

GBuffer Roman(int n, bool upper) {
    GBuffer out;
    if (n <= 0) return out;
    auto put = [&](const char* s) {
        for (; *s; ++s) out += upper ? static_cast<char>(*s - 'a' + 'A') : *s;
    };
    for (; n >= 1000; n -= 1000) put("m");
    if (n >= 900) {
        put("cm");
        n -= 900;
    } else if (n >= 500) {
        put("d");
        n -= 500;
    } else if (n >= 400) {
        put("cd");
        n -= 400;
    }
    for (; n >= 100; n -= 100) put("c");
    if (n >= 90) {
        put("xc");
        n -= 90;
    } else if (n >= 50) {
        put("l");
        n -= 50;
    } else if (n >= 40) {
        put("xl");
        n -= 40;
    }
    for (; n >= 10; n -= 10) put("x");
    if (n == 9) {
        put("ix");
        n = 0;
    } else if (n >= 5) {
        put("v");
        n -= 5;
    } else if (n == 4) {
        put("iv");
        n = 0;
    }
    for (; n >= 1; --n) put("i");
    return out;
}

}  // namespace

// Escapes and line ends.

void GEscapeUnicodeText(GBuffer& buffer) { Escape<WideUnits>(buffer); }
void GEscapeText(GBuffer& buffer) { Escape<ByteUnits>(buffer); }
void GUnescapeUnicodeText(GBuffer& buffer) { Unescape<WideUnits>(buffer); }
void GUnescapeText(GBuffer& buffer) { Unescape<ByteUnits>(buffer); }

bool GIsEscapeIntroducer(uint8_t byte) { return byte == 0x5C || byte == 0x80 || byte == 0xA5; }

void GSetLineEndFlags(bool cr, bool lf) {
    gLineEndHasCR.store(cr, std::memory_order_relaxed);
    gLineEndHasLF.store(lf, std::memory_order_relaxed);
}

bool GLineEndHasCR() { return gLineEndHasCR.load(std::memory_order_relaxed); }
bool GLineEndHasLF() { return gLineEndHasLF.load(std::memory_order_relaxed); }

GString GLineEnding() {
    GBuffer text;
    if (PMacPlatform::LineEndHasCR()) text += '\r';
    if (PMacPlatform::LineEndHasLF()) text += '\n';
    return GString(text);
}

void GConvertUnicodeLineEnds(GBuffer& buffer) { ConvertLineEnds<WideUnits>(buffer); }
void GConvertLineEnds(GBuffer& buffer) { ConvertLineEnds<ByteUnits>(buffer); }

void GFlattenUnicodeLineEnds(GBuffer& buffer) {
    const uint16_t replacement = GEncoding::GetReplacementChar();
    const int n = WideUnits::Count(buffer);
    GBuffer out;
    out.Reserve(buffer.GetLength() > GBuffer::kMaxLength - 10 ? GBuffer::kMaxLength
                                                              : buffer.GetLength() + 10);
    for (int i = 0; i < n; ++i) {
        uint16_t u = WideUnits::Get(buffer, i);
        if (u != kCR && u != kLF) {
            out.AppendUInt16(u);
            continue;
        }
        if (i + 1 < n && WideUnits::Get(buffer, i + 1) == (u == kCR ? kLF : kCR)) ++i;
        out.AppendUInt16(replacement);
    }
    FinishInto<WideUnits>(buffer, out, buffer);
}

// Numbers.

void GRealFormatText(int decimals, char* out) {
    if (decimals < 0 || decimals > 99) throw GSimpleException(GExceptionCode::kInvalidParameter);
    std::snprintf(out, 7, "%%1.%df", decimals);
}

bool GIsNumberSyntax(const GBuffer& text) {
    static const GBuffer pattern(kNumberPattern);
    return GRegEx::Match(text, pattern);
}

void GBuffer::FormatReal(bool trailingBlank, double x) {
    char text[80];
    int n;
    const double a = std::fabs(x);
    if (x == 0 || std::isnan(x) || a <= 1e-16) {
        text[0] = '0';
        n = 1;
    } else if (a >= 0.1 && a <= 9999.99999) {
        const long long c = static_cast<long long>(a * 100000.0 + 0.5);
        n = 0;
        if (x < 0 && c != 0) text[n++] = '-';
        // At most 10000 before the point and five digits after it.
        n = static_cast<int>(std::to_chars(text + n, text + sizeof text, c / 100000).ptr - text);
        text[n++] = '.';
        long long fraction = c % 100000;
        for (int i = 4; i >= 0; --i) {
            text[n + i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        n = TrimZeros(text, n + 5);
    } else if (a < 0.1) {
        n = 0;
        if (x < 0) text[n++] = '-';
        n += FormatSmall(a, text + n);
    } else {
        const double v = x > 1e50 ? 1e50 : (x < -1e50 ? -1e50 : x);
        // Five decimals as "%1.5lf" gives them, but whatever the locale.
        n = static_cast<int>(std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 5).ptr -
                             text);
        n = TrimZeros(text, n);
    }
    if (trailingBlank) text[n++] = ' ';
    Assign(text, n);
}

// Buffer conversions.

GBuffer::GBuffer(const char* text, GEncoding& encoding) : GBuffer() {
    GString(text, &encoding, true).ConvertTo(*this, GEncoding::GetUnicode());
}

GBuffer::GBuffer(const GBuffer& bytes, GEncoding& encoding) : GBuffer() {
    GString(bytes, &encoding, true).ConvertTo(*this, GEncoding::GetUnicode());
}

void GBuffer::ByteSwapUnits() {
    const int units = length / 2;
    if (units == 0) return;
    char* p = GetWritableData();
    for (int i = 0; i < units; ++i) std::swap(p[2 * i], p[2 * i + 1]);
}

void GBuffer::SwapBytes16() { ByteSwapUnits(); }

void GBuffer::Split(const GArray<char>& separators, GArray<GBuffer>& out, bool keepEmpty) const {
    // This buffer may be one of out's elements.
    const GBuffer source(*this);
    out.SetSize(0);
    const int count = separators.GetCount();
    GBuffer token;
    for (int i = 0; i < source.GetLength(); ++i) {
        const char c = source.GetData()[i];
        const bool separator = count == 1 ? c == separators[0] : (count > 1 && separators.Contains(c));
        if (!separator) {
            token += c;
            continue;
        }
        if (keepEmpty || token.GetLength() > 0) out.Append(token);
        token.Assign(nullptr, 0);
    }
    if (keepEmpty || token.GetLength() > 0) out.Append(token);
}

void GBuffer::Join(const GArray<GBuffer>& parts, const GBuffer& separator, GBuffer& out) {
    GBuffer joined;
    for (int i = 0; i < parts.GetCount(); ++i) {
        if (i > 0) joined += separator;
        joined += parts[i];
    }
    out.SwapContents(joined);
}

void GBuffer::TrimLeft() {
    int i = 0;
    while (i < length && GIsWhiteSpace(GetData()[i])) ++i;
    if (i > 0) Remove(0, i);
}

void GBuffer::TrimRight() {
    int n = length;
    while (n > 0 && GIsWhiteSpace(GetData()[n - 1])) --n;
    if (n < length) Remove(n, length - n);
}

void GBuffer::TrimTrailingZeros(bool units) {
    const char* p = GetData();
    int n = length;
    if (units) {
        n -= n % 2;
        while (n >= 2 && p[n - 1] == 0 && p[n - 2] == 0) n -= 2;
    } else {
        while (n > 0 && p[n - 1] == 0) --n;
    }
    if (n < length) Remove(n, length - n);
}

const char* GBuffer::ToPascalString() {
    if (length > 255) Remove(255, length - 255);
    const char count = static_cast<char>(static_cast<uint8_t>(length));
    Replace(0, 0, &count, 1);
    return GetCString();
}

void GBuffer::CopyBits(int sourceBit, int bitCount, GBuffer& out, int targetBit) const {
    const int64_t available = int64_t{8} * length;
    if (sourceBit < 0 || sourceBit >= available || bitCount <= 0 || targetBit < 0) return;
    const int64_t n = bitCount < available - sourceBit ? bitCount : available - sourceBit;
    // The whole target field must lie inside out, however far beyond its end
    // it starts.
    const int64_t needed = (targetBit + n + 7) / 8;
    if (needed > kMaxLength) throw GSimpleException(GExceptionCode::kBufferTooLong);
    const GBuffer copy = (&out == this) ? GBuffer(GetData(), length) : GBuffer();
    const uint8_t* src = reinterpret_cast<const uint8_t*>(&out == this ? copy.GetData() : GetData());
    const int old = out.GetLength();
    if (needed > old) {
        out.SetLength(static_cast<int>(needed));
        std::memset(out.GetWritableData() + old, 0, static_cast<size_t>(needed - old));
    }
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.GetWritableData());
    for (int64_t i = 0; i < n; ++i) {
        const int64_t s = sourceBit + i;
        const int64_t t = targetBit + i;
        const uint8_t mask = static_cast<uint8_t>(1u << (t % 8));
        if ((src[s / 8] >> (s % 8)) & 1)
            dst[t / 8] |= mask;
        else
            dst[t / 8] &= static_cast<uint8_t>(~mask);
    }
}

// Escaped lists.

void GJoinEscaped(const GArray<GBuffer>& parts, GBuffer& out) {
    GBuffer text;
    if (parts.GetCount() > 0) {
        text += "#|";
        for (int i = 0; i < parts.GetCount(); ++i) {
            if (i > 0) text += '|';
            const GBuffer& part = parts[i];
            for (int k = 0; k < part.GetLength(); ++k) {
                const char c = part.GetData()[k];
                if (c == '|' || c == '#') text += '#';
                text += c;
            }
        }
    }
    out.SwapContents(text);
}

void GSplitEscaped(const GBuffer& text, GArray<GBuffer>& out) {
    // text may be one of out's elements.
    const GBuffer source(text);
    out.SetSize(0);
    // "#|" alone is the list of one empty part, as GJoinEscaped writes it.
    if (source.GetLength() < 2) return;
    const char* p = source.GetData();
    const char escape = p[0];
    const char separator = p[1];
    GBuffer part;
    for (int i = 2; i < source.GetLength(); ++i) {
        const char c = p[i];
        if (c == separator) {
            out.Append(part);
            part.Assign(nullptr, 0);
        } else if (c == escape) {
            if (i + 1 < source.GetLength()) part += p[++i];
        } else {
            part += c;
        }
    }
    out.Append(part);
}

// Roman numerals.

GBuffer GRomanLowercase(int n) { return Roman(n, false); }
GBuffer GRomanUppercase(int n) { return Roman(n, true); }
