#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GTokenizer.h"

using namespace streamtest;

namespace {

struct Token {
    int32_t kind;
    std::string text;
};

std::vector<Token> Tokens(const std::string& input, const GHashMap<GBuffer, int>& keywords = {}) {
    GBuffer data = Bytes(input);
    GTokenizer tokenizer(data, keywords, GTokenizer::DefaultDelimiters);
    std::vector<Token> tokens;
    for (int guard = 0; guard < 100000; ++guard) {
        int32_t kind = tokenizer.NextToken();
        if (kind == GTokenizer::kEnd) {
            break;
        }
        tokens.push_back({kind, Str(tokenizer.GetTokenText())});
    }
    return tokens;
}

// Kind and values of a single-token input.
struct Number {
    const char* text;
    int32_t kind;
    int64_t integer;
    double real;
};

}  // namespace

TEST(GTokenizer, DefaultDelimitersInOrder) {
    const GArray<char>& d = GTokenizer::DefaultDelimiters;
    std::vector<int> bytes(d.begin(), d.end());
    EXPECT_EQ(bytes, (std::vector<int>{9, 8, 11, 13, 10, 0, 32}));
}

TEST(GTokenizer, SequenceAndConsumedOffset) {
    GBuffer data = Bytes("12 -3.25 abc");
    GHashMap<GBuffer, int> none;
    GTokenizer tokenizer(data, none, GTokenizer::DefaultDelimiters);
    EXPECT_EQ(tokenizer.NextToken(), -4);
    EXPECT_EQ(tokenizer.GetIntValue(), 12);
    EXPECT_EQ(tokenizer.GetConsumed(), 2);
    EXPECT_EQ(tokenizer.NextToken(), -1);
    EXPECT_EQ(Str(tokenizer.GetTokenText()), " ");
    EXPECT_EQ(tokenizer.GetConsumed(), 3);
    EXPECT_EQ(tokenizer.NextToken(), -5);
    EXPECT_DOUBLE_EQ(tokenizer.GetRealValue(), -3.25);
    EXPECT_EQ(tokenizer.NextToken(), -1);
    EXPECT_EQ(tokenizer.NextToken(), -3);
    EXPECT_EQ(Str(tokenizer.GetTokenText()), "abc");
    EXPECT_EQ(tokenizer.NextToken(), -2);
    EXPECT_EQ(tokenizer.GetTokenText().GetLength(), 0);
    EXPECT_EQ(tokenizer.GetConsumed(), 12);
    EXPECT_EQ(tokenizer.NextToken(), -2);
}

TEST(GTokenizer, NumberKindsAndValues) {
    const Number cases[] = {
        {"+", -4, 0, 0},
        {"-", -4, 0, 0},
        {".", -5, 0, 0},
        {"12.", -5, 12, 12},
        {"-.5", -5, 0, -0.5},
        {"+7", -4, 7, 7},
        {"007", -4, 7, 7},
        {"1.2.3", -3, 0, 0},
        {"12a", -3, 0, 0},
        {"a12", -3, 0, 0},
        {"--1", -3, 0, 0},
        {"9223372036854775807", -4, INT64_MAX, 9223372036854775807.0},
        {"-9223372036854775807", -4, -INT64_MAX, -9223372036854775807.0},
        // Past 64 bits: a word, never a wrapped number.
        {"9223372036854775808", -3, 0, 0},
        {"-9223372036854775808", -3, 0, 0},
        {"18446744073709551617", -3, 0, 0},
        {"99999999999999999999999999999999", -3, 0, 0},
        // Eighteen fraction digits at most; what follows is not looked at.
        {"0.12345678901234567890", -5, 0, 0.123456789012345678},
        {"1.123456789012345678xyz", -5, 1, 1.123456789012345678},
        {"1.12345678901234567x", -3, 0, 0},
        // Before a delimiter: eighteen digits and fewer are read in one
        // pass, longer runs and runs ended by another byte as above.
        {"999999999999999999 1", -4, 999999999999999999, 999999999999999999.0},
        {"9223372036854775807 1", -4, INT64_MAX, 9223372036854775807.0},
        {"9223372036854775808 1", -3, 0, 0},
        {"0000000000000000000000042 1", -4, 42, 42},
        {"12\xB0 1", -3, 0, 0},
    };
    for (const auto& c : cases) {
        GBuffer data = Bytes(c.text);
        GHashMap<GBuffer, int> none;
        GTokenizer tokenizer(data, none, GTokenizer::DefaultDelimiters);
        ASSERT_EQ(tokenizer.NextToken(), c.kind) << c.text;
        if (c.kind == -4) {
            EXPECT_EQ(tokenizer.GetInt64Value(), c.integer) << c.text;
        }
        if (c.kind == -4 || c.kind == -5) {
            EXPECT_DOUBLE_EQ(tokenizer.GetRealValue(), c.real) << c.text;
        }
        EXPECT_EQ(tokenizer.GetConsumed(), static_cast<int64_t>(strcspn(c.text, " ")));
        if (strchr(c.text, ' ')) {
            EXPECT_EQ(tokenizer.NextToken(), GTokenizer::kDelimiter) << c.text;
            EXPECT_EQ(tokenizer.NextToken(), GTokenizer::kInteger) << c.text;
            EXPECT_EQ(tokenizer.GetInt64Value(), 1) << c.text;
        }
    }
}

TEST(GTokenizer, IntValueSaturatesInsteadOfAliasing) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"4294967301", INT32_MAX},  // would alias 5 if cut to 32 bits
        {"-2147483648", INT32_MIN},
        {"-4294967296", INT32_MIN},
        {"-17", -17},
    };
    for (const auto& c : cases) {
        GBuffer data = Bytes(c.text);
        GHashMap<GBuffer, int> none;
        GTokenizer tokenizer(data, none, GTokenizer::DefaultDelimiters);
        ASSERT_EQ(tokenizer.NextToken(), -4) << c.text;
        EXPECT_EQ(tokenizer.GetIntValue(), c.value) << c.text;
    }
}

TEST(GTokenizer, KeywordsAndDelimiters) {
    GHashMap<GBuffer, int> keywords;
    keywords.Set(Bytes("xref"), 7);
    keywords.Set(Bytes("0"), 0);
    auto tokens = Tokens("xref xrefs trailer\r\n0 1", keywords);
    std::vector<int32_t> kinds;
    for (const auto& t : tokens) {
        kinds.push_back(t.kind);
    }
    EXPECT_EQ(kinds, (std::vector<int32_t>{7, -1, -3, -1, -3, -1, -1, 0, -1, -4}));
    EXPECT_EQ(tokens[5].text, "\r");
    EXPECT_EQ(tokens[6].text, "\n");
}

// One-byte keywords wherever they can stand: before a delimiter, inside a
// longer word, at the end of the input, and before and after a chunk border.
TEST(GTokenizer, OneByteKeywordsInEveryPosition) {
    GHashMap<GBuffer, int> keywords;
    keywords.Set(Bytes("n"), 0);
    keywords.Set(Bytes("f"), 1);
    struct Case {
        std::string input;
        std::vector<int32_t> kinds;
    };
    const std::string pad(1022, ' ');
    const std::vector<int32_t> padKinds(1022, -1);
    auto padded = [&](std::vector<int32_t> tail) {
        std::vector<int32_t> all = padKinds;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const Case cases[] = {
        {"0000000037 00001 n\r\n", {-4, -1, -4, -1, 0, -1, -1}},
        {"f n", {1, -1, 0}},
        {"nf n\tx", {-3, -1, 0, -1, -3}},
        {pad + "n f", padded({0, -1, 1})},       // the keyword is the chunk's last but one byte
        {pad + " n f", padded({-1, 0, -1, 1})},  // its delimiter opens the next chunk
        {pad + "fn f", padded({-3, -1, 1})},     // a word across the border
    };
    for (const Case& c : cases) {
        GBuffer data = Bytes(c.input);
        GTokenizer tokenizer(data, keywords, GTokenizer::DefaultDelimiters);
        std::vector<int32_t> kinds;
        std::string text;
        for (int32_t kind; (kind = tokenizer.NextToken()) != GTokenizer::kEnd;) {
            kinds.push_back(kind);
            text += Str(tokenizer.GetTokenText());
        }
        EXPECT_EQ(kinds, c.kinds) << c.input.size();
        EXPECT_EQ(text, c.input);
        EXPECT_EQ(tokenizer.GetConsumed(), static_cast<int64_t>(c.input.size()));
    }
}

TEST(GTokenizer, ZeroBytesAreDelimitersInsideTheData) {
    auto tokens = Tokens(std::string("ab\0cd\0", 6));
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].text, "ab");
    EXPECT_EQ(tokens[1].kind, -1);
    EXPECT_EQ(tokens[1].text, std::string(1, '\0'));
    EXPECT_EQ(tokens[2].text, "cd");

    // Without 0 among the delimiters it is an ordinary byte.
    GBuffer data = Bytes(std::string("ab\0cd", 5));
    GArray<char> spaceOnly;
    spaceOnly.Append(' ');
    GHashMap<GBuffer, int> none;
    GTokenizer tokenizer(data, none, spaceOnly);
    EXPECT_EQ(tokenizer.NextToken(), -3);
    EXPECT_EQ(tokenizer.GetTokenText().GetLength(), 5);
    EXPECT_EQ(tokenizer.NextToken(), -2);
}

TEST(GTokenizer, TokensAcrossChunkBorders) {
    std::string input(1019, ' ');
    input += "abcdefghij 123456789012 x";  // the word spans the 1,024th byte
    auto tokens = Tokens(input);
    ASSERT_GE(tokens.size(), 1019u + 5u);
    EXPECT_EQ(tokens[1019].text, "abcdefghij");
    EXPECT_EQ(tokens[1021].kind, -4);
    EXPECT_EQ(tokens[1021].text, "123456789012");
    EXPECT_EQ(tokens.back().text, "x");

    // Consumed covers every byte, however the input was cut.
    std::string many;
    for (int i = 0; i < 3000; ++i) {
        many += std::to_string(i) + (i % 3 ? " " : "\r\n");
    }
    GBuffer data = Bytes(many);
    GHashMap<GBuffer, int> none;
    GTokenizer tokenizer(data, none, GTokenizer::DefaultDelimiters);
    int integers = 0;
    while (tokenizer.NextToken() != -2) {
        integers += tokenizer.GetTokenKind() == -4;
    }
    EXPECT_EQ(integers, 3000);
    EXPECT_EQ(tokenizer.GetConsumed(), static_cast<int64_t>(many.size()));
}

TEST(GTokenizer, EmptySourceEndsAtOnce) {
    GHashMap<GBuffer, int> none;
    GTokenizer tokenizer(std::make_unique<GMemoryInStream>(new GBuffer()), none,
                         GTokenizer::DefaultDelimiters);
    EXPECT_EQ(tokenizer.NextToken(), -2);
    EXPECT_EQ(tokenizer.NextToken(), -2);
    EXPECT_EQ(tokenizer.GetConsumed(), 0);
}

TEST(GTokenizer, ReadsACloneOfABorrowedStream) {
    GBuffer data = Bytes("1 2");
    GMemoryInStream source(data);
    GHashMap<GBuffer, int> none;
    {
        GTokenizer tokenizer(source, none, GTokenizer::DefaultDelimiters);
        EXPECT_EQ(tokenizer.NextToken(), -4);
    }
    EXPECT_EQ(Drain(source), "1 2");
}

TEST(GTokenizer, ParseFractionAlone) {
    GHashMap<GBuffer, int> none;
    GBuffer data;
    GTokenizer tokenizer(data, none, GTokenizer::DefaultDelimiters);
    EXPECT_EQ(tokenizer.ParseFraction("25", 2), -5);
    EXPECT_DOUBLE_EQ(tokenizer.GetRealValue(), 0.25);
    EXPECT_EQ(tokenizer.ParseFraction("2x", 2), -3);
    EXPECT_EQ(tokenizer.ParseFraction("", 0), -5);
}

// Values are read where the input lies; the text is the same whether it is
// asked for at once, later or not at all, for numbers whole in a chunk, cut
// by a chunk border, at the end of the input and too long for the quick scan.
TEST(GTokenizer, NumbersReadInPlaceKeepTheirTextAndValues) {
    std::string input;
    std::vector<std::string> expected;
    for (int n = 0; n < 400; ++n) {
        std::string number = std::to_string(1 + n * 7919LL % 100003);
        if (n % 50 == 7) number = "1234567890123456789";  // 19 digits
        if (n % 50 == 8) number += "x";                   // a word that starts as a number
        input += number + (n % 5 ? " " : "\r\n");
        expected.push_back(number);
    }
    input += "42";
    expected.push_back("42");
    GBuffer data = Bytes(input);
    GHashMap<GBuffer, int> none;
    GTokenizer tokenizer(data, none, GTokenizer::DefaultDelimiters);
    size_t next = 0;
    int64_t consumedBefore = 0;
    for (int32_t kind; (kind = tokenizer.NextToken()) != GTokenizer::kEnd;) {
        if (kind == GTokenizer::kDelimiter) {
            EXPECT_EQ(tokenizer.GetConsumed(), consumedBefore + 1);
            consumedBefore = tokenizer.GetConsumed();
            continue;
        }
        ASSERT_LT(next, expected.size());
        const std::string& want = expected[next];
        const bool isWord = want.back() == 'x';
        EXPECT_EQ(kind, isWord ? GTokenizer::kWord : GTokenizer::kInteger) << want;
        if (!isWord) {
            EXPECT_EQ(tokenizer.GetInt64Value(), std::stoll(want));
        }
        EXPECT_EQ(tokenizer.GetConsumed(), consumedBefore + static_cast<int64_t>(want.size()));
        consumedBefore = tokenizer.GetConsumed();
        if (next % 3 != 2) {
            EXPECT_EQ(Str(tokenizer.GetTokenText()), want);
            EXPECT_EQ(Str(tokenizer.GetTokenText()), want);
        }
        ++next;
    }
    EXPECT_EQ(next, expected.size());
    EXPECT_EQ(tokenizer.GetConsumed(), static_cast<int64_t>(input.size()));
}

// A digit among the delimiters splits numbers like any other delimiter (the
// Type 1 section scan ends words at '0').
TEST(GTokenizer, DigitDelimitersSplitNumbers) {
    GArray<char> delimiters = GTokenizer::DefaultDelimiters;
    delimiters.Append('0');
    GBuffer data = Bytes("1203 40 7\n");
    GTokenizer tokenizer(data, GHashMap<GBuffer, int>(), delimiters);
    std::vector<std::string> texts;
    while (tokenizer.NextToken() != GTokenizer::kEnd) texts.push_back(Str(tokenizer.GetTokenText()));
    EXPECT_EQ(texts, (std::vector<std::string>{"12", "0", "3", " ", "4", "0", " ", "7", "\n"}));
    EXPECT_EQ(tokenizer.GetConsumed(), 10);
}
