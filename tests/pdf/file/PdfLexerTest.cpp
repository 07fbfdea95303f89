#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/file/PdfLexer.h"

namespace {

using L = PdfLexer;

// One token as the tests spell it: its code and its value as text ("" for
// tokens without one).
struct Lexed {
    int32_t token;
    std::string value;
    bool operator==(const Lexed& other) const { return token == other.token && value == other.value; }
};

std::ostream& operator<<(std::ostream& out, const Lexed& t) { return out << t.token << ":" << t.value; }

std::string ValueOf(PdfLexer& lexer, int32_t token) {
    switch (token) {
        case L::kObjHeader:
        case L::kRefTail:
        case L::kInteger:
            return std::to_string(lexer.GetInteger());
        case L::kReal: {
            char text[64];
            std::snprintf(text, sizeof text, "%g", lexer.GetReal());
            return text;
        }
        case L::kStream:
            return std::to_string(lexer.GetStreamStart());
        case L::kString:
        case L::kName:
        case L::kHexString:
            return std::string(lexer.GetBytes().GetData(), static_cast<size_t>(lexer.GetBytes().GetLength()));
        default:
            return "";
    }
}

// Every token up to and including the first END or BAD.
std::vector<Lexed> LexAll(const std::string& input) {
    GBuffer bytes(input.data(), static_cast<int>(input.size()));
    GMemoryInStream stream(bytes);
    PdfLexer lexer;
    lexer.SetInput(&stream);
    std::vector<Lexed> tokens;
    for (;;) {
        int32_t token = lexer.NextToken();
        tokens.push_back({token, ValueOf(lexer, token)});
        if (token == L::kEnd || token == L::kBad) return tokens;
    }
}

// A stream that hands out its bytes in reads of at most chunk bytes and
// records every max it was asked for.
class RecordingStream : public GInStream {
public:
    RecordingStream(std::string data, int32_t chunk) : data(std::move(data)), chunk(chunk) {}
    std::unique_ptr<GInStream> Clone() const override { return std::make_unique<RecordingStream>(*this); }
    int32_t Read(GBuffer& out, int32_t max) override {
        EmptyForRead(out);
        asked.push_back(max);
        int32_t n = static_cast<int32_t>(
            std::min<size_t>({static_cast<size_t>(max), static_cast<size_t>(chunk), data.size() - position}));
        if (n <= 0) return -1;
        out.Append(data.data() + position, n);
        position += static_cast<size_t>(n);
        return n;
    }
    void Reset() override { position = 0; }

    std::vector<int32_t> asked;

private:
    std::string data;
    int32_t chunk;
    size_t position = 0;
};

struct LexCase {
    const char* name;
    std::string input;
    std::vector<Lexed> expected;
};

class PdfLexerTableTest : public ::testing::TestWithParam<LexCase> {};

TEST_P(PdfLexerTableTest, Tokens) { EXPECT_EQ(LexAll(GetParam().input), GetParam().expected); }

const Lexed kEnd{L::kEnd, ""};
const Lexed kBad{L::kBad, ""};

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PdfLexerTableTest,
    ::testing::Values(
        LexCase{"Brackets",
                "[ ] << >>",
                {{L::kArrayOpen, ""}, {L::kArrayClose, ""}, {L::kDictOpen, ""}, {L::kDictClose, ""}, kEnd}},
        LexCase{
            "Keywords",
            "true false null endobj endstream",
            {{L::kTrue, ""}, {L::kFalse, ""}, {L::kNull, ""}, {L::kEndObj, ""}, {L::kEndStream, ""}, kEnd}},
        LexCase{"ObjectHeader", "5 0 obj", {{L::kInteger, "5"}, {L::kObjHeader, "0"}, kEnd}},
        LexCase{"Reference", "12 0 R", {{L::kInteger, "12"}, {L::kRefTail, "0"}, kEnd}},
        LexCase{"HeaderAcrossLines", "7\r\n\t3\nobj", {{L::kInteger, "7"}, {L::kObjHeader, "3"}, kEnd}},
        LexCase{"NegativeReference", "-1 0 R", {{L::kInteger, "-1"}, {L::kRefTail, "0"}, kEnd}},
        LexCase{"SignedGeneration", "-3 0 R", {{L::kInteger, "-3"}, {L::kRefTail, "0"}, kEnd}},
        LexCase{"SignedIsNoGeneration", "1 +0 R", {{L::kInteger, "1"}, {L::kInteger, "0"}, kBad}},
        LexCase{"ObWithoutJ", "5 ob", {{L::kInteger, "5"}, kBad}},
        LexCase{"Integers",
                "0 +17 -42 007",
                {{L::kInteger, "0"}, {L::kInteger, "17"}, {L::kInteger, "-42"}, {L::kInteger, "7"}, kEnd}},
        LexCase{"Reals",
                "-.5 5. 3.25 +.1",
                {{L::kReal, "-0.5"}, {L::kReal, "5"}, {L::kReal, "3.25"}, {L::kReal, "0.1"}, kEnd}},
        LexCase{"TwoDots", "1.5.3", {{L::kReal, "1.5"}, {L::kReal, "0.3"}, kEnd}},
        LexCase{"LoneSign", "+", {kBad}}, LexCase{"LoneDot", ". 1", {kBad}},
        LexCase{"LoneGreater", "> x", {kBad}}, LexCase{"Braces", "{", {kBad}},
        LexCase{"CloseParen", ")", {kBad}}, LexCase{"BegunKeyword", "tru", {kBad}},
        LexCase{"Endo", "endo", {kBad}}, LexCase{"KeywordThenLetter", "nullx", {{L::kNull, ""}, kBad}},
        LexCase{"StrayR", "R", {kBad}}, LexCase{"StrayObj", "obj", {kBad}}, LexCase{"NoXref", "xref", {kBad}},
        LexCase{"NoTrailer", "trailer", {kBad}}, LexCase{"NoStartXref", "startxref", {kBad}},
        LexCase{"Literal", "(a(b)c)", {{L::kString, "a(b)c"}, kEnd}},
        LexCase{"EscapedParen", "(a\\)b)", {{L::kString, "a)b"}, kEnd}},
        LexCase{"LineEndsInString", "(line1\r\nline2\rx\ny)", {{L::kString, "line1\nline2\nx\ny"}, kEnd}},
        LexCase{"Continuation", "(a\\\nb\\\r\nc\\\rd)", {{L::kString, "abcd"}, kEnd}},
        LexCase{"Octal", "(\\101\\60\\0)", {{L::kString, Bytes({'A', '0', 0})}, kEnd}},
        LexCase{"OctalWraps", "(\\777\\1234)", {{L::kString, Bytes({0xFF, 0x53, '4'})}, kEnd}},
        LexCase{"Escapes", "(\\n\\r\\t\\b\\f\\(\\)\\\\\\q)", {{L::kString, "\n\r\t\b\f()\\q"}, kEnd}},
        LexCase{"NulInString", std::string("(a\0b)", 5), {{L::kString, std::string("a\0b", 3)}, kEnd}},
        LexCase{"UnterminatedString", "(abc", {kBad}}, LexCase{"BackslashAtEnd", "(abc\\", {kBad}},
        LexCase{"Hex", "<41 42 4>", {{L::kHexString, "AB@"}, kEnd}},
        LexCase{"HexCase", "<4a6B>", {{L::kHexString, "Jk"}, kEnd}},
        LexCase{"EmptyHex", "<>", {{L::kHexString, ""}, kEnd}}, LexCase{"BadHex", "<4G>", {kBad}},
        LexCase{"UnterminatedHex", "<41", {kBad}},
        LexCase{"Name", "/Type/Page", {{L::kName, "Type"}, {L::kName, "Page"}, kEnd}},
        LexCase{"NameEscape", "/Name#2Fx", {{L::kName, "Name/x"}, kEnd}},
        LexCase{"NameSpace", "/A#20B", {{L::kName, "A B"}, kEnd}},
        LexCase{"ShortEscape", "/#4 ", {{L::kName, "#4"}, kEnd}},
        LexCase{"EmptyName", "/[", {{L::kName, ""}, {L::kArrayOpen, ""}, kEnd}},
        LexCase{"NameEndsAtNul", std::string("/A\0", 3), {{L::kName, "A"}, kEnd}},
        LexCase{"NameKeepsVT", "/A\vB", {{L::kName, "A\vB"}, kEnd}},
        LexCase{"Comment", "1 % two 3\r4", {{L::kInteger, "1"}, {L::kInteger, "4"}, kEnd}},
        LexCase{"CommentAtEnd", "% comment", {kEnd}}, LexCase{"VerticalTabIsNoSpace", "\v", {kBad}},
        LexCase{"StreamCRLF", "stream\r\nxx", {{L::kStream, "8"}, kBad}},
        LexCase{"StreamLF", "stream  \nxx", {{L::kStream, "9"}, kBad}},
        LexCase{"StreamLoneCR", "stream\rxx", {{L::kStream, "7"}, kBad}},
        LexCase{"StreamTab", "stream\t\n", {kBad}},
        LexCase{"StreamNul", std::string("stream\0\n", 8), {kBad}}, LexCase{"StreamAtEnd", "stream", {kBad}},
        LexCase{"Empty", "", {kEnd}}, LexCase{"OnlySpace", std::string(" \t\r\n\f\0", 6), {kEnd}}),
    [](const ::testing::TestParamInfo<LexCase>& info) { return std::string(info.param.name); });

TEST(PdfLexerTest, TokenCodesAreTheParsersNumbers) {
    EXPECT_EQ(L::kObjHeader, 258);
    EXPECT_EQ(L::kRefTail, 259);
    EXPECT_EQ(L::kEndObj, 260);
    EXPECT_EQ(L::kBad, 261);
    EXPECT_EQ(L::kEnd, 262);
    EXPECT_EQ(L::kStream, 263);
    EXPECT_EQ(L::kEndStream, 264);
    EXPECT_EQ(L::kArrayOpen, 265);
    EXPECT_EQ(L::kArrayClose, 266);
    EXPECT_EQ(L::kDictOpen, 267);
    EXPECT_EQ(L::kDictClose, 268);
    EXPECT_EQ(L::kTrue, 269);
    EXPECT_EQ(L::kFalse, 270);
    EXPECT_EQ(L::kNull, 271);
    EXPECT_EQ(L::kString, 272);
    EXPECT_EQ(L::kName, 273);
    EXPECT_EQ(L::kHexString, 274);
    EXPECT_EQ(L::kReal, 275);
    EXPECT_EQ(L::kInteger, 276);
}

TEST(PdfLexerTest, StreamValueCountsFromTheStartOfInput) {
    std::string input(100, ' ');
    input += "stream\r\nhello";
    std::vector<Lexed> tokens = LexAll(input);
    ASSERT_GE(tokens.size(), 1u);
    EXPECT_EQ(tokens[0], (Lexed{L::kStream, "108"}));
}

TEST(PdfLexerTest, BadLeavesTheByteInPlace) {
    GBuffer bytes("12 }");
    GMemoryInStream stream(bytes);
    PdfLexer lexer;
    lexer.SetInput(&stream);
    EXPECT_EQ(lexer.NextToken(), L::kInteger);
    EXPECT_EQ(lexer.NextToken(), L::kBad);
    EXPECT_EQ(lexer.GetPosition(), 3);
    EXPECT_EQ(lexer.NextToken(), L::kBad);
}

TEST(PdfLexerTest, ReadsInGrowingPiecesOfAtMost8192AndNeverPastTheRoom) {
    // Three long tokens: the literal and name are taken in runs, the number
    // must fit whole and doubles the buffer.
    std::string literal(100000, 'x');
    std::string digits(40000, '7');
    std::string input = "(" + literal + ") /" + literal + " " + digits + " 0 R";
    RecordingStream stream(input, 1 << 20);
    PdfLexer lexer;
    EXPECT_EQ(lexer.GetCapacity(), 0);
    lexer.SetInput(&stream);
    ASSERT_EQ(lexer.NextToken(), L::kString);
    EXPECT_EQ(lexer.GetBytes().GetLength(), 100000);
    EXPECT_EQ(lexer.GetCapacity(), PdfLexer::kBufferSize);
    ASSERT_EQ(lexer.NextToken(), L::kName);
    EXPECT_EQ(lexer.GetBytes().GetLength(), 100000);
    ASSERT_EQ(lexer.NextToken(), L::kInteger);
    EXPECT_EQ(lexer.NextToken(), L::kRefTail);
    EXPECT_EQ(lexer.NextToken(), L::kEnd);
    // 16,384 doubled until 40,000 digits and the look-ahead fit.
    EXPECT_EQ(lexer.GetCapacity(), 65536);
    EXPECT_EQ(PdfLexer::kSentinelBytes, 2);
    // Small first reads, doubling up to the most.
    ASSERT_GE(stream.asked.size(), 7u);
    for (size_t i = 0, want = PdfLexer::kFirstRead; i < 6;
         ++i, want = std::min<size_t>(2 * want, PdfLexer::kMaxRead))
        EXPECT_EQ(stream.asked[i], static_cast<int32_t>(want)) << i;
    EXPECT_EQ(stream.asked[5], PdfLexer::kMaxRead);
    for (int32_t max : stream.asked) {
        EXPECT_GE(max, 1);
        EXPECT_LE(max, PdfLexer::kMaxRead);
    }
    EXPECT_EQ(lexer.GetPosition(), static_cast<int64_t>(input.size()));
    // A restart begins small again.
    stream.Reset();
    stream.asked.clear();
    lexer.Restart();
    ASSERT_EQ(lexer.NextToken(), L::kString);
    EXPECT_EQ(stream.asked.front(), PdfLexer::kFirstRead);
}

TEST(PdfLexerTest, TokensSpanningShortReadsLexAsWhole) {
    // One byte per read: every token crosses refills.
    std::string input = "12 0 obj << /Name#20x (a\\101\r\nb) <4 1> -3.5 >> stream\r\n";
    for (int32_t chunk : {1, 2, 3, 7}) {
        RecordingStream stream(input, chunk);
        PdfLexer lexer;
        lexer.SetInput(&stream);
        std::vector<Lexed> tokens;
        for (int32_t t = lexer.NextToken(); t != L::kEnd && t != L::kBad; t = lexer.NextToken()) {
            tokens.push_back({t, ValueOf(lexer, t)});
        }
        std::vector<Lexed> expected{
            {L::kInteger, "12"},  {L::kObjHeader, "0"},  {L::kDictOpen, ""},
            {L::kName, "Name x"}, {L::kString, "aA\nb"}, {L::kHexString, "A"},
            {L::kReal, "-3.5"},   {L::kDictClose, ""},   {L::kStream, std::to_string(input.size())}};
        EXPECT_EQ(tokens, expected) << "chunk " << chunk;
    }
}

TEST(PdfLexerTest, RestartForgetsBufferedBytesAndPosition) {
    GBuffer first("1 2 3");
    GBuffer second("/X");
    GMemoryInStream a(first);
    GMemoryInStream b(second);
    PdfLexer lexer;
    lexer.SetInput(&a);
    EXPECT_EQ(lexer.NextToken(), L::kInteger);
    EXPECT_GT(lexer.GetPosition(), 0);
    lexer.Restart();
    lexer.SetInput(&b);
    EXPECT_EQ(lexer.GetPosition(), 0);
    EXPECT_EQ(lexer.NextToken(), L::kName);
    EXPECT_EQ(lexer.GetBytes(), GBuffer("X"));
    lexer.Destroy();
    EXPECT_EQ(lexer.GetCapacity(), 0);
    lexer.SetInput(nullptr);
    EXPECT_EQ(lexer.NextToken(), L::kEnd);
}

TEST(PdfLexerTest, IntegersBeyond64BitsAreMarkedNotWrapped) {
    struct Case {
        const char* text;
        bool overflow;
        int64_t integer;
        double real;  // for an overflow
    };
    for (const Case& c :
         {Case{"9223372036854775807", false, INT64_MAX, 0}, Case{"-9223372036854775808", false, INT64_MIN, 0},
          Case{"9223372036854775808", true, INT64_MAX, 9223372036854775808.0},
          Case{"-9223372036854775809", true, INT64_MIN, -9223372036854775809.0},
          Case{"18446744073709551621", true, INT64_MAX, 18446744073709551621.0},
          Case{"99999999999999999999999", true, INT64_MAX, 1e23}, Case{"42", false, 42, 0}}) {
        SCOPED_TRACE(c.text);
        const GBuffer bytes(c.text);
        GMemoryInStream input(bytes);
        PdfLexer lexer;
        lexer.SetInput(&input);
        ASSERT_EQ(lexer.NextToken(), L::kInteger);
        EXPECT_EQ(lexer.IsIntegerOverflow(), c.overflow);
        EXPECT_EQ(lexer.GetInteger(), c.integer);
        if (c.overflow) {
            EXPECT_DOUBLE_EQ(lexer.GetReal(), c.real);
        }
    }
    // A generation beyond the range is marked too, and the next token clears it.
    const GBuffer text("1 99999999999999999999 R 2");
    GMemoryInStream input(text);
    PdfLexer lexer;
    lexer.SetInput(&input);
    ASSERT_EQ(lexer.NextToken(), L::kInteger);
    ASSERT_EQ(lexer.NextToken(), L::kRefTail);
    EXPECT_TRUE(lexer.IsIntegerOverflow());
    ASSERT_EQ(lexer.NextToken(), L::kInteger);
    EXPECT_FALSE(lexer.IsIntegerOverflow());
}

}  // namespace
