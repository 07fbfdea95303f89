#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "pdf/processing/GOSimpleContentLexer.h"

namespace {

std::vector<GBuffer> Parts(const std::vector<std::string>& parts) {
    std::vector<GBuffer> out;
    for (const std::string& part : parts) out.emplace_back(part.data(), static_cast<int>(part.size()));
    return out;
}

// Every byte of the source, read one by one.
std::string ReadAll(GOSimpleContentLexer& lexer) {
    std::string out;
    for (int c = lexer.ReadByte(); c >= 0; c = lexer.ReadByte()) out += static_cast<char>(c);
    return out;
}

// The tokens and values, one word each.
std::string Tokens(GOSimpleContentLexer& lexer) {
    std::string out;
    for (int32_t token = lexer.NextToken(); token != GOContentToken::kEnd; token = lexer.NextToken()) {
        out += std::to_string(token);
        if (token == GOContentToken::kInteger) out += "=" + std::to_string(lexer.GetInteger());
        if (token == GOContentToken::kName)
            out += "=" + std::string(lexer.GetName().GetData(), lexer.GetName().GetLength());
        out += ' ';
    }
    return out;
}

TEST(GOContentLexerTest, StreamsJoinWithOneSpace) {
    struct Row {
        std::vector<std::string> parts;
        std::string joined;
    };
    const Row rows[] = {
        {{"q", "Q"}, "q Q"},
        {{"q", "", "Q"}, "q  Q"},
        {{"", ""}, " "},
        {{"abc"}, "abc"},
        {{std::string("a\0b", 3)}, std::string("a\0b", 3)},
    };
    for (const Row& row : rows) {
        for (int32_t chunk : {1, 2, 3, 65536}) {
            GOSimpleContentLexer lexer(Parts(row.parts), chunk);
            EXPECT_EQ(ReadAll(lexer), row.joined) << chunk;
            EXPECT_TRUE(lexer.IsAtEnd());
        }
    }
    GOSimpleContentLexer empty(Parts({""}));
    EXPECT_EQ(empty.ReadByte(), -1);
    EXPECT_TRUE(empty.IsAtEnd());
}

TEST(GOContentLexerTest, StepBackAcrossARefillAndAtTheEnd) {
    GOSimpleContentLexer lexer(Parts({"abcd"}), 2);
    EXPECT_EQ(lexer.ReadByte(), 'a');
    EXPECT_EQ(lexer.ReadByte(), 'b');
    EXPECT_EQ(lexer.ReadByte(), 'c');
    // Back over the start of the chunk: the chunk before comes back.
    lexer.StepBackByte();
    EXPECT_EQ(lexer.ReadByte(), 'c');
    lexer.StepBackByte();
    lexer.StepBackByte();
    EXPECT_EQ(lexer.ReadByte(), 'b');
    EXPECT_EQ(lexer.ReadByte(), 'c');
    EXPECT_EQ(lexer.ReadByte(), 'd');
    EXPECT_FALSE(lexer.IsAtEnd());
    EXPECT_EQ(lexer.ReadByte(), -1);
    EXPECT_TRUE(lexer.IsAtEnd());
    // A step back after the end undoes the read that met it.
    lexer.StepBackByte();
    EXPECT_EQ(lexer.ReadByte(), -1);
    lexer.StepBackByte();
    lexer.StepBackByte();
    EXPECT_EQ(lexer.ReadByte(), 'd');
}

TEST(GOContentLexerTest, SplitsAtEveryPositionLexLikeTheJoinedText) {
    const std::string text =
        "q 12 34.5 cm /Name#20x (str\\)ing) <41 42> [1 2] << /A 1 >> BT (x) Tj ET 1e 99 Q";
    GOSimpleContentLexer whole(Parts({text}));
    const std::string expected = Tokens(whole);
    for (int32_t chunk : {1, 2, 3, 5, 65536}) {
        for (size_t cut = 0; cut < text.size(); ++cut) {
            if (text[cut] != ' ') continue;
            GOSimpleContentLexer split(Parts({text.substr(0, cut), text.substr(cut + 1)}), chunk);
            ASSERT_EQ(Tokens(split), expected) << chunk << " " << cut;
        }
    }
}

}  // namespace
