#pragma once

#include <cstdint>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GSet.h"
#include "pdf/processing/GOContentLexer.h"

class GAStream;

// The lexer's classes of a byte: white space is NUL, tab, line feed, form
// feed, carriage return and space; the delimiters are % ( ) / < > [ ] { }.
// A regular byte is neither (every byte from 0x80 up is one).
bool GOIsRegularChar(uint8_t c);
bool GOIsDelimiterOrSpace(uint8_t c);

// The token codes of content streams, as the content interpreter reads
// them.
namespace GOContentToken {
constexpr int32_t kName = 0;
constexpr int32_t kString = 1;
constexpr int32_t kArrayOpen = 2;
constexpr int32_t kArrayClose = 3;
constexpr int32_t kDictOpen = 4;
constexpr int32_t kDictClose = 5;
constexpr int32_t kReal = 6;
constexpr int32_t kInteger = 7;
// Operators 8 ("Q") to 83 ("d1"); 43 is "f" and "F" alike.
constexpr int32_t kFirstOperator = 8;
constexpr int32_t kTrue = 71;
constexpr int32_t kFalse = 72;
constexpr int32_t kNull = 73;
constexpr int32_t kLastOperator = 83;
// Any other word or character.
constexpr int32_t kUnknown = 84;
constexpr int32_t kEnd = 86;
}  // namespace GOContentToken

// What a content stream held that the lexer noted and read on.
namespace GOContentWarning {
constexpr int32_t kUnterminatedString = 0;
constexpr int32_t kIntegerTooLarge = 1;
constexpr int32_t kIntegerTooSmall = 2;
constexpr int32_t kStringTooLong = 3;
constexpr int32_t kNameTooLong = 4;
}  // namespace GOContentWarning

// Splits the bytes of a content's streams into tokens: numbers, names,
// strings, array and dictionary brackets, true, false and null, and every
// content operator, each as a code of GOContentToken. A word must end at
// white space or a delimiter: «qQ» and «12abc» are one unknown token each.
//
// Limits warn and never cut: an integer beyond 32 bits becomes a real
// (warnings 1 and 2), a literal string over 32,767 bytes and a name over 128
// bytes stay whole (warnings 3 and 4). A literal or hex string cut by the
// end of input sends 1100100 "Unterminated string" on signal 300; a literal
// one also records warning 0. Name escapes are resolved, so a name may hold
// delimiters and white space: a writer escapes names again.
//
// Used by one thread at a time; sending the signal takes its lock.
class GOSimpleContentLexer : public GOContentLexer {
public:
    explicit GOSimpleContentLexer(const GArray<GAStream>& streams, int32_t chunkSize = kChunkSize);
    explicit GOSimpleContentLexer(const std::vector<GBuffer>& parts, int32_t chunkSize = kChunkSize);
    ~GOSimpleContentLexer() override;

    int32_t NextToken() override;
    // After an integer (7); after another token a value in the 32-bit range.
    int32_t GetInteger() const override;
    // After a real (6).
    double GetReal() const override { return (integerPart + fraction) * sign; }
    // After a name (0): its bytes without the slash, escapes resolved.
    const GBuffer& GetName() const override { return name; }
    // After a string (1).
    const GBuffer& GetString() const override { return string; }
    bool IsHexString() const override { return hex; }
    const GSet<int32_t>& GetParseWarnings() const override { return warnings; }
    // Where the last token started in the joined streams.
    int64_t GetTokenStart() const { return tokenStart; }

    // The operator of a code from 8 to 83 ("f" for 43), else null.
    static const char* GetOperatorText(int32_t code);

    // The reserved room of the name buffer.
    static constexpr int32_t kNameReserve = 1000;
    static constexpr int32_t kMaxName = 128;
    static constexpr int32_t kMaxString = 32767;

private:
    int32_t Dispatch(int c);
    int32_t Word(int c);
    // Makes token unknown when a regular character follows it.
    int32_t CheckDelimiter(int32_t token);
    int32_t Unknown();
    int32_t ReadNumber();
    int32_t ReadFraction();
    void ReadName();
    void ReadNameEscape();
    void ReadLiteralString();
    void ReadHexString();
    void Unterminated();
    // The next character when it is expected, else a step back and false.
    bool Next(char expected);

    double integerPart = 0;
    double fraction = 0;
    int32_t sign = 1;
    GBuffer name;
    GBuffer string;
    bool hex = false;
    GSet<int32_t> warnings;
    int64_t tokenStart = 0;
};
