#include "pdf/file/GAFileScanners.h"

#include <algorithm>
#include <cstring>

#include "pdf/file/GAPDFFile.h"

namespace {

using namespace GASkimToken;

inline bool IsDigit(int c) { return c >= '0' && c <= '9'; }
// The skimmer's white space; line ends are tokens of their own.
inline bool IsBlank(int c) { return c == 0 || c == '\t' || c == '\f' || c == ' '; }
inline bool IsSpaceOrLineEnd(int c) { return IsBlank(c) || c == '\r' || c == '\n'; }
inline bool IsDelimiter(int c) {
    return c < 0 || IsSpaceOrLineEnd(c) || std::strchr("%()/<>[]{}", c) != nullptr;
}
inline bool IsHexDigit(int c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Where the structure scan stops: a number, "startxref", "trailer", "xref"
// or a name to pass over.
inline bool IsCandidate(int c) { return IsDigit(c) || c == 's' || c == 't' || c == 'x' || c == '/'; }

// Whether any of the eight bytes of x lies strictly between low and high
// (both at most 128), with no carry from byte to byte.
constexpr uint64_t kEveryByte = ~uint64_t{0} / 255;
inline uint64_t HasBetween(uint64_t x, uint64_t low, uint64_t high) {
    const uint64_t seven = x & kEveryByte * 127;
    return (kEveryByte * (127 + high) - seven) & ~x & (seven + kEveryByte * (127 - low)) & kEveryByte * 128;
}

// IsCandidate for eight bytes at once.
inline bool HoldsCandidate(uint64_t x) {
    return (HasBetween(x, '/' - 1, '9' + 1) | HasBetween(x, 's' - 1, 't' + 1) |
            HasBetween(x, 'x' - 1, 'x' + 1)) != 0;
}

// Saturates instead of wrapping, as a conversion through a stream does.
int64_t DigitsValue(const char* p, int32_t n, int64_t limit) {
    int64_t value = 0;
    for (int32_t i = 0; i < n; ++i) {
        int digit = p[i] - '0';
        if (value > (limit - digit) / 10) return limit;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

GAScanWindow::GAScanWindow(GAPDFFile& pdfFile, int32_t size)
    : file(pdfFile), fileSize(pdfFile.GetSize()), windowSize(std::max(size, kMinimumBytes)) {}

bool GAScanWindow::Reposition(int64_t offset, int32_t needed) {
    if (offset < 0 || offset >= fileSize) return false;
    int32_t ask = needed > windowSize ? needed + windowSize : windowSize;
    file.SetPosition(offset);
    int32_t got = file.Read(bytes, ask);
    windowOffset = offset;
    mark = 0;
    end = std::max(got, 0);
    return end >= needed;
}

bool GAScanWindow::Refill(int32_t count) {
    const int64_t behind = windowOffset + end;
    if (behind >= fileSize) return false;
    const int32_t kept = end - mark;
    const int32_t ask = std::max(count - kept, windowSize);
    file.SetPosition(behind);
    if (kept == 0) {
        const int32_t got = file.Read(bytes, ask);
        windowOffset = behind;
        mark = 0;
        end = std::max(got, 0);
        return end >= count;
    }
    const int32_t got = file.Read(fresh, ask);
    if (got <= 0) return false;
    bytes.Remove(0, mark);
    bytes.Append(fresh.GetData(), got);
    windowOffset += mark;
    mark = 0;
    end = kept + got;
    return end >= count;
}

void GAScanWindow::SkipBytes(int64_t count) {
    int64_t target = GetOffset() + count;
    if (count < 0 || target >= fileSize) return;
    if (count <= end - mark) {
        mark += static_cast<int32_t>(count);
    } else {
        Reposition(target, 1);
    }
}

void GAScanWindow::SeekForward(int64_t offset) {
    if (offset <= GetOffset()) return;
    if (offset - windowOffset <= end) {
        mark = static_cast<int32_t>(offset - windowOffset);
    } else if (!Reposition(offset, 1)) {
        windowOffset = fileSize;
        mark = end = 0;
    }
}

void GAScanWindow::MoveTo(int64_t offset) {
    if (offset >= windowOffset && offset - windowOffset <= end) {
        mark = static_cast<int32_t>(offset - windowOffset);
    } else if (!Reposition(offset, 1)) {
        windowOffset = fileSize;
        mark = end = 0;
    }
}

const GASkimValue* GASkimResult::Find(const char* key) const {
    for (const GASkimValue& value : values) {
        if (value.key == GBuffer(key)) return &value;
    }
    return nullptr;
}

GAObjectSkimmer::GAObjectSkimmer(GAScanWindow& scanWindow) : window(scanWindow) { Watch("Length"); }

void GAObjectSkimmer::Watch(const char* key) {
    GBuffer name(key);
    if (!IsWatched(name)) watched.push_back(name);
}

bool GAObjectSkimmer::IsWatched(const GBuffer& key) const {
    return std::find(watched.begin(), watched.end(), key) != watched.end();
}

int32_t GAObjectSkimmer::NextToken() {
    for (;;) {
        int32_t token = NextRawToken();
        if ((token & kLayoutBit) == 0) return token;
    }
}

int32_t GAObjectSkimmer::NextRawToken() {
    if (!window.Ensure(GAScanWindow::kMinimumBytes)) return kEnd;
    int c = window.At(0);
    switch (c) {
        case '\n':
            window.Consume(1);
            return kLineEnd;
        case '\r':
            window.Consume(window.At(1) == '\n' ? 2 : 1);
            return kLineEnd;
        case 0:
        case '\t':
        case '\f':
        case ' ':
            window.ConsumeWhile(IsBlank);
            return kWhiteSpace;
        case '%':
            window.ConsumeWhile([](int d) { return d != '\r' && d != '\n'; });
            return kComment;
        case '(':
            return LexLiteral();
        case '<':
            if (window.At(1) == '<') {
                window.Consume(2);
                return kDictOpen;
            }
            return LexHex();
        case '>':
            if (window.At(1) == '>') {
                window.Consume(2);
                return kDictClose;
            }
            window.Consume(1);
            return kOther;
        case '[':
            window.Consume(1);
            return kArrayOpen;
        case ']':
            window.Consume(1);
            return kArrayClose;
        case '/':
            window.Consume(1);
            text.SetLength(0);
            window.ConsumeWhile([](int d) { return !IsDelimiter(d); }, &text, kMaxText);
            return kName;
        default:
            if (IsDigit(c) || c == '+' || c == '-' || c == '.') return LexNumber(c);
            return LexWord(c);
    }
}

// Strings are consumed as they are read; one that the file ends in leaves
// the mark where it opened.
int32_t GAObjectSkimmer::LexLiteral() {
    const int64_t start = window.GetOffset();
    int64_t depth = 0;
    bool escaped = false;
    while (window.Ensure(1)) {
        const char* p = window.Data();
        const int32_t n = window.Available();
        for (int32_t i = 0; i < n; ++i) {
            const char c = p[i];
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                window.Consume(i + 1);
                return kString;
            }
        }
        window.Consume(n);
    }
    window.MoveTo(start);
    return kEnd;
}

int32_t GAObjectSkimmer::LexHex() {
    const int64_t start = window.GetOffset();
    window.Consume(1);
    window.ConsumeWhile([](int c) { return IsHexDigit(c) || IsSpaceOrLineEnd(c); });
    const int c = window.At(0);
    if (c < 0) {
        window.MoveTo(start);
        return kEnd;
    }
    if (c == '>') {
        window.Consume(1);
        return kHexString;
    }
    return kBadHex;
}

int32_t GAObjectSkimmer::LexNumber(int c) {
    const int32_t sign = (c == '+' || c == '-') ? 1 : 0;
    const int first = window.At(sign);
    if (!IsDigit(first) && !(first == '.' && IsDigit(window.At(sign + 1)))) {
        window.Consume(1);
        return kOther;
    }
    // Consumed as it is read: its text keeps kMaxText bytes at most.
    text.Assign(window.Data(), sign);
    window.Consume(sign);
    window.ConsumeWhile(IsDigit, &text, kMaxText - text.GetLength());
    if (window.At(0) == '.') {
        if (text.GetLength() < kMaxText) text += '.';
        window.Consume(1);
        window.ConsumeWhile(IsDigit, &text, kMaxText - text.GetLength());
        return kReal;
    }
    // integer, white space, integer, white space, "obj" or "R"
    int32_t w = 0;
    while (IsSpaceOrLineEnd(window.At(w))) ++w;
    if (w > 0) {
        int32_t g = w;
        if (window.At(g) == '+' || window.At(g) == '-') ++g;
        int32_t second = g;
        while (IsDigit(window.At(g))) ++g;
        int32_t v = g;
        while (IsSpaceOrLineEnd(window.At(v))) ++v;
        if (g > second && v > g) {
            if (window.At(v) == 'R') {
                window.Consume(v + 1);
                return kReference;
            }
            if (window.At(v) == 'o' && window.At(v + 1) == 'b' && window.At(v + 2) == 'j') {
                window.Consume(v + 3);
                return kObjHeader;
            }
        }
    }
    return kInteger;
}

int32_t GAObjectSkimmer::LexWord(int c) {
    struct Word {
        const char* text;
        int32_t length;
        int32_t token;
    };
    static constexpr Word kWords[] = {{"true", 4, kBool},
                                      {"false", 5, kBool},
                                      {"null", 4, kNull},
                                      {"endstream", 9, kEndStream},
                                      {"endobj", 6, kEndObj}};
    for (const Word& word : kWords) {
        if (word.text[0] != c) continue;
        int32_t i = 0;
        while (i < word.length && window.At(i) == static_cast<unsigned char>(word.text[i])) ++i;
        if (i == word.length) {
            window.Consume(word.length);
            return word.token;
        }
    }
    if (c == 's') {
        static const char kWord[] = "stream";
        int32_t i = 0;
        while (i < 6 && window.At(i) == kWord[i]) ++i;
        if (i == 6) {
            int after = window.At(6);
            if (after == '\n' || (after == '\r' && window.At(7) == '\n')) {
                window.Consume(after == '\n' ? 7 : 8);
                return kStream;
            }
        }
    }
    window.Consume(1);
    return kOther;
}

void GAObjectSkimmer::Record(const GBuffer& key, int32_t token) {
    GASkimValue value;
    value.key = key;
    value.token = token;
    if (token == kName) {
        value.name = text;
    } else if (token == kInteger) {
        value.integer = text.ToInteger();
    } else if (token == kReal) {
        value.real = text.ToDouble();
    }
    for (GASkimValue& old : result.values) {
        if (old.key == key) {
            old = value;
            return;
        }
    }
    result.values.push_back(value);
}

bool GAObjectSkimmer::SkipValue(int32_t token) {
    auto isSimple = [](int32_t t) { return (t & kSimpleBit) != 0 && t < kObjHeader; };
    if (isSimple(token) || token == kReference) return true;
    if (token != kArrayOpen && token != kDictOpen) return false;
    // The containers still open, innermost last: no recursion on hostile
    // nesting.
    std::vector<bool> inDict{token == kDictOpen};
    while (!inDict.empty()) {
        int32_t t = NextToken();
        if (inDict.back()) {
            if (t == kDictClose) {
                inDict.pop_back();
                continue;
            }
            if (t != kName) return false;
            GBuffer key = text;
            t = NextToken();
            if (inDict.size() == 1 && IsWatched(key)) Record(key, t);
        } else if (t == kArrayClose) {
            inDict.pop_back();
            continue;
        }
        if (t == kArrayOpen || t == kDictOpen) {
            inDict.push_back(t == kDictOpen);
        } else if (!isSimple(t) && t != kReference) {
            return false;
        }
    }
    return true;
}

const GASkimResult& GAObjectSkimmer::SkimObject() {
    result = GASkimResult();
    result.kind = NextToken();
    bool ok = SkipValue(result.kind);
    if (ok) {
        int32_t t = NextToken();
        if (t == kStream) {
            result.kind = kStream;
            const GASkimValue* length = result.Find("Length");
            if (!length || (length->token != kInteger && length->token != kReference) ||
                (length->token == kInteger && length->integer < 0)) {
                ok = false;
            } else if (length->token == kInteger) {
                window.SkipBytes(length->integer);
                t = NextRawToken();
                if (t == kLineEnd) t = NextRawToken();
                if (t != kEndStream) result.flags |= GASkimResult::kNoEndStream;
                if (t != kEnd && NextToken() != kEndObj) result.flags |= GASkimResult::kNoEndObj;
            }
        } else if (t != kEndObj) {
            result.flags |= GASkimResult::kNoEndObj;
        }
    }
    if (ok) {
        result.end = window.GetOffset();
    } else {
        result.flags |= GASkimResult::kFailed;
        result.end = 0;
    }
    return result;
}

GAFileStructureScanner::GAFileStructureScanner(GAPDFFile& file, int32_t windowSize)
    : window(file, windowSize) {
    window.Reposition(file.GetHeaderOffset(), 1);
}

const GAFileStructureScanner::Match& GAFileStructureScanner::Next() {
    match = Match();
    for (;;) {
        // The uninteresting bytes of the window in one run, eight at a time
        // while no candidate is among them.
        const char* p = window.Data();
        int32_t n = window.Available() - (GAScanWindow::kMinimumBytes - 1);
        int32_t i = 0;
        for (uint64_t word; i + 8 <= n; i += 8) {
            std::memcpy(&word, p + i, 8);
            if (HoldsCandidate(word)) break;
        }
        while (i < n && !IsCandidate(p[i])) ++i;
        window.Consume(i);
        if (!window.Ensure(GAScanWindow::kMinimumBytes)) {
            match.code = kEndOfFile;
            match.offset = window.GetOffset();
            return match;
        }
        int c = window.At(0);
        match.offset = window.GetOffset();
        if (IsDigit(c)) {
            if (MatchObjectHeader() > 0) return match;
            window.ConsumeWhile(IsDigit);
        } else if (c == 's' || c == 't' || c == 'x') {
            if (MatchKeyword(c) > 0) return match;
            window.Consume(1);
        } else if (c == '/') {
            window.Consume(1);
            window.ConsumeWhile([](int d) { return !IsDelimiter(d); });
        } else {
            window.Consume(1);
        }
    }
}

int32_t GAFileStructureScanner::MatchObjectHeader() {
    int32_t k = 0;
    while (IsDigit(window.At(k))) ++k;
    int32_t numberEnd = k;
    while (IsSpaceOrLineEnd(window.At(k))) ++k;
    if (k == numberEnd) return 0;
    int32_t second = k;
    while (IsDigit(window.At(k))) ++k;
    int32_t generationEnd = k;
    if (generationEnd == second) return 0;
    while (IsSpaceOrLineEnd(window.At(k))) ++k;
    if (k == generationEnd || window.At(k) != 'o' || window.At(k + 1) != 'b' || window.At(k + 2) != 'j')
        return 0;
    const char* p = window.Data();
    match.code = kObjectHeader;
    match.number = static_cast<int32_t>(DigitsValue(p, numberEnd, INT32_MAX));
    match.generation = static_cast<int32_t>(DigitsValue(p + second, generationEnd - second, INT32_MAX));
    window.Consume(k + 3);
    return k + 3;
}

int32_t GAFileStructureScanner::MatchKeyword(int c) {
    auto word = [this](const char* text, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            if (window.At(i) != static_cast<unsigned char>(text[i])) return false;
        }
        return true;
    };
    if (c == 't') {
        if (!word("trailer", 7)) return 0;
        match.code = kTrailer;
        window.Consume(7);
        return 7;
    }
    if (c == 's') {
        if (!word("startxref", 9)) return 0;
        int32_t k = 9;
        while (IsSpaceOrLineEnd(window.At(k))) ++k;
        int32_t digits = k;
        while (IsDigit(window.At(k))) ++k;
        if (k == digits) return 0;
        match.code = kStartXRef;
        match.startXRef = DigitsValue(window.Data() + digits, k - digits, INT64_MAX);
        window.Consume(k);
        return k;
    }
    if (!word("xref", 4)) return 0;
    int32_t k = 4;
    while (IsSpaceOrLineEnd(window.At(k))) ++k;
    int32_t first = k;
    while (IsDigit(window.At(k))) ++k;
    if (k == first) return 0;
    int32_t space = k;
    while (IsSpaceOrLineEnd(window.At(k))) ++k;
    if (k == space) return 0;
    int32_t second = k;
    while (IsDigit(window.At(k))) ++k;
    if (k == second) return 0;
    match.code = kXRef;
    // The section begins at "xref"; the subsection header is left for its
    // reader.
    window.Consume(4);
    return 4;
}
