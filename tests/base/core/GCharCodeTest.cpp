#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GCharCode.h"

namespace {

std::vector<uint8_t> BytesOf(const GCharCode& code) {
    return std::vector<uint8_t>(code.GetData(), code.GetData() + code.GetLength());
}

std::vector<uint8_t> BytesOf(const GBuffer& buffer) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(buffer.GetData());
    return std::vector<uint8_t>(p, p + buffer.GetLength());
}

GCharCode Code(std::vector<uint8_t> bytes) { return GCharCode(bytes.data(), static_cast<int>(bytes.size())); }

}  // namespace

TEST(GCharCodeTest, InlineAndBlockStorageSurviveCopiesAndMoves) {
    for (int n : {11, 12, 255}) {
        std::vector<uint8_t> bytes(n);
        for (int i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        GCharCode original = Code(bytes);
        ASSERT_EQ(original.GetLength(), n);
        GCharCode copy(original);
        GCharCode assigned;
        assigned = copy;
        assigned = assigned;  // self-assignment keeps the bytes
        GCharCode moved(std::move(copy));
        EXPECT_EQ(copy.GetLength(), 0);
        EXPECT_EQ(BytesOf(original), bytes);
        EXPECT_EQ(BytesOf(assigned), bytes);
        EXPECT_EQ(BytesOf(moved), bytes);
        // Assigning a code its own bytes back must not read freed memory.
        moved.Assign(moved.GetData() + 1, n - 1);
        EXPECT_EQ(BytesOf(moved), std::vector<uint8_t>(bytes.begin() + 1, bytes.end()));
    }
    // An array of long codes relocates them as it grows.
    GArray<GCharCode> codes;
    for (int i = 0; i < 50; ++i) codes.Append(Code(std::vector<uint8_t>(20, static_cast<uint8_t>(i))));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(BytesOf(codes[i]), std::vector<uint8_t>(20, static_cast<uint8_t>(i)));
}

TEST(GCharCodeTest, IntegerAndHostViews) {
    GCharCode code(static_cast<uint16_t>(0x1234));
    EXPECT_EQ(BytesOf(code), (std::vector<uint8_t>{0x12, 0x34}));
    EXPECT_EQ(code.ToUInt32(), 0x1234u);
    EXPECT_EQ(code.GetUInt16(), 0x1234);
    EXPECT_EQ(code.GetSingleByte(), 0);
    GBuffer host;
    code.GetHostBytes(host);
    EXPECT_EQ(BytesOf(host), (std::vector<uint8_t>{0x34, 0x12}));

    // An odd trailing byte is not swapped; longer codes have integer value 0.
    GCharCode three = Code({1, 2, 3});
    three.GetHostBytes(host);
    EXPECT_EQ(BytesOf(host), (std::vector<uint8_t>{2, 1, 3}));
    EXPECT_EQ(Code({1, 2, 3, 4, 5}).ToUInt32(), 0u);

    GCharCode swapped;
    swapped.FromSwappedBuffer(GBuffer("\x41\x00\x42", 3));
    EXPECT_EQ(BytesOf(swapped), (std::vector<uint8_t>{0x00, 0x41, 0x42}));

    EXPECT_EQ(GCharCode::Difference(GCharCode(0x10u, 1), GCharCode(0x0102u, 2)), 0x10 - 0x102);
}

TEST(GCharCodeTest, SetAndSetMinimal) {
    struct Case {
        uint32_t value;
        std::vector<uint8_t> minimal;
    } cases[] = {
        {0, {0}},
        {0xFF, {0xFF}},
        {0x100, {0x01, 0x00}},
        {0x10000, {0x01, 0x00, 0x00}},
        {0x1000000, {0x01, 0x00, 0x00, 0x00}},
        {0xFF0000, {0xFF, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        GCharCode code;
        code.SetMinimal(c.value);
        EXPECT_EQ(BytesOf(code), c.minimal) << std::hex << c.value;
    }
    GCharCode code(0xAABBCCDDu, 3);
    EXPECT_EQ(BytesOf(code), (std::vector<uint8_t>{0xBB, 0xCC, 0xDD}));
    code.Set(1, 5);  // outside 0 to 4: unchanged
    EXPECT_EQ(code.GetLength(), 3);
    code.Set(1, 0);
    EXPECT_EQ(code.GetLength(), 0);
    code.Assign("x", 0);
    EXPECT_EQ(code.GetLength(), 0);
}

TEST(GCharCodeTest, UTF16View) {
    GCharCode code;
    ASSERT_TRUE(code.SetUnicode(0x1F600));
    EXPECT_EQ(BytesOf(code), (std::vector<uint8_t>{0xD8, 0x3D, 0xDE, 0x00}));
    EXPECT_EQ(code.ToUnicode(), 0x1F600u);
    EXPECT_TRUE(code.IsValidUTF16());

    ASSERT_TRUE(code.SetUnicode(0x10FFFF));
    EXPECT_EQ(code.ToUnicode(), 0x10FFFFu);
    ASSERT_TRUE(code.SetUnicode(0xE9));
    EXPECT_EQ(BytesOf(code), (std::vector<uint8_t>{0x00, 0xE9}));

    EXPECT_FALSE(code.SetUnicode(0xD800));
    EXPECT_FALSE(code.SetUnicode(0xDFFF));
    EXPECT_FALSE(code.SetUnicode(0x110000));
    EXPECT_EQ(code.ToUnicode(), 0xE9u);  // unchanged

    EXPECT_FALSE(Code({0xD8, 0x00}).IsValidUTF16());
    EXPECT_FALSE(Code({0xDC, 0x00, 0xD8, 0x00}).IsValidUTF16());
    EXPECT_FALSE(Code({0x41}).IsValidUTF16());
    EXPECT_EQ(Code({0x41}).ToUnicode(), 0u);
}

TEST(GCharCodeTest, Advance) {
    struct Case {
        std::vector<uint8_t> start;
        int count;
        std::vector<uint8_t> expected;
    } cases[] = {
        {{0xFF}, 1, {0x00}},
        {{0x00, 0xFF}, 1, {0x01, 0x00}},
        {{0xFF, 0xFF}, 2, {0x00, 0x01}},
        {{0x00, 0x00}, -1, {0xFF, 0xFF}},
        {{0x00, 0x00, 0x00, 0x00, 0xFF}, 1, {0x00, 0x00, 0x00, 0x01, 0x00}},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 1, {0x00, 0x00, 0x00, 0x00, 0x00}},
        {{0x00, 0x00, 0x00, 0x00, 0xFE}, 0x10203, {0x00, 0x00, 0x01, 0x03, 0x01}},
        {{0x01, 0x02, 0x03, 0x04, 0x05}, 0, {0x01, 0x02, 0x03, 0x04, 0x05}},
        {{}, 5, {}},
    };
    for (const Case& c : cases) {
        GCharCode code = Code(c.start);
        code.Advance(c.count);
        EXPECT_EQ(BytesOf(code), c.expected) << c.count;
    }
    // Many single steps of a long code equal one big step.
    GCharCode stepped = Code({0, 0, 0, 0, 0, 0, 0, 0xF0});
    for (int i = 0; i < 1000; ++i) stepped.Advance(1);
    EXPECT_EQ(stepped, Code({0, 0, 0, 0, 0, 0, 0, 0xF0}).Advance(1000));
}

TEST(GCharCodeTest, OrderingAndHash) {
    GCharCode empty;
    GCharCode ff = Code({0xFF});
    GCharCode zeroZero = Code({0x00, 0x00});
    EXPECT_TRUE(empty < ff);
    EXPECT_FALSE(ff < empty);
    EXPECT_FALSE(empty < empty);
    EXPECT_TRUE(empty <= empty);
    EXPECT_FALSE(ff <= empty);
    EXPECT_TRUE(ff > empty);
    EXPECT_FALSE(empty > empty);
    EXPECT_TRUE(empty >= empty);
    EXPECT_TRUE(ff >= empty);
    EXPECT_TRUE(ff < zeroZero);  // shorter is smaller
    EXPECT_TRUE(Code({0x00, 0x80}) < Code({0x01, 0x00}));
    EXPECT_TRUE(Code({0x80}) > Code({0x7F}));  // unsigned bytes
    EXPECT_EQ(Code({1, 2}), Code({1, 2}));
    EXPECT_NE(Code({1, 2}), Code({1, 2, 0}));

    EXPECT_EQ(empty.Hash(), 0u);
    EXPECT_EQ(Code({0x00, 0x41}).Hash(), 0x41u);
    EXPECT_EQ(Code({1, 2, 3, 4}).Hash(), 0x01020304u);
    GCharCode longCode = Code({1, 2, 3, 4, 5});
    EXPECT_EQ(longCode.Hash(), GBuffer("\x01\x02\x03\x04\x05", 5).Hash());

    GBuffer appended("a");
    appended += Code({0x00, 0x42});
    EXPECT_EQ(BytesOf(appended), (std::vector<uint8_t>{'a', 0x00, 0x42}));
}
