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
    if (windowOffset + end >= fileSize) return false;
    return Reposition(windowOffset + mark, count);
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
        case ' ': {
            int32_t k = 1;
            while (IsBlank(window.At(k))) ++k;
            window.Consume(k);
            return kWhiteSpace;
        }
        case '%': {
            int32_t k = 1;
            for (int d = window.At(k); d >= 0 && d != '\r' && d != '\n'; d = window.At(++k)) {
            }
            window.Consume(k);
            return kComment;
        }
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
        case '/': {
            int32_t k = 1;
            while (!IsDelimiter(window.At(k))) ++k;
            text.Assign(window.Data() + 1, k - 1);
            window.Consume(k);
            return kName;
        }
        default:
            if (IsDigit(c) || c == '+' || c == '-' || c == '.') return LexNumber(c);
            return LexWord(c);
    }
}

int32_t GAObjectSkimmer::LexLiteral() {
    int64_t depth = 0;
    for (int32_t k = 0;; ++k) {
        int c = window.At(k);
        if (c < 0) return kEnd;
        if (c == '\\') {
            ++k;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            window.Consume(k + 1);
            return kString;
        }
    }
}

int32_t GAObjectSkimmer::LexHex() {
    for (int32_t k = 1;; ++k) {
        int c = window.At(k);
        if (c < 0) return kEnd;
        if (c == '>') {
            window.Consume(k + 1);
            return kHexString;
        }
        if (!IsHexDigit(c) && !IsSpaceOrLineEnd(c)) {
            window.Consume(k);
            return kBadHex;
        }
    }
}

int32_t GAObjectSkimmer::LexNumber(int c) {
    int32_t k = (c == '+' || c == '-') ? 1 : 0;
    int32_t digits = 0;
    while (IsDigit(window.At(k))) ++k, ++digits;
    if (window.At(k) == '.') {
        ++k;
        int32_t fraction = 0;
        while (IsDigit(window.At(k))) ++k, ++fraction;
        if (digits + fraction == 0) {
            window.Consume(1);
            return kOther;
        }
        text.Assign(window.Data(), k);
        window.Consume(k);
        return kReal;
    }
    if (digits == 0) {
        window.Consume(1);
        return kOther;
    }
    text.Assign(window.Data(), k);
    // integer, white space, integer, white space, "obj" or "R"
    int32_t w = k;
    while (IsSpaceOrLineEnd(window.At(w))) ++w;
    if (w > k) {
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
    window.Consume(k);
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

GAFileStructureScanner::GAFileStructureScanner(GAPDFFile& file) : window(file) {
    window.Reposition(file.GetHeaderOffset(), 1);
}

const GAFileStructureScanner::Match& GAFileStructureScanner::Next() {
    match = Match();
    for (;;) {
        // The uninteresting bytes of the window in one run.
        const char* p = window.Data();
        int32_t n = window.Available() - (GAScanWindow::kMinimumBytes - 1);
        int32_t i = 0;
        while (i < n && !IsDigit(p[i]) && p[i] != 's' && p[i] != 't' && p[i] != 'x' && p[i] != '/') ++i;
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
            int32_t k = 1;
            while (IsDigit(window.At(k))) ++k;
            window.Consume(k);
        } else if (c == 's' || c == 't' || c == 'x') {
            if (MatchKeyword(c) > 0) return match;
            window.Consume(1);
        } else if (c == '/') {
            int32_t k = 1;
            while (!IsDelimiter(window.At(k))) ++k;
            window.Consume(k);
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
