#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GCharCodeRange.h"

namespace {

GCharCode Code(std::vector<uint8_t> bytes) { return GCharCode(bytes.data(), static_cast<int>(bytes.size())); }

}  // namespace

TEST(GCharCodeRangeTest, CountMembershipAndEnumeration) {
    GCharCodeRange range(0x8140u, 0x827Eu, 2);
    EXPECT_EQ(range.GetCount(), 126);
    EXPECT_EQ(range.Compare(Code({0x81, 0x7E})), 0);
    EXPECT_EQ(range.Compare(Code({0x82, 0x40})), 0);
    EXPECT_EQ(range.Compare(Code({0x81, 0x7F})), 1);
    EXPECT_EQ(range.Compare(Code({0x81, 0x3F})), -1);
    EXPECT_EQ(range.Compare(Code({0x81, 0xFF})), 1);  // per byte, not numeric
    EXPECT_EQ(range.Compare(Code({0x81})), -1);
    EXPECT_EQ(range.Compare(Code({0x81, 0x40, 0x00})), 1);

    GArray<GCharCode> codes;
    codes.Append(Code({0x01}));  // Enumerate appends
    range.Enumerate(codes);
    ASSERT_EQ(codes.GetCount(), 127);
    EXPECT_EQ(codes[1], Code({0x81, 0x40}));
    EXPECT_EQ(codes[63], Code({0x81, 0x7E}));
    EXPECT_EQ(codes[64], Code({0x82, 0x40}));
    EXPECT_EQ(codes[126], Code({0x82, 0x7E}));
    for (int i = 2; i < codes.GetCount(); ++i) EXPECT_TRUE(codes[i - 1] < codes[i]);

    EXPECT_EQ(range.GetLow(), Code({0x81, 0x40}));
    EXPECT_EQ(range.GetHigh(), Code({0x82, 0x7E}));
}

TEST(GCharCodeRangeTest, EmptyAndInvertedRanges) {
    GArray<GCharCode> codes;
    GCharCodeRange inverted(0x8180u, 0x827Eu, 2);  // second byte inverted
    EXPECT_EQ(inverted.GetCount(), 0);
    inverted.Enumerate(codes);
    EXPECT_EQ(codes.GetCount(), 0);

    GCharCodeRange empty;
    EXPECT_EQ(empty.GetCount(), 0);
    empty.Enumerate(codes);
    EXPECT_EQ(codes.GetCount(), 0);

    // Ends of different lengths do not make a range.
    GCharCodeRange mixed(Code({1}), Code({1, 2}));
    EXPECT_EQ(mixed.GetLength(), 0);
}

TEST(GCharCodeRangeTest, CountDoesNotOverflow) {
    // A full four-byte codespace holds 2^32 codes, beyond a 32-bit count.
    EXPECT_EQ(GCharCodeRange(0x00000000u, 0xFFFFFFFFu, 4).GetCount(), INT_MAX);
    EXPECT_EQ(GCharCodeRange(0x000000u, 0xFFFFFFu, 3).GetCount(), 1 << 24);
    std::vector<uint8_t> low(8, 0x00), high(8, 0xFF);
    EXPECT_EQ(GCharCodeRange(low.data(), high.data(), 8).GetCount(), INT_MAX);
}

TEST(GCharCodeRangeTest, LongRangesAndPiecewiseSetting) {
    std::vector<uint8_t> low = {1, 2, 3, 4, 5, 6}, high = {1, 2, 3, 4, 5, 8};
    GCharCodeRange range(low.data(), high.data(), 6);  // beyond the inline size
    EXPECT_EQ(range.GetCount(), 3);
    GCharCodeRange copy(range);
    GCharCodeRange assigned;
    assigned = copy;
    EXPECT_EQ(assigned, range);
    GArray<GCharCode> codes;
    assigned.Enumerate(codes);
    ASSERT_EQ(codes.GetCount(), 3);
    EXPECT_EQ(codes[2], Code(high));

    GCharCodeRange piecewise;
    piecewise.SetLow(Code({0x10, 0x20}));
    EXPECT_EQ(piecewise.GetLength(), 2);
    piecewise.SetHigh(Code({0x10, 0x22, 0x00}));  // wrong length: ignored
    EXPECT_EQ(piecewise.GetHigh(), Code({0x00, 0x00}));
    piecewise.SetHigh(GBuffer("\x11\x21", 2));
    EXPECT_EQ(piecewise, GCharCodeRange(0x1020u, 0x1121u, 2));
    EXPECT_NE(piecewise, range);
    EXPECT_EQ(piecewise.GetCount(), 4);
}
