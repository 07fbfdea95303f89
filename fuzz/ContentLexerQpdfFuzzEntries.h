#pragma once

// The content lexer beside qpdf's tokenizer (QPDFTokenizer, in-process) on
// the same bytes: token kinds and boundaries agree up to the first token
// qpdf calls bad or a brace (neither is content-stream syntax; what follows
// is each lexer's own: here a brace is an unknown token that the word after
// it joins), apart from the differences the lexer's rules make:
// - a word that is no operator (qpdf's word) is the unknown token;
// - "F" is the operator "f";
// - an integer beyond 32 bits is a real, and a lone sign, "." and a sign
//   with "." (qpdf's words) are numbers;
// - a name with a "#" that two hex digits do not follow keeps the bytes of
//   the escape (only its boundaries are compared);
// - qpdf takes a vertical tab (0x0B) for white space, which PDF does not:
//   only the text before the first one is compared.

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <string>
#include <vector>

#include "ContentLexerFuzzEntries.h"

namespace vandrelfuzz {

struct QpdfToken {
    QPDFTokenizer::token_type_e type;
    int64_t start;
    int64_t end;
    std::string value;
    std::string raw;
};

inline std::vector<QpdfToken> QpdfTokens(const std::string& text) {
    auto input = std::make_shared<BufferInputSource>("content", text);
    QPDFTokenizer tokenizer;
    tokenizer.allowEOF();
    std::vector<QpdfToken> tokens;
    for (size_t guard = 0; guard <= text.size() + 1; ++guard) {
        QPDFTokenizer::Token token = tokenizer.readToken(input, "content", true);
        const int64_t start = input->getLastOffset();
        tokens.push_back({token.getType(), start, start + int64_t(token.getRawValue().size()),
                          token.getValue(), token.getRawValue()});
        if (token.getType() == QPDFTokenizer::tt_eof || token.getType() == QPDFTokenizer::tt_bad) break;
    }
    return tokens;
}

// Whether every "#" of a raw name starts an escape of two hex digits.
inline bool PlainEscapes(const std::string& raw) {
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '#') continue;
        if (i + 2 >= raw.size() || !std::isxdigit(static_cast<unsigned char>(raw[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(raw[i + 2])))
            return false;
        i += 2;
    }
    return true;
}

inline bool NearlyEqual(double a, double b) {
    return a == b || std::fabs(a - b) <= 1e-9 * std::fmax(1.0, std::fmax(std::fabs(a), std::fabs(b)));
}

// How many tokens were compared, and how many of them differ as listed
// above.
struct QpdfTally {
    int64_t tokens = 0;
    int64_t unknownWords = 0;
    int64_t capitalF = 0;
    int64_t wideIntegers = 0;
    int64_t loneSigns = 0;
    int64_t oddEscapes = 0;
};

// Whether our token stands for qpdf's as the lexers' rules say; why not
// when it does not.
inline bool SameToken(const ContentToken& ours, const QpdfToken& theirs, std::string& why, QpdfTally& tally) {
    if (ours.start != theirs.start || ours.end != theirs.end) {
        why = "boundaries";
        return false;
    }
    const double value = std::strtod(theirs.raw.c_str(), nullptr);
    switch (theirs.type) {
        case QPDFTokenizer::tt_array_open:
            return ours.code == GOContentToken::kArrayOpen;
        case QPDFTokenizer::tt_array_close:
            return ours.code == GOContentToken::kArrayClose;
        case QPDFTokenizer::tt_dict_open:
            return ours.code == GOContentToken::kDictOpen;
        case QPDFTokenizer::tt_dict_close:
            return ours.code == GOContentToken::kDictClose;
        case QPDFTokenizer::tt_null:
            return ours.code == GOContentToken::kNull;
        case QPDFTokenizer::tt_bool:
            return ours.code == (theirs.value == "true" ? GOContentToken::kTrue : GOContentToken::kFalse);
        case QPDFTokenizer::tt_name:
            if (ours.code != GOContentToken::kName) return false;
            why = "name bytes";
            if (!PlainEscapes(theirs.raw)) {
                ++tally.oddEscapes;
                return true;
            }
            return "/" + ours.value == theirs.value;
        case QPDFTokenizer::tt_string:
            why = "string bytes";
            return ours.code == GOContentToken::kString &&
                   ours.value == theirs.value + (theirs.raw[0] == '<' ? "h" : "l");
        case QPDFTokenizer::tt_integer:
            if (ours.code == GOContentToken::kInteger) return std::stod(ours.value) == value;
            why = "a real for an integer within 32 bits";
            ++tally.wideIntegers;
            return ours.code == GOContentToken::kReal && std::fabs(value) > 2147483647.0;
        case QPDFTokenizer::tt_real:
            why = "real value";
            return ours.code == GOContentToken::kReal &&
                   NearlyEqual(std::strtod(ours.value.c_str(), nullptr), value);
        case QPDFTokenizer::tt_word: {
            const std::string& word = theirs.value;
            if (word == "-" || word == "+" || word == "." || word == "-." || word == "+.") {
                ++tally.loneSigns;
                if (word.size() == 1 && word != ".")
                    return ours.code == GOContentToken::kInteger && ours.value == "0";
                return ours.code == GOContentToken::kReal;
            }
            if (word == "F") {
                ++tally.capitalF;
                return ours.code == 43;
            }
            for (int32_t code = GOContentToken::kFirstOperator; code <= GOContentToken::kLastOperator;
                 ++code) {
                if (word == GOSimpleContentLexer::GetOperatorText(code)) return ours.code == code;
            }
            ++tally.unknownWords;
            return ours.code == GOContentToken::kUnknown;
        }
        case QPDFTokenizer::tt_eof:
            return ours.code == GOContentToken::kEnd;
        default:
            why = "a token kind qpdf does not give here";
            return false;
    }
}

// The first disagreement as text; empty when the lexers agree.
inline std::string CompareWithQpdf(const std::string& input, QpdfTally& tally) {
    const std::string text = input.substr(0, input.find('\v'));
    std::vector<ContentToken> ours;
    if (!LexContent({GBuffer(text.data(), int(text.size()))}, GOContentLexer::kChunkSize, ours))
        return "an invariant of our lexer";
    const std::vector<QpdfToken> theirs = QpdfTokens(text);
    for (size_t i = 0; i < theirs.size(); ++i) {
        const QPDFTokenizer::token_type_e type = theirs[i].type;
        if (type == QPDFTokenizer::tt_bad || type == QPDFTokenizer::tt_brace_open ||
            type == QPDFTokenizer::tt_brace_close)
            return "";
        if (i >= ours.size()) return "our tokens end early";
        std::string why = "kind";
        ++tally.tokens;
        if (!SameToken(ours[i], theirs[i], why, tally))
            return why + " at " + std::to_string(theirs[i].start) + ": qpdf [" + theirs[i].raw + "] type " +
                   std::to_string(int(theirs[i].type)) + ", ours code " + std::to_string(ours[i].code) +
                   " [" + ours[i].value + "]";
    }
    return "";
}

inline std::string CompareWithQpdf(const std::string& input) {
    QpdfTally tally;
    return CompareWithQpdf(input, tally);
}

inline bool FuzzContentLexerQpdf(const uint8_t* data, size_t size) {
    return CompareWithQpdf(std::string(reinterpret_cast<const char*>(data), size)).empty();
}

}  // namespace vandrelfuzz
