#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FilterTestSupport.h"
#include "base/core/GException.h"
#include "base/io/GFlateEncode.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/filters/GLZWEncode.h"
#include "pdf/filters/GPNGEncode.h"
#include "pdf/filters/GPNGOptiDecode.h"

using namespace filtertest;

namespace {

std::unique_ptr<GInStream> MakeEncoder(int type, GInStream& source, int columns, int colors, int bits) {
    switch (type) {
        case 0:
            return std::make_unique<GPNGNoneEncode>(source, columns, colors, bits);
        case 1:
            return std::make_unique<GPNGSubEncode>(source, columns, colors, bits);
        case 2:
            return std::make_unique<GPNGUpEncode>(source, columns, colors, bits);
        case 3:
            return std::make_unique<GPNGAvgEncode>(source, columns, colors, bits);
        default:
            return std::make_unique<GPNGPaethEncode>(source, columns, colors, bits);
    }
}

std::string Encode(int type, const std::string& plain, int columns, int colors, int bits,
                   int32_t max = 4096) {
    GBuffer input = Bytes(plain);
    GMemoryInStream source(input);
    return Drain(*MakeEncoder(type, source, columns, colors, bits), max);
}

std::string Decode(const std::string& coded, int columns, int colors, int bits, int32_t max = 4096) {
    GBuffer input = Bytes(coded);
    GMemoryInStream source(input);
    GPNGOptiDecode decoder(source, columns, colors, bits);
    return Drain(decoder, max);
}

}  // namespace

TEST(GPNGPredictor, EncodesEveryTypeAsTheTableSays) {
    const std::string rows = Hex("010203040608");
    const char* expected[] = {"0001020300040608", "0101010101040202", "0201020302030405", "0301020203040304",
                              "0401010104030202"};
    for (int type = 0; type < 5; ++type) {
        EXPECT_EQ(Encode(type, rows, 3, 1, 8), Hex(expected[type])) << type;
        EXPECT_EQ(Encode(type, rows, 3, 1, 8, 1), Hex(expected[type])) << type;
        EXPECT_EQ(Decode(Hex(expected[type]), 3, 1, 8), rows) << type;
        EXPECT_EQ(Decode(Hex(expected[type]), 3, 1, 8, 1), rows) << type;
    }
    // Rows of every type mixed in one stream.
    EXPECT_EQ(Decode(Hex("01010101") + Hex("02030405") + Hex("04000000"), 3, 1, 8),
              Hex("010203040608040608"));
}

TEST(GPNGPredictor, RoundTripsAtEveryGeometry) {
    struct Geometry {
        int columns, colors, bits;
    } geometries[] = {{10, 1, 1}, {7, 3, 8}, {5, 4, 16}, {33, 2, 4}, {1, 1, 2}, {100, 32, 8}};
    const std::string plain = Pattern(20011, 17);
    for (const auto& g : geometries) {
        for (int type = 0; type < 5; ++type) {
            ChoppyInStream source(plain, {1, 2, 4096, 3});
            auto encoder = MakeEncoder(type, source, g.columns, g.colors, g.bits);
            const std::string coded = Drain(*encoder, 257);
            EXPECT_EQ(Decode(coded, g.columns, g.colors, g.bits, 999), plain) << type << " " << g.columns;
            encoder->Reset();
            EXPECT_EQ(Drain(*encoder), coded);
        }
    }
}

TEST(GPNGPredictor, ShortLastRowAndBareTypeByte) {
    EXPECT_EQ(Decode(Hex("01010101") + Hex("010105"), 3, 1, 8), Hex("0102030106"));
    EXPECT_EQ(Decode(Hex("00010203") + Hex("02"), 3, 1, 8), Hex("010203"));
}

TEST(GPNGPredictor, ChecksTagsAndParameters) {
    try {
        Decode(Hex("05010203"), 3, 1, 8);
        ADD_FAILURE() << "no exception";
    } catch (const GException& e) {
        EXPECT_EQ(e.GetCode(), 2457);
    }
    struct Bad {
        int columns, colors, bits;
    } bad[] = {{0, 1, 8}, {-3, 1, 8}, {3, 0, 8}, {3, 33, 8}, {3, 1, 3}, {3, 1, 0}, {2147483647, 32, 16}};
    for (const auto& b : bad) {
        GBuffer input("x");
        GMemoryInStream source(input);
        try {
            GPNGOptiDecode decoder(source, b.columns, b.colors, b.bits);
            ADD_FAILURE() << b.columns << " " << b.colors << " " << b.bits;
        } catch (const GException& e) {
            EXPECT_EQ(e.GetCode(), 2452);
        }
        // The owning form frees its source on the way out.
        EXPECT_THROW(GPNGUpEncode(std::make_unique<GMemoryInStream>(input), b.columns, b.colors, b.bits),
                     GException);
    }
}

TEST(GPNGPredictor, CloneAndReset) {
    const std::string plain = Pattern(9000, 23);
    GBuffer coded = Bytes(Encode(4, plain, 9, 3, 8));
    GMemoryInStream source(coded);
    GPNGOptiDecode decoder(source, 9, 3, 8);
    const std::string head = streamtest::ReadN(decoder, 4444);
    std::unique_ptr<GInStream> clone(decoder.Clone());
    EXPECT_EQ(head + Drain(*clone, 7), plain);
    decoder.Reset();
    EXPECT_EQ(Drain(decoder), plain);
}

// The rows come out alike however the source splits its bytes and however
// much each read asks for; a bad type throws once, the rows before it come
// out first, and the row after it is undone against the one before the bad.
TEST(GPNGPredictor, RowsAcrossSourcePiecesAndReadSizes) {
    const std::string plain = Pattern(30005, 11);
    const std::string coded = Encode(4, plain, 5, 1, 8);
    for (int32_t max : {1, 5, 6, 7, 4096, 1 << 20}) {
        for (const std::vector<int32_t>& pieces :
             std::vector<std::vector<int32_t>>{{1}, {5, 6, 7}, {65536}, {70000, 3}}) {
            ChoppyInStream source(coded, pieces);
            GPNGOptiDecode decoder(source, 5, 1, 8);
            EXPECT_EQ(Drain(decoder, max), plain) << max << " " << pieces[0];
        }
    }
    // Up, Up with a bad type, then Up again: the third row adds to the first.
    const std::string rows = Hex("02010203") + Hex("07090909") + Hex("02010101");
    for (const std::vector<int32_t>& pieces : std::vector<std::vector<int32_t>>{{1}, {4096}}) {
        ChoppyInStream source(rows, pieces);
        GPNGOptiDecode decoder(source, 3, 1, 8);
        GBuffer out;
        ASSERT_EQ(decoder.Read(out, 3), 3);
        EXPECT_EQ(std::string(out.GetData(), 3), Hex("010203"));
        try {
            decoder.Read(out, 3);
            ADD_FAILURE() << "no exception";
        } catch (const GException& e) {
            EXPECT_EQ(e.GetCode(), 2457);
        }
        EXPECT_EQ(Drain(decoder, 3), Hex("020304"));
    }
}

// Flate and LZW data under every predictor type decode here as in qpdf, and
// qpdf decodes our encoders' rows.
TEST(GPNGPredictor, AgreesWithQpdf) {
    if (!tooltest::RequireTool("qpdf")) GTEST_SKIP() << "qpdf missing";
    const std::string plain = Pattern(6000, 31);
    for (int type = 0; type < 5; ++type) {
        for (bool lzw : {false, true}) {
            GBuffer input = Bytes(plain);
            GMemoryInStream source(input);
            auto rows = MakeEncoder(type, source, 25, 3, 8);
            std::string coded;
            if (lzw) {
                GLZWEncode encoder(*rows);
                coded = Drain(encoder);
            } else {
                GFlateEncode encoder(*rows, 6);
                coded = Drain(encoder);
            }
            const std::string entries = std::string(lzw ? "/Filter /LZWDecode" : "/Filter /FlateDecode") +
                                        " /DecodeParms << /Predictor " + std::to_string(10 + type) +
                                        " /Colors 3 /BitsPerComponent 8 /Columns 25 >>";
            std::string decoded;
            ASSERT_TRUE(QpdfDecode(entries, coded, decoded)) << entries;
            EXPECT_EQ(decoded, plain) << entries;
        }
    }
}
