/*
 * Splits page content bytes into tokens and keeps the value of the latest number, name or string
 * in members for the caller to fetch. NextToken skips white space and comments, and Dispatch picks
 * a reader by the first byte. Numbers and operator words then pass through CheckDelimiter, which
 * turns a token with regular characters stuck to it into one unknown token. Readers look one byte
 * ahead and step back when it is not theirs, but not at the end of data, where Read gives a
 * negative value and has consumed nothing. Values are overwritten by later tokens, so they must be
 * fetched before the next call.
 */
#include "pdf/processing/GOSimpleContentLexer.h"

#include <climits>
#include <cstdint>
#include <iterator>

#include "base/core/GSignal.h"
#include "base/core/GString.h"
#include "base/io/GStringFileManager.h"
#include "pdf/document/GOErrorCodes.h"

namespace {

// Character classes: regular, white space, delimiter.
enum : uint8_t { kRegular = 0, kWhite = 1, kDelimiter = 2 };

// The table starts zeroed and kRegular is 0, so just the exceptions are listed. The index must be
// 0 to 255: a negative end-of-data value has to be tested before any lookup.
struct Classes {
    uint8_t of[256];
    constexpr Classes() : of() {
        for (int c : {0, 9, 10, 12, 13, 32}) of[c] = kWhite;
        for (int c : {'%', '(', ')', '/', '<', '>', '[', ']', '{', '}'}) of[c] = kDelimiter;
    }
};

constexpr Classes kClasses;

// End of data counts as not regular, which also keeps the negative value out of the table.
inline bool IsRegular(int c) { return c >= 0 && kClasses.of[c] == kRegular; }

// The bytes a literal string stores as they stand.
struct Plain {
    // The four excluded bytes are those ReadLiteralString must act on: parentheses change the
    // nesting, a backslash starts an escape, and a carriage return is stored as a line feed.
    bool of[256];
    constexpr Plain() : of() {
        for (int c = 0; c < 256; ++c) of[c] = c != '(' && c != ')' && c != '\\' && c != '\r';
    }
};

constexpr Plain kPlain;

// Returns -1 for anything that is no hex digit, the negative end-of-data value included, so
// callers need only test the sign.
inline int HexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The signal that carries the lexer's message.
constexpr int32_t kMessageSignal = 300;

// The powers of ten that divide up to nine fraction digits.
constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Indexed by token code less kFirstOperator, so the order must match the numbers Word assigns: "Q"
// is 8 at index 0, "cm" is 10 at index 2, "d1" is 83 at index 75. An entry inserted in the middle
// shifts the text of all codes after it.
const char* const kOperators[] = {
    "Q",     "q",    "cm", "gs", "i",   "J",   "d",   "j",  "w",  "M",  "k",  "K",  "sc", "SC", "cs", "CS",
    "g",     "G",    "rg", "RG", "ri",  "scn", "SCN", "c",  "v",  "y",  "h",  "l",  "m",  "re", "s",  "b*",
    "b",     "n",    "f*", "f",  "S",   "B*",  "B",   "W*", "W",  "BT", "ET", "T*", "Tc", "Td", "TD", "Tf",
    "Tj",    "TJ",   "TL", "Tm", "Tr",  "Ts",  "Tw",  "Tz", "'",  "\"", "Do", "BI", "ID", "EI", "PS", "true",
    "false", "null", "MP", "DP", "BMC", "BDC", "EMC", "BX", "EX", "sh", "d0", "d1"};
// Catches a missing or extra entry, but not two entries in the wrong order.
static_assert(std::size(kOperators) == 83 - 8 + 1);

}  // namespace

bool GOIsRegularChar(uint8_t c) { return kClasses.of[c] == kRegular; }

bool GOIsDelimiterOrSpace(uint8_t c) { return !GOIsRegularChar(c); }

GOSimpleContentLexer::GOSimpleContentLexer(const GArray<GAStream>& streams, int32_t chunkSize)
    : GOContentLexer(streams, chunkSize) {
    name.Reserve(kNameReserve);
}

GOSimpleContentLexer::GOSimpleContentLexer(const std::vector<GBuffer>& parts, int32_t chunkSize)
    : GOContentLexer(parts, chunkSize) {
    name.Reserve(kNameReserve);
}

GOSimpleContentLexer::~GOSimpleContentLexer() = default;

// Clamps before the cast because converting an out-of-range double to int32_t is undefined.
// 3000000000 gives INT32_MAX, and for a real such as -2.7 the result is -2, as the fraction is
// kept apart. The negated comparisons also keep a NaN from reaching the cast.
int32_t GOSimpleContentLexer::GetInteger() const {
    const double value = integerPart * sign;
    if (!(value >= -2147483648.0)) return INT32_MIN;
    if (!(value <= 2147483647.0)) return INT32_MAX;
    return static_cast<int32_t>(value);
}

const char* GOSimpleContentLexer::GetOperatorText(int32_t code) {
    if (code < GOContentToken::kFirstOperator || code > GOContentToken::kLastOperator) return nullptr;
    return kOperators[code - GOContentToken::kFirstOperator];
}

int32_t GOSimpleContentLexer::NextToken() {
    for (;;) {
        const int c = Read();
        // Read has already moved past the byte, hence the minus one. At the end nothing was
        // consumed, so the plain offset is used there.
        tokenStart = GetOffset() - 1;
        if (c < 0) {
            tokenStart = GetOffset();
            return GOContentToken::kEnd;
        }
        if (kClasses.of[c] == kWhite) continue;
        if (c == '%') {
            // A comment runs to the next line end.
            int skipped;
            // Either line-end byte stops the comment. In a CR LF pair the LF is left over and the
            // outer loop skips it as white space.
            do {
                skipped = Read();
                if (skipped < 0) {
                    tokenStart = GetOffset();
                    return GOContentToken::kEnd;
                }
            } while (skipped != '\r' && skipped != '\n');
            continue;
        }
        return Dispatch(c);
    }
}

// Expects c to be consumed already. Strings, names and brackets end by their own syntax and are
// returned directly; numbers, words and stray characters go through CheckDelimiter.
int32_t GOSimpleContentLexer::Dispatch(int c) {
    switch (c) {
        case '(':
            hex = false;
            ReadLiteralString();
            return GOContentToken::kString;
        case '<': {
            // One byte of lookahead separates a dictionary opening from a hex string. When it is
            // not a second '<' it may be the first hex digit, so it is put back for ReadHexString.
            const int next = Read();
            if (next == '<') return GOContentToken::kDictOpen;
            if (next >= 0) StepBack();
            hex = true;
            ReadHexString();
            return GOContentToken::kString;
        }
        case '>': {
            const int next = Read();
            if (next == '>') return GOContentToken::kDictClose;
            if (next >= 0) StepBack();
            return CheckDelimiter(GOContentToken::kUnknown);
        }
        case '[':
            return GOContentToken::kArrayOpen;
        case ']':
            return GOContentToken::kArrayClose;
        case '/':
            ReadName();
            return GOContentToken::kName;
        case '+':
        case '-':
            // ReadNumber appends to integerPart, so it must be zero here. For "-.5" it meets the
            // point at once, and the result is sign -1, integer part 0, fraction 0.5. In "+-5" the
            // second sign is a regular character, so CheckDelimiter makes the whole an unknown
            // token.
            integerPart = 0;
            fraction = 0;
            sign = c == '-' ? -1 : 1;
            return CheckDelimiter(ReadNumber());
        case '.':
            // No reset of fraction is needed, since ReadFraction assigns it on each call.
            integerPart = 0;
            sign = 1;
            return CheckDelimiter(ReadFraction());
        default:
            break;
    }
    if (c >= '0' && c <= '9') {
        // The first digit is already consumed, so it seeds the integer part instead of zero.
        integerPart = c - '0';
        fraction = 0;
        sign = 1;
        return CheckDelimiter(ReadNumber());
    }
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\'' || c == '"') return Word(c);
    return CheckDelimiter(GOContentToken::kUnknown);
}

// Consumes a byte only when it matches. That lets Word try several alternatives in turn against
// the same byte.
bool GOSimpleContentLexer::Next(char expected) {
    const int c = Read();
    if (c == static_cast<unsigned char>(expected)) return true;
    if (c >= 0) StepBack();
    return false;
}

// Matches operators by hand, one byte at a time, and yields codes that index kOperators. Each
// branch takes the longer spelling first: "scn" passes 's', 'c', 'n' and gives 29, "sc" gives 20,
// "s" gives 38. Once a letter has matched there is no way back to a shorter operator, so "BD" is
// unknown and not "B". CheckDelimiter has the last word: "Bx" first gets 46, then becomes unknown
// because of the x.
int32_t GOSimpleContentLexer::Word(int c) {
    int32_t token = GOContentToken::kUnknown;
    switch (c) {
        case 'B':
            if (Next('*'))
                token = 45;
            else if (Next('T'))
                token = 49;
            else if (Next('I'))
                token = 67;
            else if (Next('X'))
                token = 79;
            else if (Next('D'))
                token = Next('C') ? 77 : GOContentToken::kUnknown;
            else if (Next('M'))
                token = Next('C') ? 76 : GOContentToken::kUnknown;
            else
                token = 46;
            break;
        case 'C':
            if (Next('S')) token = 23;
            break;
        case 'D':
            if (Next('o'))
                token = 66;
            else if (Next('P'))
                token = 75;
            break;
        case 'E':
            if (Next('I'))
                token = 69;
            else if (Next('T'))
                token = 50;
            else if (Next('X'))
                token = 80;
            else if (Next('M'))
                token = Next('C') ? 78 : GOContentToken::kUnknown;
            break;
        case 'F':
            // Shares its code with "f", so GetOperatorText gives "f" for both.
            token = 43;
            break;
        case 'G':
            token = 25;
            break;
        case 'J':
            token = 13;
            break;
        case 'K':
            token = 19;
            break;
        case 'Q':
            token = 8;
            break;
        case 'I':
            if (Next('D')) token = 68;
            break;
        case 'M':
            token = Next('P') ? 74 : 17;
            break;
        case 'P':
            if (Next('S')) token = 70;
            break;
        case 'R':
            if (Next('G')) token = 27;
            break;
        case 'S':
            if (Next('C'))
                token = Next('N') ? 30 : 21;
            else
                token = 44;
            break;
        case 'T': {
            // Read once and switched on, so an unmatched byte must be put back by hand: it may be
            // the delimiter that CheckDelimiter looks for.
            const int next = Read();
            switch (next) {
                case '*':
                    token = 51;
                    break;
                case 'c':
                    token = 52;
                    break;
                case 'd':
                    token = 53;
                    break;
                case 'D':
                    token = 54;
                    break;
                case 'f':
                    token = 55;
                    break;
                case 'j':
                    token = 56;
                    break;
                case 'J':
                    token = 57;
                    break;
                case 'L':
                    token = 58;
                    break;
                case 'm':
                    token = 59;
                    break;
                case 'r':
                    token = 60;
                    break;
                case 's':
                    token = 61;
                    break;
                case 'w':
                    token = 62;
                    break;
                case 'z':
                    token = 63;
                    break;
                default:
                    if (next >= 0) StepBack();
                    break;
            }
            break;
        }
        case 'W':
            token = Next('*') ? 47 : 48;
            break;
        case 'b':
            token = Next('*') ? 39 : 40;
            break;
        case 'c':
            if (Next('s'))
                token = 22;
            else if (Next('m'))
                token = 10;
            else
                token = 31;
            break;
        case 'd':
            if (Next('0'))
                token = 82;
            else if (Next('1'))
                token = 83;
            else
                token = 14;
            break;
        case 'f':
            if (Next('*'))
                token = 42;
            else if (Next('a'))
                token = Next('l') && Next('s') && Next('e') ? 72 : GOContentToken::kUnknown;
            else
                token = 43;
            break;
        case 'g':
            token = Next('s') ? 11 : 24;
            break;
        case 'h':
            token = 34;
            break;
        case 'i':
            token = 12;
            break;
        case 'j':
            token = 15;
            break;
        case 'k':
            token = 18;
            break;
        case 'l':
            token = 35;
            break;
        case 'm':
            token = 36;
            break;
        case 'q':
            token = 9;
            break;
        case 'v':
            token = 32;
            break;
        case 'w':
            token = 16;
            break;
        case 'y':
            token = 33;
            break;
        case 'n':
            // A 'u' commits to "null": "nu" alone is unknown, not the operator "n".
            if (Next('u'))
                token = Next('l') && Next('l') ? 73 : GOContentToken::kUnknown;
            else
                token = 41;
            break;
        case 'r':
            if (Next('i'))
                token = 28;
            else if (Next('g'))
                token = 26;
            else if (Next('e'))
                token = 37;
            break;
        case 's':
            if (Next('h'))
                token = 81;
            else if (Next('c'))
                token = Next('n') ? 29 : 20;
            else
                token = 38;
            break;
        case 't':
            if (Next('r') && Next('u') && Next('e')) token = 71;
            break;
        case '\'':
            token = 64;
            break;
        case '"':
            token = 65;
            break;
        default:
            break;
    }
    return CheckDelimiter(token);
}

// Confirms token only if a delimiter, white space or the end of data follows; the byte that ends
// it is put back for the next call. For "12abc" ReadNumber stops at 'a', and this reads to the end
// of the word and returns one unknown token instead of 12 and a stray word.
int32_t GOSimpleContentLexer::CheckDelimiter(int32_t token) {
    int c = Read();
    if (c < 0) return token;
    if (!IsRegular(c)) {
        StepBack();
        return token;
    }
    // A regular character joins the word: all of it is one unknown token.
    for (;;) {
        c = Read();
        if (c < 0) break;
        if (!IsRegular(c)) {
            StepBack();
            break;
        }
    }
    return GOContentToken::kUnknown;
}

// Continues from the integerPart and sign that Dispatch has set. The sum is a double, so a long
// run of digits cannot overflow an integer on the way.
int32_t GOSimpleContentLexer::ReadNumber() {
    for (;;) {
        const int c = Read();
        if (c >= '0' && c <= '9') {
            integerPart = integerPart * 10 + (c - '0');
            continue;
        }
        // Leaves before the range test below, so 3000000000.5 is a real without a warning.
        if (c == '.') return ReadFraction();
        if (c >= 0) StepBack();
        break;
    }
    const double value = integerPart * sign;
    // A whole number outside int32_t is handed out as a real: 2147483648 gives kReal and
    // kIntegerTooLarge, while -2147483648 still fits and stays an integer. The fraction is cleared
    // so that the real's value is the integer part alone.
    if (value > 2147483647.0 || value < -2147483648.0) {
        warnings.Insert(value > 0 ? GOContentWarning::kIntegerTooLarge : GOContentWarning::kIntegerTooSmall);
        fraction = 0;
        return GOContentToken::kReal;
    }
    return GOContentToken::kInteger;
}

// Gathers up to nine digits in an integer, which fits since 999999999 is below the int32_t limit,
// and divides once, so rounding does not pile up per digit. For ".25" first is 25, digits is 2,
// and 25 / 100 gives 0.25. A point without digits gives 0 / 1, a real of zero.
int32_t GOSimpleContentLexer::ReadFraction() {
    int32_t digits = 0;
    int32_t first = 0;
    double later = 0;
    double divisor = kPowers[9];
    for (;;) {
        const int c = Read();
        if (c < '0' || c > '9') {
            if (c >= 0) StepBack();
            break;
        }
        if (digits < 9) {
            first = first * 10 + (c - '0');
        } else {
            // Digits from the tenth on are added one by one. The divisor starts at 1e9 and is
            // raised before use, so the tenth digit is divided by 1e10.
            divisor *= 10;
            later += (c - '0') / divisor;
        }
        ++digits;
    }
    fraction = first / kPowers[digits < 9 ? digits : 9] + later;
    return GOContentToken::kReal;
}

// The slash is already consumed. A delimiter or white space right after it gives an empty name,
// which is still a name token.
void GOSimpleContentLexer::ReadName() {
    name.SetLength(0);
    for (;;) {
        const int c = Read();
        if (c < 0) break;
        if (!IsRegular(c)) {
            StepBack();
            break;
        }
        if (c == '#')
            ReadNameEscape();
        else
            name += static_cast<char>(c);
    }
    // Measured after escapes are decoded, so "#20" counts as one. The name is kept whole; the
    // warning is the only effect.
    if (name.GetLength() > kMaxName) warnings.Insert(GOContentWarning::kNameTooLong);
}

// Called with the '#' consumed. Two hex digits become one byte, even one that would otherwise end
// the name: "A#20B" holds a space. Anything else keeps the '#' as a plain character.
void GOSimpleContentLexer::ReadNameEscape() {
    const int first = Read();
    if (first < 0) {
        name += '#';
        return;
    }
    const int high = HexValue(first);
    if (high >= 0) {
        const int second = Read();
        const int low = second < 0 ? -1 : HexValue(second);
        if (low >= 0) {
            name += static_cast<char>(high * 16 + low);
            return;
        }
        name += '#';
        name += static_cast<char>(first);
        if (second < 0) return;
        // The second byte was no hex digit. In "#4G" it joins the name, giving "#4G" unchanged. A
        // delimiter is put back to end the name, and another '#' is put back so that it can start
        // its own escape.
        if (!IsRegular(second) || second == '#')
            StepBack();
        else
            name += static_cast<char>(second);
        return;
    }
    // The same rule for the first byte: "##41" stores one '#', puts the second back, and that one
    // decodes as 'A', giving "#A".
    name += '#';
    if (IsRegular(first) && first != '#')
        name += static_cast<char>(first);
    else
        StepBack();
}

// The opening parenthesis is consumed, so depth starts at 1. Inner parentheses are stored and the
// one that brings depth to 0 is not: "(a(b)c)" gives "a(b)c".
void GOSimpleContentLexer::ReadLiteralString() {
    string.SetLength(0);
    int32_t depth = 1;
    for (;;) {
        // A run of plain bytes at once.
        int64_t count;
        // Ahead shows bytes without consuming them, so Skip must follow the append or the run
        // would be read twice. The run may stop merely because the bytes on view ran out; the Read
        // below then gets a plain byte, which is stored at the end of the loop.
        const uint8_t* run = Ahead(count);
        int64_t n = 0;
        while (n < count && kPlain.of[run[n]]) ++n;
        if (n > 0) {
            string.Append(run, static_cast<int>(n));
            Skip(n);
        }
        int c = Read();
        if (c < 0) {
            Unterminated();
            warnings.Insert(GOContentWarning::kUnterminatedString);
            break;
        }
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) break;
        } else if (c == '\r') {
            // CR LF and a lone CR are both stored as one line feed.
            const int next = Read();
            if (next >= 0 && next != '\n') StepBack();
            c = '\n';
        } else if (c == '\\') {
            // From here a case either sets c to the byte to store and breaks, or continues the
            // loop to store nothing.
            c = Read();
            switch (c) {
                case -1:
                    // A break here would leave just the switch and store the end marker as a byte,
                    // so this case returns and repeats the length check itself.
                    Unterminated();
                    warnings.Insert(GOContentWarning::kUnterminatedString);
                    if (string.GetLength() > kMaxString) warnings.Insert(GOContentWarning::kStringTooLong);
                    return;
                case 'n':
                    c = '\n';
                    break;
                case 'r':
                    c = '\r';
                    break;
                case 't':
                    c = '\t';
                    break;
                case 'b':
                    c = '\b';
                    break;
                case 'f':
                    c = '\f';
                    break;
                case '(':
                case ')':
                case '\\':
                    break;
                case '\n':
                    continue;
                case '\r': {
                    // An escaped line end joins two lines and stores nothing; CR LF must go as a
                    // pair, or its LF would land in the string.
                    const int next = Read();
                    if (next >= 0 && next != '\n') StepBack();
                    continue;
                }
                default:
                    if (c >= '0' && c <= '7') {
                        // Takes up to three octal digits: for "\101" value goes 1, 8, 65, which is
                        // 'A'. The mask keeps the low byte, so "\400" is 256 and stores 0. A
                        // shorter escape ends at the first other byte, which is put back.
                        int value = c - '0';
                        for (int i = 0; i < 2; ++i) {
                            const int digit = Read();
                            if (digit < '0' || digit > '7') {
                                if (digit >= 0) StepBack();
                                break;
                            }
                            value = value * 8 + (digit - '0');
                        }
                        c = value & 0xFF;
                        break;
                    }
                    // The backslash is dropped; the character is read again.
                    StepBack();
                    continue;
            }
        }
        string += static_cast<char>(c);
    }
    if (string.GetLength() > kMaxString) warnings.Insert(GOContentWarning::kStringTooLong);
}

// Pairs digits through high, where -1 means no half is waiting. White space may stand between the
// two halves.
void GOSimpleContentLexer::ReadHexString() {
    string.SetLength(0);
    int high = -1;
    for (;;) {
        const int c = Read();
        if (c < 0) {
            Unterminated();
            return;
        }
        if (c == '>') break;
        if (kClasses.of[c] == kWhite) continue;
        const int value = HexValue(c);
        if (high < 0) {
            // A bad first digit counts as 15, while a bad second one makes the whole byte 0xFF:
            // "<G4>" gives 0xF4 and "<4G>" gives 0xFF.
            high = value < 0 ? 15 : value;
        } else {
            string += static_cast<char>(value < 0 ? 0xFF : high * 16 + value);
            high = -1;
        }
    }
    // An odd last digit is completed with 0, so "<414>" gives 0x41 and 0x40. If the data ends
    // before the '>', the waiting half is dropped instead.
    if (high >= 0) string += static_cast<char>(high * 16);
}

// Only reports. The readers keep the text gathered so far, and Dispatch still returns it as a
// string token.
void GOSimpleContentLexer::Unterminated() {
    GSignal<GString>::Instance(kMessageSignal)
        ->Send(GStringFileManager::GetString(GOExceptionCode::kUnterminatedString));
}
