#include "pdf/file/PdfLexer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "base/core/GException.h"
#include "base/io/GInStream.h"

namespace {

enum : uint8_t {
    kWhite = 1,
    kDelimiter = 2,  // ends a name (white space included)
    kDigit = 4,
    kHexDigit = 8,
    kStringStop = 16,  // ends a plain run inside a literal string
};

constexpr std::array<uint8_t, 256> MakeClasses() {
    std::array<uint8_t, 256> table{};
    for (int c : {0, 9, 10, 12, 13, 32}) table[c] |= kWhite | kDelimiter;
    for (char c : {'%', '(', ')', '/', '<', '>', '[', ']', '{', '}'})
        table[static_cast<unsigned char>(c)] |= kDelimiter;
    for (int c = '0'; c <= '9'; ++c) table[c] |= kDigit | kHexDigit;
    for (int c = 'A'; c <= 'F'; ++c) table[c] |= kHexDigit;
    for (int c = 'a'; c <= 'f'; ++c) table[c] |= kHexDigit;
    for (char c : {'\r', '\n', '(', ')', '\\'}) table[static_cast<unsigned char>(c)] |= kStringStop;
    return table;
}

constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

// -1 (the end of input) is in no class.
inline bool Is(int c, uint8_t cls) { return c >= 0 && (kClasses[c] & cls) != 0; }

inline int HexValue(int c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The buffers of a lexer at their first size, kept per thread between
// lexers: most parses read one small object each, and a fresh lexer would
// allocate both for every one.
struct SpareBuffers {
    std::unique_ptr<char[]> scan;
    GBuffer read;
};

SpareBuffers& Spare() {
    thread_local SpareBuffers spare;
    return spare;
}

}  // namespace

PdfLexer::PdfLexer() = default;

PdfLexer::~PdfLexer() { GiveBack(); }

void PdfLexer::GiveBack() {
    SpareBuffers& spare = Spare();
    if (buffer && capacity == kBufferSize && !spare.scan) {
        spare.scan = std::move(buffer);
        spare.read.Swap(readBuffer);
    }
    buffer.reset();
    capacity = 0;
}

void PdfLexer::Restart() {
    start = 0;
    end = 0;
    base = 0;
    atEnd = false;
    nextRead = kFirstRead;
    if (buffer) buffer[0] = buffer[1] = 0;
}

void PdfLexer::Destroy() {
    Restart();
    GiveBack();
    readBuffer = GBuffer();
    bytes = GBuffer();
}

int PdfLexer::AtSlow(int32_t k) {
    while (start + k >= end) {
        if (!Fill()) return -1;
    }
    return static_cast<unsigned char>(buffer[start + k]);
}

bool PdfLexer::Fill() {
    if (atEnd) return false;
    if (!buffer) {
        SpareBuffers& spare = Spare();
        if (spare.scan) {
            buffer = std::move(spare.scan);
            readBuffer.Swap(spare.read);
        } else {
            buffer.reset(new char[kBufferSize + kSentinelBytes]);
        }
        capacity = kBufferSize;
    }
    if (start > 0) {
        std::memmove(buffer.get(), buffer.get() + start, static_cast<size_t>(end - start));
        end -= start;
        base += start;
        start = 0;
    }
    if (end == capacity) {
        // One token fills the whole buffer: double it.
        if (capacity > (GBuffer::kMaxLength - kSentinelBytes) / 2) throw GMemoryException();
        int32_t grown = capacity * 2;
        std::unique_ptr<char[]> bigger(new (std::nothrow) char[static_cast<size_t>(grown) + kSentinelBytes]);
        if (!bigger) throw GMemoryException();
        std::memcpy(bigger.get(), buffer.get(), static_cast<size_t>(end));
        buffer = std::move(bigger);
        capacity = grown;
    }
    int32_t want = std::min(nextRead, capacity - end);
    nextRead = std::min(nextRead * 2, kMaxRead);
    int32_t got = input ? input->Read(readBuffer, want) : -1;
    got = std::min({got, want, readBuffer.GetLength()});
    if (got <= 0) {
        atEnd = true;
        buffer[end] = buffer[end + 1] = 0;
        return false;
    }
    std::memcpy(buffer.get() + end, readBuffer.GetData(), static_cast<size_t>(got));
    end += got;
    buffer[end] = buffer[end + 1] = 0;
    return true;
}

bool PdfLexer::MatchWord(int32_t k, const char* word, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        if (At(k + i) != static_cast<unsigned char>(word[i])) return false;
    }
    return true;
}

int32_t PdfLexer::NextToken() {
    for (;;) {
        int c = At(0);
        switch (c) {
            case -1:
                return kEnd;
            case 0:
            case '\t':
            case '\n':
            case '\f':
            case '\r':
            case ' ':
                ++start;
                continue;
            case '%':
                if (!SkipComment()) return kEnd;
                continue;
            case '(':
                ++start;
                return ScanLiteralString();
            case '<':
                if (At(1) == '<') {
                    start += 2;
                    return kDictOpen;
                }
                ++start;
                return ScanHexString();
            case '>':
                if (At(1) != '>') return kBad;
                start += 2;
                return kDictClose;
            case '[':
                ++start;
                return kArrayOpen;
            case ']':
                ++start;
                return kArrayClose;
            case '/':
                ++start;
                return ScanName();
            case 't':
            case 'f':
            case 'n':
            case 'e':
            case 's':
                return ScanKeyword(c);
            case '+':
            case '-':
            case '.':
                return ScanNumber(c);
            default:
                if (Is(c, kDigit)) return ScanNumber(c);
                return kBad;
        }
    }
}

bool PdfLexer::SkipComment() {
    ++start;
    for (;;) {
        // The run up to the line end, taken from the buffered bytes at once.
        while (start < end && buffer[start] != '\r' && buffer[start] != '\n') ++start;
        int c = At(0);
        if (c == -1) return false;
        if (c == '\r' || c == '\n') {
            start += (c == '\r' && At(1) == '\n') ? 2 : 1;
            return true;
        }
    }
}

int32_t PdfLexer::ScanKeyword(int c) {
    struct Word {
        const char* text;
        int32_t length;
        int32_t token;
    };
    static constexpr Word kTrueWord{"true", 4, kTrue};
    static constexpr Word kFalseWord{"false", 5, kFalse};
    static constexpr Word kNullWord{"null", 4, kNull};
    static constexpr Word kEndObjWord{"endobj", 6, kEndObj};
    static constexpr Word kEndStreamWord{"endstream", 9, kEndStream};
    const Word* candidates[2] = {nullptr, nullptr};
    switch (c) {
        case 't':
            candidates[0] = &kTrueWord;
            break;
        case 'f':
            candidates[0] = &kFalseWord;
            break;
        case 'n':
            candidates[0] = &kNullWord;
            break;
        case 'e':
            candidates[0] = &kEndObjWord;
            candidates[1] = &kEndStreamWord;
            break;
        default: {
            // "stream", spaces, then a line end; the data starts behind it.
            if (!MatchWord(0, "stream", 6)) return kBad;
            int32_t k = 6;
            while (At(k) == ' ') ++k;
            int next = At(k);
            if (next == '\n') {
                ++k;
            } else if (next == '\r') {
                k += At(k + 1) == '\n' ? 2 : 1;
            } else {
                return kBad;
            }
            start += k;
            streamStart = GetPosition();
            return kStream;
        }
    }
    for (const Word* word : candidates) {
        if (word && MatchWord(0, word->text, word->length)) {
            start += word->length;
            return word->token;
        }
    }
    return kBad;
}

int32_t PdfLexer::ScanNumber(int c) {
    const bool signed_ = c == '+' || c == '-';
    int32_t k = signed_ ? 1 : 0;
    // Digits beyond the 64-bit range mark the token, never wrap it.
    uint64_t value = 0;
    bool tooLarge = false;
    int32_t digits = 0;
    for (int d = At(k); Is(d, kDigit); d = At(k)) {
        const uint64_t digit = static_cast<uint64_t>(d - '0');
        if (value > (UINT64_MAX - digit) / 10) tooLarge = true;
        if (!tooLarge) value = value * 10 + digit;
        ++k;
        ++digits;
    }
    if (At(k) == '.') {
        ++k;
        int32_t fraction = 0;
        while (Is(At(k), kDigit)) {
            ++k;
            ++fraction;
        }
        if (digits == 0 && fraction == 0) return kBad;
        GBuffer text;
        text.Attach(buffer.get() + start, k);
        real = text.ToDouble();
        start += k;
        return kReal;
    }
    if (digits == 0) return kBad;
    if (!signed_ && Is(At(k), kWhite)) {
        // A generation followed by "obj" or "R" is one token.
        int32_t w = k + 1;
        while (Is(At(w), kWhite)) ++w;
        int next = At(w);
        int32_t length = 0;
        int32_t token = 0;
        if (next == 'R') {
            length = w + 1;
            token = kRefTail;
        } else if (next == 'o' && At(w + 1) == 'b' && At(w + 2) == 'j') {
            length = w + 3;
            token = kObjHeader;
        }
        if (token != 0) {
            overflow = tooLarge || value > static_cast<uint64_t>(INT64_MAX);
            integer = overflow ? INT64_MAX : static_cast<int64_t>(value);
            start += length;
            return token;
        }
    }
    const uint64_t limit = static_cast<uint64_t>(INT64_MAX) + (c == '-' ? 1 : 0);
    overflow = tooLarge || value > limit;
    if (overflow) {
        // The value as a real, as near as a double comes.
        GBuffer text;
        text.Attach(buffer.get() + start, k);
        real = text.ToDouble();
        integer = c == '-' ? INT64_MIN : INT64_MAX;
    } else {
        integer = c == '-' ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
    }
    start += k;
    return kInteger;
}

int32_t PdfLexer::ScanLiteralString() {
    GInStream::EmptyForRead(bytes);
    int64_t depth = 1;
    for (;;) {
        int32_t run = start;
        while (run < end && !(kClasses[static_cast<unsigned char>(buffer[run])] & kStringStop)) ++run;
        if (run > start) {
            bytes.Append(buffer.get() + start, run - start);
            start = run;
        }
        int c = At(0);
        switch (c) {
            case -1:
                // An unterminated string is dropped.
                GInStream::EmptyForRead(bytes);
                return kBad;
            case '(':
                ++depth;
                bytes += '(';
                ++start;
                break;
            case ')':
                ++start;
                if (--depth == 0) return kString;
                bytes += ')';
                break;
            case '\r':
                start += At(1) == '\n' ? 2 : 1;
                bytes += '\n';
                break;
            case '\n':
                ++start;
                bytes += '\n';
                break;
            case '\\': {
                int e = At(1);
                switch (e) {
                    case -1:
                        bytes += '\\';
                        ++start;
                        break;
                    case 'n':
                        bytes += '\n';
                        start += 2;
                        break;
                    case 'r':
                        bytes += '\r';
                        start += 2;
                        break;
                    case 't':
                        bytes += '\t';
                        start += 2;
                        break;
                    case 'b':
                        bytes += '\b';
                        start += 2;
                        break;
                    case 'f':
                        bytes += '\f';
                        start += 2;
                        break;
                    case '\r':
                        start += At(2) == '\n' ? 3 : 2;
                        break;
                    case '\n':
                        start += 2;
                        break;
                    default:
                        if (e >= '0' && e <= '7') {
                            int value = 0;
                            int32_t k = 1;
                            for (int d = e; k <= 3 && d >= '0' && d <= '7'; d = At(++k))
                                value = value * 8 + (d - '0');
                            bytes += static_cast<char>(value & 0xFF);
                            start += k;
                        } else {
                            bytes += static_cast<char>(e);
                            start += 2;
                        }
                        break;
                }
                break;
            }
            default:
                // Only reached after a refill brought plain bytes.
                break;
        }
    }
}

int32_t PdfLexer::ScanHexString() {
    GInStream::EmptyForRead(bytes);
    bool pending = false;
    int kept = 0;
    for (;;) {
        int c = At(0);
        if (Is(c, kHexDigit)) {
            if (pending) {
                bytes += static_cast<char>(kept + HexValue(c));
            } else {
                kept = HexValue(c) << 4;
            }
            pending = !pending;
        } else if (c == '>') {
            if (pending) bytes += static_cast<char>(kept);
            ++start;
            return kHexString;
        } else if (!Is(c, kWhite)) {
            // A stray byte (left in place) or the end of input.
            return kBad;
        }
        ++start;
    }
}

int32_t PdfLexer::ScanName() {
    GInStream::EmptyForRead(bytes);
    for (;;) {
        int32_t run = start;
        while (run < end && buffer[run] != '#' &&
               !(kClasses[static_cast<unsigned char>(buffer[run])] & kDelimiter)) {
            ++run;
        }
        if (run > start) {
            bytes.Append(buffer.get() + start, run - start);
            start = run;
        }
        int c = At(0);
        if (c == -1 || Is(c, kDelimiter)) return kName;
        if (c == '#') {
            int high = At(1);
            int low = Is(high, kHexDigit) ? At(2) : -1;
            if (Is(high, kHexDigit) && Is(low, kHexDigit)) {
                bytes += static_cast<char>(HexValue(high) * 16 + HexValue(low));
                start += 3;
            } else {
                bytes += '#';
                ++start;
            }
        }
        // Otherwise a refill brought plain bytes: scan on.
    }
}
