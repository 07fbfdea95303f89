#include <gtest/gtest.h>

#include <string>

#include "base/core/GBuffer.h"
#include "pdf/objects/GAEscapeText.h"

namespace {

std::string Escaped(const std::string& in) {
    GBuffer out("stale");
    GAEscapeText(GBuffer(in.data(), static_cast<int>(in.size())), out);
    return std::string(out.GetData(), static_cast<size_t>(out.GetLength()));
}

std::string Unescaped(const std::string& in) {
    GBuffer out;
    GAUnescapeText(GBuffer(in.data(), static_cast<int>(in.size())), out);
    return std::string(out.GetData(), static_cast<size_t>(out.GetLength()));
}

TEST(GAEscapeText, FollowsTheEscapeTable) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"A B#", "A#20B#23"},
        {"\xE9", "#e9"},
        {"\t", "#09"},
        {"\n\f\r", "#0A#0C#0D"},
        {"%()/<>[]{}", "#25#28#29#2F#3C#3E#5B#5D#7B#7D"},
        {std::string("\x00\x01\x1F\x7F\xFF", 5), "#00#01#1f#7f#ff"},
        {"!~AZaz09._-", "!~AZaz09._-"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Escaped(c.in), c.out) << c.in;

    // Every byte value round-trips.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Unescaped(Escaped(all)), all);
}

TEST(GAUnescapeText, DecodesEscapesAndKeepsBrokenOnes) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"A#20B", "A B"}, {"#4", "#4"}, {"#G1", "#G1"},         {"##41", "#A"},
        {"#4#41", "#4A"}, {"#", "#"},   {"#e9#E9", "\xE9\xE9"}, {"#4G", "#4G"},
    };
    for (const Case& c : cases) EXPECT_EQ(Unescaped(c.in), c.out) << c.in;

    GBuffer out("kept ");
    GAUnescapeText(GBuffer("#41"), out);
    EXPECT_EQ(out, GBuffer("kept A"));
}

}  // namespace
