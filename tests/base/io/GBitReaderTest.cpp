/*
 * Checks that fields of bits are taken from and put into byte streams with the most significant
 * bit first. The reader tests wrap known bytes in a memory stream and compare fields at byte
 * borders, chunk borders and the end of input. The writer tests collect output in a buffer through
 * a memory sink. A writer holds bits back and sends the rest when it is destroyed, so the final
 * bytes are looked at after its scope has closed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/io/GBitReader.h"
#include "base/io/GBitWriter.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GMemoryOutStream.h"

using namespace streamtest;

TEST(GBitReader, MostSignificantBitFirst) {
    GBuffer data = Bytes("\xAB\xCD");
    GMemoryInStream source(data);
    GBitReader reader(source);
    uint32_t v = 0;
    EXPECT_TRUE(reader.GetBits(12, v));
    EXPECT_EQ(v, 0xABCu);
    // Four bits remain: the field fails, with them at its top.
    EXPECT_FALSE(reader.GetBits(8, v));
    EXPECT_EQ(v, 0xD0u);
    // The failed request has used up the last four bits, so not even one is left. A field of no
    // bits still succeeds at the end and sets v to 0.
    EXPECT_FALSE(reader.GetBits(1, v));
    EXPECT_TRUE(reader.GetBits(0, v));
    EXPECT_EQ(v, 0u);
}

TEST(GBitReader, FieldsOfEveryWidthAgainstAnIndependentBitList) {
    std::string bytes = Pattern(300, 17);
    std::vector<int> bits;
    for (char c : bytes) {
        for (int i = 7; i >= 0; --i) {
            bits.push_back((static_cast<uint8_t>(c) >> i) & 1);
        }
    }
    GBuffer data = Bytes(bytes);
    GMemoryInStream source(data);
    GBitReader reader(source);
    size_t at = 0;
    // Stopping 64 bits before the end leaves enough input for the widest field, so a failed read
    // in here is a real error.
    for (int round = 0; at + 64 <= bits.size(); ++round) {
        // 7 and 65 share no factor, so rounds 0 to 64 reach each width from 0 to 64 once. Those
        // widths add up to 2,080 bits, which the 2,400 bits of the pattern can hold along with the
        // alignment gaps.
        int n = (round * 7) % 65;
        uint64_t expected = 0;
        for (int i = 0; i < n; ++i) {
            expected = (expected << 1) | static_cast<uint64_t>(bits[at + i]);
        }
        uint64_t got = 0;
        if (n <= 32 && round % 2 == 0) {
            uint32_t small = 0;
            ASSERT_TRUE(reader.GetBits(n, small));
            got = small;
        } else {
            ASSERT_TRUE(reader.GetBits64(n, got));
        }
        ASSERT_EQ(got, expected) << "at bit " << at << " width " << n;
        at += static_cast<size_t>(n);
        if (round % 11 == 5) {
            reader.AlignToByte();
            // Rounds up to a byte border as the reader does: after round 5 the widths 0, 7, 14,
            // 21, 28 and 35 make 105, which becomes 112.
            at = (at + 7) / 8 * 8;
        }
    }
}

TEST(GBitReader, AlignSkipsOnlyThePartlyReadByte) {
    GBuffer data = Bytes("\xF0\x0F\x55");
    GMemoryInStream source(data);
    GBitReader reader(source);
    uint32_t v = 0;
    reader.AlignToByte();  // nothing read yet: nothing to skip
    EXPECT_TRUE(reader.GetBits(8, v));
    EXPECT_EQ(v, 0xF0u);
    reader.AlignToByte();  // on a byte border: nothing to skip
    // Three bits of 0x0F are read and its other five skipped, so the next field is 0x55.
    EXPECT_TRUE(reader.GetBits(3, v));
    reader.AlignToByte();
    EXPECT_TRUE(reader.GetBits(8, v));
    EXPECT_EQ(v, 0x55u);
}

TEST(GBitReader, FieldsAcrossSourceChunks) {
    // Bigger than one 1 MiB chunk, with a field straddling the border.
    std::string bytes = Pattern(GBitReader::kChunk + 5, 19);
    GBuffer data = Bytes(bytes);
    GMemoryInStream source(data);
    GBitReader reader(source);
    uint32_t v = 0;
    // Four bits up front keep the later fields off the byte borders. The 36-bit field then starts
    // in the low half of byte kChunk - 2 and ends with byte kChunk + 2.
    ASSERT_TRUE(reader.GetBits(4, v));
    for (int32_t i = 0; i < GBitReader::kChunk - 2; ++i) {
        ASSERT_TRUE(reader.GetBits(8, v));
    }
    uint64_t wide = 0;
    ASSERT_TRUE(reader.GetBits64(36, wide));
    uint64_t expected = 0;
    for (int i = GBitReader::kChunk - 2; i < GBitReader::kChunk + 3; ++i) {
        expected = (expected << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
    }
    // The five bytes give 40 bits; the mask drops the top four, which the field before had already
    // taken.
    EXPECT_EQ(wide, expected & ((uint64_t{1} << 36) - 1));
}

TEST(GBitReader, WidthsOutOfRangeReadNothing) {
    GBuffer data = Bytes("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF");
    GMemoryInStream source(data);
    GBitReader reader(source);
    uint32_t v = 1;
    uint64_t w = 1;
    EXPECT_FALSE(reader.GetBits(33, v));
    EXPECT_FALSE(reader.GetBits(-1, v));
    EXPECT_FALSE(reader.GetBits64(65, w));
    // Of the 72 bits, 64 must still be there. Had the 33-bit request consumed its width, 39 would
    // be left and this would fail.
    EXPECT_TRUE(reader.GetBits64(64, w));
    EXPECT_EQ(w, UINT64_MAX);
}

TEST(GBitWriter, ThreeBitsMakeOneByte) {
    GBuffer out;
    GMemoryOutStream sink(out);
    { GBitWriter writer(sink); }
    EXPECT_EQ(out.GetLength(), 0) << "a writer that wrote nothing writes nothing";
    {
        GBitWriter writer(sink);
        // 5 is 101 in three bits; filled up with zeros on the right it becomes 1010 0000, or 0xA0.
        writer.PutBits(5, 3);
    }
    EXPECT_EQ(Str(out), "\xA0");
}

TEST(GBitWriter, WholeBlocksGoOutAtTheNextBit) {
    GBuffer out;
    GMemoryOutStream sink(out);
    {
        GBitWriter writer(sink);
        for (int i = 0; i < 256; ++i) {
            writer.PutBits(0xDEADBEEF, 32);
        }
        EXPECT_EQ(out.GetLength(), 0) << "8,192 bits stay in the buffer";
        writer.PutBits(1, 1);
        EXPECT_EQ(out.GetLength(), 1024) << "the 8,193rd bit sends the block";
    }
    EXPECT_EQ(out.GetLength(), 1025);
    // The single 1 bit left for the destructor is the top bit of its padded byte.
    EXPECT_EQ(static_cast<uint8_t>(out.GetData()[1024]), 0x80);
    EXPECT_EQ(Str(out).substr(0, 4), "\xDE\xAD\xBE\xEF");
}

TEST(GBitWriter, RoundTripThroughTheReader) {
    GBuffer out;
    GMemoryOutStream sink(out);
    {
        GBitWriter writer(sink);
        // The widths add up to 2,080 bits, exactly 260 bytes, so what follows starts on a byte
        // border. Just the low n bits of the value are written.
        for (int n = 0; n <= 64; ++n) {
            writer.PutBits64(0x0123456789ABCDEFull ^ static_cast<uint64_t>(n), n);
        }
        // 70 ones and 3 zeros make 73 bits, so aligning adds seven zeros.
        writer.PutRepeatedBit(1, 70);
        writer.PutRepeatedBit(0, 3);
        writer.AlignToByte();
        writer.StartByte();  // a byte started on request and left empty
        writer.AlignToByte();
        writer.PutBits(0x3, 2);
    }
    GMemoryInStream source(out);
    GBitReader reader(source);
    for (int n = 0; n <= 64; ++n) {
        uint64_t v = 0;
        ASSERT_TRUE(reader.GetBits64(n, v));
        // Shifting a 64-bit value by 64 is undefined, so the full width needs its own mask.
        uint64_t mask = n == 64 ? UINT64_MAX : (uint64_t{1} << n) - 1;
        ASSERT_EQ(v, (0x0123456789ABCDEFull ^ static_cast<uint64_t>(n)) & mask) << n;
    }
    uint64_t ones = 0;
    ASSERT_TRUE(reader.GetBits64(64, ones));
    EXPECT_EQ(ones, UINT64_MAX);
    uint32_t v = 0;
    ASSERT_TRUE(reader.GetBits(9, v));
    EXPECT_EQ(v, 0x1F8u);  // six ones, three zeros
    reader.AlignToByte();
    ASSERT_TRUE(reader.GetBits(8, v));
    EXPECT_EQ(v, 0u);
    ASSERT_TRUE(reader.GetBits(8, v));
    EXPECT_EQ(v, 0xC0u);
    EXPECT_FALSE(reader.GetBits(1, v));
}
