#include <gtest/gtest.h>

#include <memory>

#include "FilterTestSupport.h"
#include "base/core/GException.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/filters/GAFilterImps.h"
#include "pdf/filters/GTIFFPredictor.h"
#include "pdf/objects/GAFilter.h"

using namespace filtertest;

namespace {

std::string Predict(bool decode, const std::string& data, int columns, int colors, int bits,
                    int32_t max = 4096) {
    GBuffer input = Bytes(data);
    GMemoryInStream source(input);
    std::unique_ptr<GInStream> stream;
    if (decode) {
        stream = std::make_unique<GTIFFPred2Decode>(source, columns, colors, bits);
    } else {
        stream = std::make_unique<GTIFFPred2Encode>(source, columns, colors, bits);
    }
    return Drain(*stream, max);
}

struct Vector {
    const char* name;
    int columns;
    int colors;
    int bits;
    const char* raw;
    const char* coded;
};

class GTIFFPredictorVectorTest : public ::testing::TestWithParam<Vector> {};

// Raw rows and their differences, at every depth; both directions, in one
// read and a byte at a time.
TEST_P(GTIFFPredictorVectorTest, BothDirections) {
    const Vector& v = GetParam();
    for (int32_t max : {4096, 1, 3}) {
        EXPECT_EQ(ToHex(Predict(false, Hex(v.raw), v.columns, v.colors, v.bits, max)), v.coded) << max;
        EXPECT_EQ(ToHex(Predict(true, Hex(v.coded), v.columns, v.colors, v.bits, max)), v.raw) << max;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GTIFFPredictorVectorTest,
    ::testing::Values(
        // Colors 3: each component against the same one of the pixel before.
        Vector{"Rgb8", 2, 3, 8, "0a141e0f1923", "0a141e050505"},
        Vector{"TwoRows8", 2, 1, 8, "10200510", "1010050b"},
        // 0xFFFF then a difference of 2 is 0x0001.
        Vector{"Gray16", 2, 1, 16, "ffff0001", "ffff0002"},
        Vector{"Rgb16", 2, 3, 16, "000100020003fff0fff1fff2", "000100020003ffefffefffef"},
        // One bit: a running exclusive-or along the row.
        Vector{"Bits1", 8, 1, 1, "ff", "80"}, Vector{"Bits1Alternating", 8, 1, 1, "aa", "ff"},
        Vector{"Bits2", 4, 1, 2, "1b", "15"},
        // Four bits sum modulo 16 like every other depth: 0x80 decodes to 0x88.
        Vector{"Bits4", 2, 1, 4, "88", "80"}, Vector{"Bits4Raw8F", 2, 1, 4, "8f", "87"},
        Vector{"Bits4Rgb", 2, 3, 4, "123456", "123333"},
        // Five one-bit samples: the three fill bits come out 0.
        Vector{"FillBits", 5, 1, 1, "f8f8", "8080"}),
    [](const ::testing::TestParamInfo<Vector>& info) { return std::string(info.param.name); });

TEST(GTIFFPredictor, FillBitsOfTheInputAreDropped) {
    // Five samples of one bit: 11111 and then fill bits 111.
    EXPECT_EQ(ToHex(Predict(true, Hex("87"), 5, 1, 1)), "f8");
    EXPECT_EQ(ToHex(Predict(false, Hex("ff"), 5, 1, 1)), "80");
}

TEST(GTIFFPredictor, ShortLastRowAndOddByte) {
    // Two full rows of 2 pixels, then a row of one and a half samples.
    EXPECT_EQ(ToHex(Predict(true, Hex("0001000200030004ffff02"), 2, 1, 16)), "0001000300030007ffff02");
    EXPECT_EQ(ToHex(Predict(true, Hex("0a0b0c"), 4, 1, 8)), "0a1521");
}

TEST(GTIFFPredictor, HandsARowOutOverSeveralReads) {
    ChoppyInStream counted(Hex("0102030405060708"), {3});
    GTIFFPred2Decode decoder(counted, 4, 1, 8);
    GBuffer out;
    ASSERT_EQ(decoder.Read(out, 2), 2);
    EXPECT_EQ(ToHex(Str(out)), "0103");
    std::unique_ptr<GInStream> clone(decoder.Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(ToHex(Drain(decoder, 3)), "060a050b121a");
    EXPECT_EQ(ToHex(Drain(*clone, 1)), "060a050b121a");
    decoder.Reset();
    EXPECT_EQ(ToHex(Drain(decoder)), "0103060a050b121a");
}

TEST(GTIFFPredictor, EncoderResetsAndClones) {
    const std::string plain = Pattern(1000, 7);
    GBuffer input = Bytes(plain);
    GMemoryInStream source(input);
    GTIFFPred2Encode encoder(source, 10, 2, 8);
    GBuffer head;
    ASSERT_EQ(encoder.Read(head, 15), 15);
    std::unique_ptr<GInStream> clone(encoder.Clone());
    ASSERT_TRUE(clone);
    const std::string rest = Drain(*clone);
    encoder.Reset();
    const std::string whole = Drain(encoder);
    EXPECT_EQ(Str(head) + rest, whole);
    EXPECT_EQ(Predict(true, whole, 10, 2, 8), plain);
}

TEST(GTIFFPredictor, RefusesBadParameters) {
    GBuffer input = Bytes("abc");
    GMemoryInStream source(input);
    for (int bits : {0, 3, 5, 32}) {
        EXPECT_THROW(GTIFFPred2Decode(source, 4, 1, bits), GSimpleException) << bits;
        EXPECT_THROW(GTIFFPred2Encode(source, 4, 1, bits), GSimpleException) << bits;
    }
    EXPECT_THROW(GTIFFPred2Decode(source, 0, 1, 8), GSimpleException);
    EXPECT_THROW(GTIFFPred2Decode(source, 4, 33, 8), GSimpleException);
}

// Our encoder's rows under Flate and LZW, at every depth and with one and
// three colours, decode in qpdf and here to the raw rows; qpdf writes them
// through the description of the filter.
TEST(GTIFFPredictor, AgreesWithQpdf) {
    if (!tooltest::RequireTool("qpdf")) GTEST_SKIP() << "qpdf missing";
    for (int bits : {1, 2, 4, 8, 16}) {
        for (int colors : {1, 3}) {
            for (bool lzw : {false, true}) {
                const int columns = 7;
                const int rowBytes = (columns * colors * bits + 7) / 8;
                std::string plain = Pattern(rowBytes * 9, 13 + bits);
                // Rows with fill bits, which qpdf decodes as 0.
                const int fill = rowBytes * 8 - columns * colors * bits;
                for (int row = 0; row < 9 && fill > 0; ++row) {
                    plain[static_cast<size_t>(row * rowBytes + rowBytes - 1)] &=
                        static_cast<char>(0xFF << fill);
                }
                GAFilter filter = lzw ? GAFilters::MakeLZW(2, colors, bits, columns, 1)
                                      : GAFilters::MakeFlate(2, columns, colors, bits);
                GBuffer input = Bytes(plain);
                GMemoryInStream source(input);
                std::unique_ptr<GInStream> encoder(filter.CreateEncodeStreamKeepingSource(source));
                const std::string coded = Drain(*encoder);
                const std::string entries = std::string(lzw ? "/Filter /LZWDecode" : "/Filter /FlateDecode") +
                                            " /DecodeParms << /Predictor 2 /Colors " +
                                            std::to_string(colors) + " /BitsPerComponent " +
                                            std::to_string(bits) + " /Columns " + std::to_string(columns) +
                                            " >>";
                std::string decoded;
                ASSERT_TRUE(QpdfDecode(entries, coded, decoded)) << entries;
                EXPECT_EQ(ToHex(decoded), ToHex(plain)) << entries;
                GBuffer codedBytes = Bytes(coded);
                GMemoryInStream codedSource(codedBytes);
                std::unique_ptr<GInStream> decoder(filter.CreateDecodeStreamKeepingSource(codedSource));
                EXPECT_EQ(ToHex(Drain(*decoder, 5)), ToHex(plain)) << entries;
            }
        }
    }
}

}  // namespace
