#include "fonts/cff/GFCFFNumbers.h"

#include <cmath>
#include <cstring>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"

namespace {

// Powers of ten that a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Beyond this a real is 0 or infinite anyway; the steps are bounded so that
// a long exponent costs nothing.
constexpr int32_t kMaxExponentSteps = 400;
constexpr uint32_t kMantissaBound = 429496729;

// mantissa x 10^exponent, one rounding while the power is exact.
double Scale(double mantissa, int32_t exponent) {
    if (exponent == 0) return mantissa;
    const int32_t steps = exponent < 0 ? -exponent : exponent;
    if (steps <= 22) return exponent > 0 ? mantissa * kExactPowers[steps] : mantissa / kExactPowers[steps];
    double value = mantissa;
    for (int32_t i = 0; i < steps && value != 0 && std::isfinite(value); ++i)
        value = exponent > 0 ? value * 10 : value / 10;
    return value;
}

// A real operand: p at the 30 byte. The length, or -1.
int32_t DecodeReal(const uint8_t* p, const uint8_t* end, double& value) {
    const uint8_t* q = p + 1;
    bool high = true;
    auto next = [&](int& nibble) {
        if (q >= end) return false;
        nibble = high ? *q >> 4 : *q & 0x0F;
        if (!high) ++q;
        high = !high;
        return true;
    };
    int nibble;
    if (!next(nibble)) return -1;
    bool negative = false;
    if (nibble == 0xE) {
        negative = true;
        if (!next(nibble)) return -1;
    }
    uint32_t mantissa = 0;
    int32_t exponent = 0;
    for (; nibble <= 9;) {
        if (mantissa < kMantissaBound) {
            mantissa = mantissa * 10 + static_cast<uint32_t>(nibble);
        } else if (exponent < kMaxExponentSteps) {
            ++exponent;
        }
        if (!next(nibble)) return -1;
    }
    if (nibble == 0xA) {
        if (!next(nibble)) return -1;
        for (; nibble <= 9;) {
            if (mantissa < kMantissaBound) {
                mantissa = mantissa * 10 + static_cast<uint32_t>(nibble);
                if (exponent > -kMaxExponentSteps) --exponent;
            }
            if (!next(nibble)) return -1;
        }
    }
    if (nibble == 0xB || nibble == 0xC) {
        const bool minus = nibble == 0xC;
        int32_t e = 0;
        if (!next(nibble)) return -1;
        for (; nibble <= 9;) {
            if (e < kMaxExponentSteps) e = e * 10 + nibble;
            if (!next(nibble)) return -1;
        }
        if (e > kMaxExponentSteps) e = kMaxExponentSteps;
        exponent += minus ? -e : e;
    }
    if (nibble != 0xF) return -1;
    double v = Scale(static_cast<double>(mantissa), exponent);
    value = negative ? -v : v;
    // The byte that holds the end nibble counts.
    return static_cast<int32_t>((high ? q : q + 1) - p);
}

bool ToInt32(double value, int32_t& out) {
    const double t = std::trunc(value);
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) return false;
    out = static_cast<int32_t>(t);
    return true;
}

}  // namespace

uint32_t GFCFFReadOffset(const uint8_t* bytes, uint8_t size) {
    if (size < 1 || size > 4) return 0;
    uint32_t value = 0;
    for (uint8_t i = 0; i < size; ++i) value = value << 8 | bytes[i];
    return value;
}

bool GFCFFWriteBigEndian(uint8_t* dst, uint64_t value, uint8_t size) {
    if (size <= 7 && value >= (uint64_t{1} << (8 * size))) return false;
    for (int32_t i = size - 1; i >= 0; --i) {
        dst[i] = static_cast<uint8_t>(value);
        value = size - i > 8 ? 0 : value >> 8;
    }
    return true;
}

bool GFCFFAppendBigEndian(GBuffer& out, uint64_t value, uint8_t size) {
    if (size <= 7 && value >= (uint64_t{1} << (8 * size))) return false;
    const int32_t old = out.GetLength();
    out.SetLength(old + size);
    return GFCFFWriteBigEndian(reinterpret_cast<uint8_t*>(out.GetWritableData()) + old, value, size);
}

bool GFCFFEncodeInteger(uint8_t* dst, int32_t v, uint8_t size) {
    switch (size) {
        case 1:
            if (v < -107 || v > 107) return false;
            dst[0] = static_cast<uint8_t>(v + 139);
            return true;
        case 2:
            if (v >= 108 && v <= 1131) {
                dst[0] = static_cast<uint8_t>(247 + (v - 108) / 256);
                dst[1] = static_cast<uint8_t>((v - 108) % 256);
                return true;
            }
            if (v >= -1131 && v <= -108) {
                dst[0] = static_cast<uint8_t>(251 + (-v - 108) / 256);
                dst[1] = static_cast<uint8_t>((-v - 108) % 256);
                return true;
            }
            return false;
        case 3:
            if (v < -32768 || v > 32767) return false;
            dst[0] = 28;
            dst[1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
            dst[2] = static_cast<uint8_t>(v);
            return true;
        case 5: {
            const uint32_t u = static_cast<uint32_t>(v);
            dst[0] = 29;
            dst[1] = static_cast<uint8_t>(u >> 24);
            dst[2] = static_cast<uint8_t>(u >> 16);
            dst[3] = static_cast<uint8_t>(u >> 8);
            dst[4] = static_cast<uint8_t>(u);
            return true;
        }
        default:
            return false;
    }
}

int32_t GFCFFGetIntegerSize(int32_t v) {
    if (v >= -107 && v <= 107) return 1;
    if (v >= -1131 && v <= 1131) return 2;
    if (v >= -32768 && v <= 32767) return 3;
    return 5;
}

bool GFCFFEncodeShortestInteger(uint8_t* dst, int32_t value) {
    return GFCFFEncodeInteger(dst, value, static_cast<uint8_t>(GFCFFGetIntegerSize(value)));
}

bool GFCFFAppendInteger(GBuffer& out, int32_t value) {
    uint8_t bytes[5];
    const int32_t size = GFCFFGetIntegerSize(value);
    GFCFFEncodeInteger(bytes, value, static_cast<uint8_t>(size));
    out.Append(bytes, size);
    return true;
}

bool GFCFFAppendReal(GBuffer& out, double value) {
    if (!std::isfinite(value)) return false;
    int32_t whole;
    if (ToInt32(value, whole) && static_cast<double>(whole) == value) return GFCFFAppendInteger(out, whole);
    const GBuffer text(value);
    out += static_cast<char>(30);
    int pending = -1;
    auto put = [&](int nibble) {
        if (pending < 0) {
            pending = nibble;
        } else {
            out += static_cast<char>(pending << 4 | nibble);
            pending = -1;
        }
    };
    const char* s = text.GetData();
    const int32_t n = text.GetLength();
    for (int32_t i = 0; i < n; ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            put(c - '0');
        } else if (c == '.') {
            put(0xA);
        } else if (c == 'E' || c == 'e') {
            if (i + 1 < n && s[i + 1] == '-') {
                put(0xC);
                ++i;
            } else {
                put(0xB);
            }
        } else if (c == '-' && i == 0) {
            put(0xE);
        } else {
            return false;
        }
    }
    if (pending >= 0) {
        put(0xF);
    } else {
        out += static_cast<char>(0xFF);
    }
    return true;
}

int32_t GFCFFDecodeOperand(const uint8_t* p, const uint8_t* end, double& value) {
    if (!p || p >= end) return -1;
    const uint8_t b = *p;
    const auto left = end - p;
    if (b >= 32 && b <= 246) {
        value = b - 139;
        return 1;
    }
    if (b >= 247 && b <= 250) {
        if (left < 2) return -1;
        value = (b - 247) * 256 + p[1] + 108;
        return 2;
    }
    if (b >= 251 && b <= 254) {
        if (left < 2) return -1;
        value = -(b - 251) * 256 - p[1] - 108;
        return 2;
    }
    if (b == 28) {
        if (left < 3) return -1;
        value = static_cast<int16_t>(static_cast<uint16_t>(p[1] << 8 | p[2]));
        return 3;
    }
    if (b == 29) {
        if (left < 5) return -1;
        value = static_cast<int32_t>(GFCFFReadOffset(p + 1, 4));
        return 5;
    }
    if (b == 30) return DecodeReal(p, end, value);
    return -1;
}

int32_t GFCFFGetOperandLength(const GBuffer& data, int32_t pos, int32_t* kind) {
    if (kind) *kind = 0;
    if (pos < 0 || pos >= data.GetLength()) return -1;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.GetData());
    const uint8_t b = bytes[pos];
    int32_t length = -1;
    int32_t k = 1;
    if (b == 28) {
        length = 3;
    } else if (b == 29) {
        length = 5;
    } else if (b >= 32 && b <= 246) {
        length = 1;
    } else if (b >= 247 && b <= 254) {
        length = 2;
    } else if (b == 30) {
        k = 2;
        for (int32_t i = pos + 1; i < data.GetLength(); ++i) {
            if ((bytes[i] & 0x0F) == 0x0F) {
                length = i - pos + 1;
                break;
            }
        }
    }
    if (length > 0 && kind) *kind = k;
    return length;
}

int32_t GFCFFGetOperandKind(const GBuffer& data) {
    int32_t kind = 0;
    GFCFFGetOperandLength(data, 0, &kind);
    return kind;
}

bool GFCFFGetReal(const GBuffer& data, double& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(data.GetData());
    const int32_t n = GFCFFDecodeOperand(p, p + data.GetLength(), value);
    return n > 0 && n == data.GetLength();
}

bool GFCFFGetInteger(const GBuffer& data, int32_t& value) {
    double real;
    int32_t whole;
    if (!GFCFFGetReal(data, real) || !ToInt32(real, whole)) return false;
    value = whole;
    return true;
}

bool GFCFFGetIntegerPair(const GBuffer& data, int32_t& first, int32_t& second) {
    const auto* p = reinterpret_cast<const uint8_t*>(data.GetData());
    const uint8_t* end = p + data.GetLength();
    double a, b;
    const int32_t n = GFCFFDecodeOperand(p, end, a);
    if (n <= 0) return false;
    const int32_t m = GFCFFDecodeOperand(p + n, end, b);
    int32_t x, y;
    if (m <= 0 || n + m != data.GetLength() || !ToInt32(a, x) || !ToInt32(b, y)) return false;
    first = x;
    second = y;
    return true;
}

int32_t GFCFFGetIntegerArray(const GBuffer& data, GArray<int32_t>& values) {
    values.SetSize(0);
    const auto* p = reinterpret_cast<const uint8_t*>(data.GetData());
    const uint8_t* end = p + data.GetLength();
    const uint8_t* q = p;
    while (q < end) {
        double value;
        int32_t whole;
        const int32_t n = GFCFFDecodeOperand(q, end, value);
        if (n <= 0 || !ToInt32(value, whole)) break;
        values.Append(whole);
        q += n;
    }
    return static_cast<int32_t>(end - q);
}
