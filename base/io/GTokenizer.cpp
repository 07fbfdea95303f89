#include "base/io/GTokenizer.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GHashMap.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"

namespace {

GArray<char> MakeDefaultDelimiters() {
    GArray<char> delimiters;
    for (char c : {'\t', '\b', '\v', '\r', '\n', '\0', ' '}) {
        delimiters.Append(c);
    }
    return delimiters;
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                   1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const GArray<char> GTokenizer::DefaultDelimiters = MakeDefaultDelimiters();

GTokenizer::GTokenizer(const GInStream& src, const GHashMap<GBuffer, int>& table,
                       const GArray<char>& delimiters)
    : source(src.Clone()) {
    if (!source) {
        throw GSimpleException(GExceptionCode::kGeneral);
    }
    Init(table, delimiters);
}

GTokenizer::GTokenizer(std::unique_ptr<GInStream> adopted, const GHashMap<GBuffer, int>& table,
                       const GArray<char>& delimiters)
    : source(std::move(adopted)) {
    Init(table, delimiters);
}

GTokenizer::GTokenizer(const GBuffer& data, const GHashMap<GBuffer, int>& table,
                       const GArray<char>& delimiters)
    : source(std::make_unique<GMemoryInStream>(data)) {
    Init(table, delimiters);
}

void GTokenizer::Init(const GHashMap<GBuffer, int>& table, const GArray<char>& delimiters) {
    keywords = std::make_unique<GHashMap<GBuffer, int>>(table);
    std::fill(std::begin(byteKeyword), std::end(byteKeyword), -1);
    keywords->ForEach([this](const GBuffer& key, const int& code) {
        int32_t n = key.GetLength();
        if (n == 1 && code >= 0) byteKeyword[static_cast<uint8_t>(key.GetData()[0])] = code;
        if (n > 0 && IsDigit(key.GetData()[0])) digitKeyword = true;
        if (n > 0) {
            keywordFirst[static_cast<uint8_t>(key.GetData()[0])] = true;
        }
        keywordMinLength = std::min(keywordMinLength, n);
        keywordMaxLength = std::max(keywordMaxLength, n);
    });
    for (char c : delimiters) {
        isDelimiter[static_cast<uint8_t>(c)] = true;
        // The one-pass integer read runs over digits; a digit that ends words
        // must stop it, so digit delimiters send numbers the long way.
        if (IsDigit(c)) digitKeyword = true;
    }
    if (!NextChunk()) {
        ended = true;
    }
}

GTokenizer::~GTokenizer() = default;

bool GTokenizer::NextChunk() {
    // The source's own bytes when it lends them; they stay valid until the
    // next call on the source, which comes only when this chunk is used up.
    const char* view = nullptr;
    int32_t got = source->ReadView(view, kChunkSize);
    if (got <= 0) {
        got = source->Read(chunk, kChunkSize);
        view = chunk.GetData();
    }
    if (got <= 0) {
        cursor = chunkEnd = nullptr;
        return false;
    }
    cursor = view;
    chunkEnd = cursor + got;
    return true;
}

int32_t GTokenizer::ReadToken() {
    kind = kEnd;
    textData = nullptr;
    textLength = 0;
    if (ended) return kEnd;
    // Set while the token spans chunks: its bytes are gathered in tokenText.
    bool gathered = false;
    for (;;) {
        if (cursor == chunkEnd && !NextChunk()) {
            ended = true;
            break;
        }
        // Take the run of ordinary bytes up to the next delimiter in one piece.
        const char* runStart = cursor;
        while (cursor < chunkEnd && !isDelimiter[static_cast<uint8_t>(*cursor)]) {
            ++cursor;
        }
        if (cursor > runStart) {
            auto n = static_cast<int32_t>(cursor - runStart);
            if (gathered) {
                tokenText.Append(runStart, n);
            } else {
                textData = runStart;
                textLength = n;
            }
            kind = kWord;
        }
        if (cursor == chunkEnd) {
            // The next chunk replaces these bytes: a word in progress is kept.
            if (textLength > 0 && !gathered) {
                tokenText.Assign(textData, textLength);
                gathered = true;
            }
            continue;
        }
        const char* delimiter = cursor++;
        if (kind == kEnd) {
            textData = delimiter;
            textLength = 1;
            kind = kDelimiter;
        } else {
            // The word in progress goes first; the delimiter follows next call.
            pendingByte = *delimiter;
            pendingKind = kDelimiter;
        }
        break;
    }
    if (gathered) {
        textData = tokenText.GetData();
        textLength = tokenText.GetLength();
        textReady = true;
    }
    if (kind == kWord) {
        kind = Classify(textData, textLength);
    }
    consumed += textLength;
    return kind;
}

void GTokenizer::TakeText() const {
    tokenText.Assign(textData, textLength);
    textReady = true;
}

int32_t GTokenizer::Classify(const char* p, int32_t length) {
    if (length == 1 && byteKeyword[static_cast<uint8_t>(*p)] >= 0) {
        return byteKeyword[static_cast<uint8_t>(*p)];
    }
    if (length >= keywordMinLength && length <= keywordMaxLength &&
        (length == 0 || keywordFirst[static_cast<uint8_t>(*p)])) {
        // The table is asked with the input's own bytes, lent for the call.
        GBuffer key;
        key.Attach(p, length);
        if (const int* code = keywords->Find(key)) {
            return *code;
        }
    }
    const char* end = p + length;
    if (p == end) {
        return kWord;
    }
    integerPart = 0;
    fraction = 0;
    sign = 1;
    char first = *p++;
    if (IsDigit(first)) {
        integerPart = first - '0';
    } else if (first == '-') {
        sign = -1;
    } else if (first == '.') {
        return ParseFraction(p, static_cast<int32_t>(end - p));
    } else if (first != '+') {
        return kWord;
    }
    // Up to 18 digits cannot leave 64 bits; only longer runs are checked.
    const bool mayOverflow = end - p >= 18;
    uint64_t value = static_cast<uint64_t>(integerPart);
    for (; p < end; ++p) {
        auto digit = static_cast<unsigned>(static_cast<uint8_t>(*p) - '0');
        if (digit <= 9) {
            if (mayOverflow && value > (static_cast<uint64_t>(INT64_MAX) - digit) / 10) {
                // Too large for 64 bits: a word, never a wrapped number.
                integerPart = 0;
                return kWord;
            }
            value = value * 10 + digit;
        } else if (*p == '.') {
            integerPart = static_cast<int64_t>(value);
            ++p;
            return ParseFraction(p, static_cast<int32_t>(end - p));
        } else {
            integerPart = static_cast<int64_t>(value);
            return kWord;
        }
    }
    integerPart = static_cast<int64_t>(value);
    return kInteger;
}

int32_t GTokenizer::ParseFraction(const char* text, int32_t length) {
    int64_t digits = 0;
    int n = 0;
    int32_t i = 0;
    for (; i < length && IsDigit(text[i]); ++i) {
        digits = digits * 10 + (text[i] - '0');
        if (++n == kMaxFractionDigits) {
            fraction = static_cast<double>(digits) / kPowersOfTen[n];
            return kReal;
        }
    }
    fraction = static_cast<double>(digits) / kPowersOfTen[n];
    return i == length ? kReal : kWord;
}

int32_t GTokenizer::GetIntValue() const {
    int64_t value = GetInt64Value();
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}
