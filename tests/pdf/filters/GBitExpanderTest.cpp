#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "base/core/GException.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/filters/GBitExpander.h"

using namespace filtertest;

namespace {

std::string Expand(const std::string& packed, int bits, int32_t max = 4096) {
    GBuffer input = Bytes(packed);
    GMemoryInStream source(input);
    GBitExpander expander(source, bits);
    return Drain(expander, max);
}

std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

}  // namespace

TEST(GBitExpander, ExpandsSamplesUnscaled) {
    EXPECT_EQ(Expand(B({0xA5}), 1), B({1, 0, 1, 0, 0, 1, 0, 1}));
    EXPECT_EQ(Expand(B({0x1B}), 2), B({0, 1, 2, 3}));
    EXPECT_EQ(Expand(B({0x3C}), 4), B({3, 12}));
    EXPECT_EQ(Expand(B({0xE0}), 3), B({7}));
    EXPECT_EQ(Expand("abc", 8), "abc");
    EXPECT_EQ(Expand("abcd", 16), "abcd");
    EXPECT_EQ(Expand(B({0xA5, 0x0F}), 1, 3), B({1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_THROW(Expand("a", 0), GException);
}

TEST(GBitExpander, KeepsTheRestOfAByteForTheNextRead) {
    GBuffer input = Bytes(B({0xA5, 0xFF}));
    ChoppyInStream source(Str(input), {1});
    GBitExpander expander(source, 1);
    GBuffer out;
    ASSERT_EQ(expander.Read(out, 3), 3);
    EXPECT_EQ(Str(out), B({1, 0, 1}));
    std::unique_ptr<GInStream> clone(expander.Clone());
    EXPECT_EQ(Drain(expander), B({0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(Drain(*clone), B({0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
}

TEST(GImageBitExpander, DropsTheFillSamplesOfEveryRow) {
    struct Case {
        int width, components, bits;
        std::string packed, samples;
    } cases[] = {
        // 10 pixels of 1 bit: 2 bytes a row, 6 fill samples dropped.
        {10, 1, 1, B({0xFF, 0xC0, 0x80, 0x40}),
         B({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
        // 3 pixels of 3 components at 4 bits: 9 samples, 1 fill sample.
        {3, 3, 4, B({0x12, 0x34, 0x56, 0x78, 0x90, 0xAB, 0xCD, 0xEF, 0x12, 0x34}),
         B({1, 2, 3, 4, 5, 6, 7, 8, 9, 0xA, 0xB, 0xC, 0xD, 0xE, 0xF, 1, 2, 3})},
        {2, 1, 8, "abcd", "abcd"},
    };
    for (const auto& c : cases) {
        GBuffer input = Bytes(c.packed);
        GMemoryInStream source(input);
        GImageBitExpander expander(source, c.width, 2, c.components, c.bits);
        EXPECT_EQ(Drain(expander, 1), c.samples) << c.width;
        expander.Reset();
        EXPECT_EQ(Drain(expander), c.samples) << c.width;
    }
    GBuffer input("x");
    EXPECT_THROW(GImageBitExpander(std::make_unique<GMemoryInStream>(input), -1, 1, 1, 1), GException);
    EXPECT_THROW(GImageBitExpander(std::make_unique<GMemoryInStream>(input), 1 << 30, 1, 32, 16), GException);
}
