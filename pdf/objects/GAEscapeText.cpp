#include "pdf/objects/GAEscapeText.h"

#include "base/core/GBuffer.h"

namespace {

bool IsUpperEscaped(unsigned char c) {
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case '#':
        case '%':
        case '(':
        case ')':
        case '/':
        case '<':
        case '>':
        case '[':
        case ']':
        case '{':
        case '}':
            return true;
        default:
            return false;
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void GAAppendEscapedName(const GBuffer& in, GBuffer& out) {
    static const char kLower[] = "0123456789abcdef";
    static const char kUpper[] = "0123456789ABCDEF";
    const char* p = in.GetData();
    const int n = in.GetLength();
    int run = 0;
    for (int i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        const bool upper = IsUpperEscaped(c);
        if (!upper && c >= '!' && c <= '~') continue;
        if (i > run) out.Append(p + run, i - run);
        const char* digits = upper ? kUpper : kLower;
        const char escape[3] = {'#', digits[c >> 4], digits[c & 15]};
        out.Append(escape, 3);
        run = i + 1;
    }
    if (n > run) out.Append(p + run, n - run);
}

void GAEscapeText(const GBuffer& in, GBuffer& out) {
    if (&in == &out) {
        const GBuffer copy(in);
        GAEscapeText(copy, out);
        return;
    }
    out.SetLength(0);
    GAAppendEscapedName(in, out);
}

void GAUnescapeText(const GBuffer& in, GBuffer& out) {
    const GBuffer source(in);
    const char* p = source.GetData();
    const int n = source.GetLength();
    int i = 0;
    while (i < n) {
        if (p[i] != '#') {
            out += p[i++];
            continue;
        }
        // A "#" in a digit's place starts over.
        if (i + 1 < n && p[i + 1] == '#') {
            out += '#';
            ++i;
            continue;
        }
        const int high = i + 1 < n ? HexValue(p[i + 1]) : -1;
        if (high < 0) {
            out += p[i++];
            continue;
        }
        if (i + 2 < n && p[i + 2] == '#') {
            out.Append(p + i, 2);
            i += 2;
            continue;
        }
        const int low = i + 2 < n ? HexValue(p[i + 2]) : -1;
        if (low < 0) {
            out.Append(p + i, i + 2 < n ? 3 : 2);
            i += i + 2 < n ? 3 : 2;
            continue;
        }
        out += static_cast<char>(high * 16 + low);
        i += 3;
    }
}
