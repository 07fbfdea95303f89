/*
 * Checks that hex encoding gives two lower-case digits per byte and an optional closing ">",
 * whatever the read size. Memory streams feed the encoder, and its output is compared with literal
 * text, decoded back, or held against xxd. The static buffer form is tested separately, including
 * a buffer encoded into itself.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/io/GHexDecode.h"
#include "base/io/GHexEncode.h"
#include "base/io/GMemoryInStream.h"
#include "support/ToolTestSupport.h"

using namespace streamtest;

TEST(GHexEncode, LowerCaseWithOptionalTrailer) {
    struct Case {
        std::string bytes;
        bool trailer;
        std::string text;
    } const cases[] = {
        {std::string("\x00\xAB\xFF", 3), false, "00abff"},
        {std::string("\x00\xAB\xFF", 3), true, "00abff>"},
        {"", true, ">"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        for (int32_t max : {1, 2, 3, 4, 5, 100}) {
            GBuffer data = Bytes(c.bytes);
            GMemoryInStream source(data);
            GHexEncode encoder(source, c.trailer);
            EXPECT_EQ(Drain(encoder, max), c.text) << c.text << " max " << max;
        }
    }
}

TEST(GHexEncode, OddMaxHoldsTheLowDigit) {
    for (bool trailer : {false, true}) {
        GBuffer data = Bytes("\xAB\xCD");
        GMemoryInStream source(data);
        GHexEncode encoder(source, trailer);
        GBuffer out;
        // Two bytes make four digits, so a read of 3 splits the second byte and leaves its low
        // digit "d" pending. The clone taken next must carry that pending digit as well as the
        // source position.
        EXPECT_EQ(encoder.Read(out, 3), 3);
        EXPECT_EQ(Str(out), "abc");
        std::unique_ptr<GInStream> clone(encoder.Clone());
        EXPECT_EQ(encoder.Read(out, 3), trailer ? 2 : 1);
        EXPECT_EQ(Str(out), trailer ? "d>" : "d");
        EXPECT_EQ(encoder.Read(out, 3), -1);
        EXPECT_EQ(Drain(*clone, 1), trailer ? "d>" : "d");
    }
}

TEST(GHexEncode, NeverExceedsMaxWithTheTrailer) {
    std::string bytes = Pattern(37, 5);
    // 37 bytes give 74 digits and one trailer. At max 2 the digits fill 37 reads exactly, and the
    // trailer needs a read of its own.
    for (int32_t max = 1; max <= 9; ++max) {
        GBuffer data = Bytes(bytes);
        GMemoryInStream source(data);
        GHexEncode encoder(source, true);
        GBuffer out;
        int32_t got;
        std::string all;
        while ((got = encoder.Read(out, max)) > 0) {
            ASSERT_LE(got, max);
            all += Str(out);
        }
        GBuffer decoded;
        GHexDecode::DecodeBuffer(Bytes(all), decoded);
        EXPECT_EQ(Str(decoded), bytes) << "max " << max;
    }
}

TEST(GHexEncode, EncodeBufferAppends) {
    GBuffer out = Bytes("<");
    EXPECT_EQ(GHexEncode::EncodeBuffer(Bytes("\x01\xfe"), out), 2);
    EXPECT_EQ(Str(out), "<01fe");
    // Source and destination are one buffer, so the appended digits must not be encoded in turn.
    // The result counts the 5 input bytes, not the ten digits.
    EXPECT_EQ(GHexEncode::EncodeBuffer(out, out), 5);
    EXPECT_EQ(Str(out), "<01fe3c30316665");
}

TEST(GHexEncode, AgreesWithXxd) {
    std::string bytes = Pattern(4099, 13);
    std::string path = testing::TempDir() + "hexencode_xxd.bin";
    // The temporary stream closes the file at the end of this statement, so xxd sees all the
    // bytes.
    std::ofstream(path, std::ios::binary) << bytes;
    std::string expected;
    bool ran = tooltest::RunTool("xxd -p -c 256 " + path + " 2>/dev/null", expected);
    std::remove(path.c_str());
    std::erase(expected, '\n');
    if (!ran || expected.empty()) {
        TOOLTEST_ORACLE_UNAVAILABLE("xxd not available");
    }
    GBuffer data = Bytes(bytes);
    GMemoryInStream source(data);
    GHexEncode encoder(source, false);
    EXPECT_EQ(Drain(encoder, 1001), expected);
}
