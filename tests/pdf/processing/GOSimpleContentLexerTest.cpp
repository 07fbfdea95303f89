#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "base/core/GSignal.h"
#include "base/core/GString.h"
#include "pdf/document/GODocument.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAStream.h"
#include "pdf/processing/GOSimpleContentLexer.h"
#include "support/PdfDocTestSupport.h"

namespace {

// Counts the messages on the lexer's signal.
class Messages : public GReceiver<GString> {
public:
    Messages() { Connect(300); }
    ~Messages() override { Disconnect(300); }
    void Receive(int32_t, const GString& message) override {
        ++count;
        last = message;
    }
    int count = 0;
    GString last;
};

std::string Text(const GBuffer& bytes) { return std::string(bytes.GetData(), size_t(bytes.GetLength())); }

// The tokens as "code" or "code=value" (h after the code of a hex string),
// space separated.
std::string Describe(GOSimpleContentLexer& lexer) {
    std::string out;
    for (int guard = 0; guard < 100000; ++guard) {
        const int32_t token = lexer.NextToken();
        if (!out.empty()) out += ' ';
        out += std::to_string(token);
        switch (token) {
            case GOContentToken::kName:
                out += "=" + Text(lexer.GetName());
                break;
            case GOContentToken::kString:
                out += (lexer.IsHexString() ? "h=" : "=") + Text(lexer.GetString());
                break;
            case GOContentToken::kInteger:
                out += "=" + std::to_string(lexer.GetInteger());
                break;
            case GOContentToken::kReal: {
                char number[40];
                std::snprintf(number, sizeof number, "%.17g", lexer.GetReal());
                out += std::string("=") + number;
                break;
            }
            default:
                break;
        }
        if (token == GOContentToken::kEnd) break;
    }
    return out;
}

std::string Warnings(const GOSimpleContentLexer& lexer) {
    std::set<int32_t> codes;
    lexer.GetParseWarnings().ForEach([&](const int32_t& code) { codes.insert(code); });
    std::string out;
    for (int32_t code : codes) out += std::to_string(code);
    return out;
}

std::vector<GBuffer> Parts(const std::vector<std::string>& texts) {
    std::vector<GBuffer> parts;
    for (const std::string& text : texts) parts.emplace_back(text.data(), int(text.size()));
    return parts;
}

class GOSimpleContentLexerTest : public PdfDocTest {
protected:
    GOSimpleContentLexerTest() : PdfDocTest("vandrel-lexer") {}
};

struct Case {
    const char* name;
    std::vector<std::string> input;
    std::string tokens;
    std::string warnings;
    int messages;
};

TEST(GOSimpleContentLexerClassesTest, EveryByteIsRegularOrADelimiterOrSpace) {
    const std::string white("\0\t\n\f\r ", 6);
    const std::string delimiters = "%()/<>[]{}";
    for (int c = 0; c < 256; ++c) {
        const auto byte = static_cast<uint8_t>(c);
        const bool special = white.find(static_cast<char>(c)) != std::string::npos ||
                             delimiters.find(static_cast<char>(c)) != std::string::npos;
        EXPECT_EQ(GOIsRegularChar(byte), !special) << c;
        EXPECT_EQ(GOIsDelimiterOrSpace(byte), special) << c;
    }
    // Vertical tab and the high bytes are regular, as in a name.
    EXPECT_TRUE(GOIsRegularChar(0x0B));
    EXPECT_TRUE(GOIsRegularChar(0x80));
    EXPECT_TRUE(GOIsRegularChar(0xFF));
}

TEST_F(GOSimpleContentLexerTest, TheTokensOfThePartsExamples) {
    const std::string longString(32768, 'x');
    const std::string fullString(32767, 'x');
    const std::string longName(129, 'n');
    const std::string fullName(128, 'n');
    const std::vector<Case> cases = {
        {"matrix", {"1 0 0 1 0 0 cm"}, "7=1 7=0 7=0 7=1 7=0 7=0 10 86", "", 0},
        {"reals", {"0.5 .5 -.5 5."}, "6=0.5 6=0.5 6=-0.5 6=5 86", "", 0},
        {"32-bit limits",
         {"2147483647 2147483648 -2147483648 -2147483649"},
         "7=2147483647 6=2147483648 7=-2147483648 6=-2147483649 86",
         "12",
         0},
        {"lone signs", {"+ - -. +.5"}, "7=0 7=0 6=-0 6=0.5 86", "", 0},
        {"qQ", {"qQ q Q"}, "84 9 8 86", "", 0},
        {"failed operators", {"tf tr nu fa "}, "84 84 84 84 86", "", 0},
        {"F", {"F f F*"}, "43 43 84 86", "", 0},
        {"BD and SC", {"BD BDC SCx SC BM BMC"}, "84 77 84 21 84 76 86", "", 0},
        {"a word after a number", {"12abc 1e5 1.5.3 truex 5(abc)"}, "84 84 84 84 7=5 1=abc 86", "", 0},
        {"names",
         {"/A#42 /##41 /#G1 /a# /P#20q /#4G /A#4"},
         "0=AB 0=#A 0=#G1 0=a# 0=P q 0=#4G 0=A#4 86",
         "",
         0},
        {"names at delimiters", {"/a/b[/c]/#41(x)"}, "0=a 0=b 2 0=c 3 0=A 1=x 86", "", 0},
        {"literal strings",
         {"(a(b)c) (a\\)b) (\\101\\60x) (a\\qb) (\\0053)"},
         "1=a(b)c 1=a)b 1=A0x 1=aqb 1=\0053 86",
         "",
         0},
        {"escapes",
         {"(\\n\\r\\t\\b\\f\\(\\)\\\\\\1\\12\\123\\401)"},
         "1=\n\r\t\b\f()\\\001\012\123\001 86",
         "",
         0},
        {"line ends", {"(a\r\nb\rc\nd\\\ne\\\r\nf\\\rg)"}, "1=a\nb\nc\ndefg 86", "", 0},
        {"hex strings",
         {"<48 65 6C> <414> <> <4\n1\t4 2> <4g> <g4>"},
         "1h=Hel 1h=A@ 1h= 1h=AB 1h=\xff 1h=\xf4 86",
         "",
         0},
        {"dictionaries and arrays", {"<</A [1 2]>> [ ]"}, "4 0=A 2 7=1 7=2 3 5 2 3 86", "", 0},
        {"a lone >", {"> >x"}, "84 84 86", "", 0},
        {"keywords", {"true false null truefalse"}, "71 72 73 84 86", "", 0},
        {"two streams", {"q", "Q"}, "9 8 86", "", 0},
        {"a comment at the end", {"q % closing"}, "9 86", "", 0},
        {"comments", {"q%x\rQ%y\nBT"}, "9 8 49 86", "", 0},
        {"a lone )", {")"}, "84 86", "", 0},
        {"braces", {"{ } {x"}, "84 84 84 86", "", 0},
        {"form feed", {"q\fQ"}, "9 8 86", "", 0},
        {"NUL is white space", {std::string("q\0Q", 3)}, "9 8 86", "", 0},
        {"bytes beyond z", {"\x80 z ~"}, "84 84 84 86", "", 0},
        {"unterminated literal", {"(abc"}, "1=abc 86", "0", 1},
        {"unterminated after a backslash", {"(ab\\"}, "1=ab 86", "0", 1},
        {"unterminated nested", {"(a(b)"}, "1=a(b) 86", "0", 1},
        {"unterminated hex", {"<4142"}, "1h=AB 86", "", 1},
        {"string limits", {"(" + fullString + ")"}, "1=" + fullString + " 86", "", 0},
        {"string over the limit", {"(" + longString + ")"}, "1=" + longString + " 86", "3", 0},
        {"name limits", {"/" + fullName}, "0=" + fullName + " 86", "", 0},
        {"name over the limit",
         {"/" + longName + " /" + std::string(2000, 'm')},
         "0=" + longName + " 0=" + std::string(2000, 'm') + " 86",
         "4",
         0},
    };
    for (const Case& c : cases) {
        // Every chunk size reads alike: the scanner steps back across chunk
        // starts.
        for (int32_t chunk : {1, 2, 3, 7, GOContentLexer::kChunkSize}) {
            SCOPED_TRACE(std::string(c.name) + " chunk " + std::to_string(chunk));
            Messages messages;
            GOSimpleContentLexer lexer(Parts(c.input), chunk);
            EXPECT_EQ(Describe(lexer), c.tokens);
            EXPECT_EQ(Warnings(lexer), c.warnings);
            EXPECT_EQ(messages.count, c.messages);
            if (c.messages > 0) {
                EXPECT_EQ(messages.last, GString("Unterminated string"));
            }
            // The end stays the end.
            EXPECT_EQ(lexer.NextToken(), GOContentToken::kEnd);
        }
    }
}

TEST_F(GOSimpleContentLexerTest, FractionDigitsBeyondNineAddOneByOne) {
    GOSimpleContentLexer lexer(Parts({"0.1234567891234 3.000000000001 1." + std::string(400, '1')}));
    ASSERT_EQ(lexer.NextToken(), GOContentToken::kReal);
    EXPECT_NEAR(lexer.GetReal(), 0.1234567891234, 1e-15);
    ASSERT_EQ(lexer.NextToken(), GOContentToken::kReal);
    EXPECT_NEAR(lexer.GetReal(), 3.000000000001, 1e-15);
    ASSERT_EQ(lexer.NextToken(), GOContentToken::kReal);
    EXPECT_NEAR(lexer.GetReal(), 1.0 + 1.0 / 9, 1e-15);
    EXPECT_EQ(lexer.NextToken(), GOContentToken::kEnd);
}

TEST_F(GOSimpleContentLexerTest, EveryOperatorHasItsCode) {
    for (int32_t code = GOContentToken::kFirstOperator; code <= GOContentToken::kLastOperator; ++code) {
        const std::string op = GOSimpleContentLexer::GetOperatorText(code);
        SCOPED_TRACE(op);
        GOSimpleContentLexer alone(Parts({op}));
        EXPECT_EQ(alone.NextToken(), code);
        EXPECT_EQ(alone.NextToken(), GOContentToken::kEnd);
        // Ended by a delimiter, by white space; joined to a letter, unknown.
        GOSimpleContentLexer delimited(Parts({op + "[" + op + "\n" + op + "x"}));
        EXPECT_EQ(delimited.NextToken(), code);
        EXPECT_EQ(delimited.NextToken(), GOContentToken::kArrayOpen);
        EXPECT_EQ(delimited.NextToken(), code);
        EXPECT_EQ(delimited.NextToken(), GOContentToken::kUnknown);
        EXPECT_EQ(delimited.NextToken(), GOContentToken::kEnd);
    }
    EXPECT_EQ(GOSimpleContentLexer::GetOperatorText(7), nullptr);
    EXPECT_EQ(GOSimpleContentLexer::GetOperatorText(84), nullptr);
    // The codes below the operators.
    GOSimpleContentLexer lexer(Parts({"/N (s) [ ] << >> 1.5 3"}));
    for (int32_t code = 0; code <= 7; ++code) EXPECT_EQ(lexer.NextToken(), code);
    EXPECT_EQ(lexer.NextToken(), GOContentToken::kEnd);
}

TEST_F(GOSimpleContentLexerTest, TokenStartsAndTheStreamsOfADocument) {
    GOSimpleContentLexer lexer(Parts({"  q /Name", "(str)"}));
    EXPECT_EQ(lexer.NextToken(), 9);
    EXPECT_EQ(lexer.GetTokenStart(), 2);
    EXPECT_EQ(lexer.NextToken(), 0);
    EXPECT_EQ(lexer.GetTokenStart(), 4);
    EXPECT_EQ(lexer.NextToken(), 1);
    EXPECT_EQ(lexer.GetTokenStart(), 10);
    EXPECT_EQ(lexer.NextToken(), GOContentToken::kEnd);
    EXPECT_EQ(lexer.GetTokenStart(), 15);

    // Streams of a document, decoded: one compressed, one plain.
    GODocument document;
    GADoc& doc = document.GetGADoc();
    GArray<GAFilter> flate;
    flate.Append(GAFilters::MakeFlate(1, 1, 1, 8));
    GArray<GAStream> streams;
    streams.Append(GAStream(doc, GADict(doc, kGADirect), GBuffer("0 0 1 rg 1 2 3 4 re"), flate, false));
    streams.Append(GAStream(doc, GADict(doc, kGADirect), GBuffer("f"), GArray<GAFilter>(), false));
    GOSimpleContentLexer fromStreams(streams);
    EXPECT_EQ(Describe(fromStreams), "7=0 7=0 7=1 26 7=1 7=2 7=3 7=4 37 43 86");
}

}  // namespace
