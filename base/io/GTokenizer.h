#pragma once

#include <climits>
#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"

class GInStream;
template <class K, class V>
class GHashMap;

// Splits a byte stream into tokens for the simple line- and word-oriented
// syntaxes of the PDF engine (cross-reference tables and trailers, the head of
// object streams, PFA fonts). A token is one delimiter byte, a keyword, a
// number or any other run of non-delimiter bytes. The input is untrusted:
// numbers too large for 64 bits are words, never wrapped values.
class GTokenizer {
public:
    // Token kinds; keywords give their code (0 or more).
    static constexpr int32_t kDelimiter = -1;
    static constexpr int32_t kEnd = -2;
    static constexpr int32_t kWord = -3;
    static constexpr int32_t kInteger = -4;
    static constexpr int32_t kReal = -5;

    static constexpr int32_t kChunkSize = 1024;
    static constexpr int kMaxFractionDigits = 18;

    // The bytes 9, 8, 11, 13, 10, 0 and 32, in this order.
    static const GArray<char> DefaultDelimiters;

    // Each form copies the keyword table (text -> code) and the delimiters.
    // Reads a clone of source; throws GSimpleException 2450 when it cannot be
    // cloned.
    GTokenizer(const GInStream& source, const GHashMap<GBuffer, int>& keywords,
               const GArray<char>& delimiters);
    // Takes over a heap source.
    GTokenizer(std::unique_ptr<GInStream> adopted, const GHashMap<GBuffer, int>& keywords,
               const GArray<char>& delimiters);
    // Reads a buffer, which must outlive the tokenizer.
    GTokenizer(const GBuffer& data, const GHashMap<GBuffer, int>& keywords, const GArray<char>& delimiters);
    GTokenizer(GBuffer&&, const GHashMap<GBuffer, int>&, const GArray<char>&) = delete;
    GTokenizer(const GTokenizer&) = delete;
    GTokenizer& operator=(const GTokenizer&) = delete;
    ~GTokenizer();

    // Reads the next token and returns its kind. The delimiter that ended the
    // last token, a delimiter next in the chunk, and a one-byte keyword or an
    // unsigned integer whole in the chunk before a delimiter take no call.
    int32_t NextToken() {
        textReady = false;
        if (pendingKind != kWord) {
            textData = &pendingByte;
            textLength = 1;
            kind = pendingKind;
            pendingKind = kWord;
            consumed += 1;
            return kind;
        }
        if (cursor < chunkEnd) {
            if (isDelimiter[static_cast<uint8_t>(*cursor)]) {
                textData = cursor++;
                textLength = 1;
                consumed += 1;
                return kind = kDelimiter;
            }
            // A one-byte keyword ended by a delimiter.
            if (cursor + 1 < chunkEnd && isDelimiter[static_cast<uint8_t>(cursor[1])]) {
                if (const int32_t code = byteKeyword[static_cast<uint8_t>(*cursor)]; code >= 0) {
                    textData = cursor;
                    textLength = 1;
                    pendingByte = cursor[1];
                    pendingKind = kDelimiter;
                    cursor += 2;
                    consumed += 1;
                    return kind = code;
                }
            }
            // An unsigned integer of up to 18 digits, whole in this chunk
            // and ended by a delimiter, read in one pass.
            if (static_cast<unsigned>(*cursor - '0') <= 9 && !digitKeyword) {
                const char* p = cursor;
                const char* limit = chunkEnd - p > 18 ? p + 18 : chunkEnd;
                uint64_t value = 0;
                const char* q = p;
                for (unsigned d; q < limit && (d = static_cast<unsigned>(*q - '0')) <= 9; ++q)
                    value = value * 10 + d;
                if (q < chunkEnd && isDelimiter[static_cast<uint8_t>(*q)]) {
                    textData = p;
                    textLength = static_cast<int32_t>(q - p);
                    integerPart = static_cast<int64_t>(value);
                    fraction = 0;
                    sign = 1;
                    pendingByte = *q;
                    pendingKind = kDelimiter;
                    cursor = q + 1;
                    consumed += textLength;
                    return kind = kInteger;
                }
            }
        }
        return ReadToken();
    }

    // The text of the last token, copied out of the input on first asking:
    // tokens are classified and numbers read where the input lies.
    const GBuffer& GetTokenText() const {
        if (!textReady) TakeText();
        return tokenText;
    }
    int32_t GetTokenKind() const { return kind; }
    // The number of input bytes covered by the tokens delivered so far: the
    // offset of the next unread byte from where the tokenizer started.
    int64_t GetConsumed() const { return consumed; }

    // The values of the last token of kind -4 or -5. GetIntValue saturates
    // at the limits of 32 bits rather than wrapping, so a huge number can
    // never pass for a small one.
    int32_t GetIntValue() const;
    int64_t GetInt64Value() const { return sign * integerPart; }
    double GetRealValue() const { return sign * (static_cast<double>(integerPart) + fraction); }

    // The fraction rule alone: text holds the bytes after a '.'; stores the
    // fraction and returns -5, or -3 when a non-digit follows the digits.
    int32_t ParseFraction(const char* text, int32_t length);

private:
    void Init(const GHashMap<GBuffer, int>& keywords, const GArray<char>& delimiters);
    bool NextChunk();
    // NextToken past its inline cases.
    int32_t ReadToken();
    int32_t Classify(const char* p, int32_t length);
    void TakeText() const;

    std::unique_ptr<GInStream> source;
    GBuffer chunk;
    const char* cursor = nullptr;
    const char* chunkEnd = nullptr;
    bool ended = false;
    int64_t consumed = 0;
    std::unique_ptr<GHashMap<GBuffer, int>> keywords;
    // Cheap tests before the keyword table is asked: the first bytes and the
    // range of lengths of its keys.
    bool keywordFirst[256] = {};
    int32_t keywordMinLength = INT32_MAX;
    int32_t keywordMaxLength = 0;
    // The code of each one-byte keyword, -1 for the other bytes.
    int32_t byteKeyword[256];
    // Whether a keyword starts with a digit or a digit is a delimiter: either
    // stops the one-pass integer read.
    bool digitKeyword = false;
    bool isDelimiter[256] = {};
    // The token's bytes: in the current chunk, in pendingByte, or (for a
    // token that spans chunks) in tokenText, which holds them once textReady.
    const char* textData = nullptr;
    int32_t textLength = 0;
    mutable bool textReady = true;
    mutable GBuffer tokenText;
    int32_t kind = kWord;
    int32_t pendingKind = kWord;
    char pendingByte = 0;
    int32_t sign = 1;
    int64_t integerPart = 0;
    double fraction = 0;
};
