#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GNumberConversions.h"
#include "base/io/GHexDecode.h"
#include "base/io/GMemoryInStream.h"
#include "support/ToolTestSupport.h"

using namespace streamtest;

namespace {

std::string Decode(const std::string& text, int32_t max = 100) {
    GBuffer data = Bytes(text);
    GMemoryInStream source(data);
    GHexDecode decoder(source);
    return Drain(decoder, max);
}

int CodeOf(const std::string& text) {
    try {
        Decode(text);
    } catch (const GException& e) {
        return e.GetCode();
    }
    return 0;
}

}  // namespace

TEST(GHexDecode, DecodesAsciiHex) {
    struct Case {
        const char* text;
        std::string bytes;
    } const cases[] = {
        {"4 1 4a\n4>", "\x41\x4A\x40"},
        {"414", "\x41"},            // odd digit dropped at the source's end
        {"41 4>", "\x41\x40"},      // '>' completes it with a zero nibble
        {"4142>4344", "\x41\x42"},  // nothing after '>'
        {"", ""},
        {">", ""},
        {"\b\t\n\v\r 6F6b", "ok"},  // the base library's white space
        {"aAbBcCdDeEfF", "\xAA\xBB\xCC\xDD\xEE\xFF"},
    };
    for (const auto& c : cases) {
        for (int32_t max : {1, 2, 100}) {
            EXPECT_EQ(Decode(c.text, max), c.bytes) << c.text << " max " << max;
        }
    }
}

TEST(GHexDecode, BadCharactersThrow2452) {
    EXPECT_EQ(CodeOf("41G2"), 2452);
    EXPECT_EQ(CodeOf("41\f42"), 2452);  // form feed is not white space here
    EXPECT_EQ(CodeOf(std::string("41\0", 3)), 2452);
    EXPECT_EQ(CodeOf("41x>"), 2452);
    EXPECT_EQ(CodeOf("41>x"), 0);
}

TEST(GHexDecode, BytesBeforeABadCharacterStayInOut) {
    GBuffer data = Bytes("4142 43zz");
    GMemoryInStream source(data);
    GHexDecode decoder(source);
    GBuffer out;
    EXPECT_THROW(decoder.Read(out, 10), GException);
    EXPECT_EQ(Str(out), "ABC");

    GBuffer appended = Bytes("<");
    EXPECT_THROW(GHexDecode::DecodeBuffer(data, appended), GException);
    EXPECT_EQ(Str(appended), "<ABC");
}

TEST(GHexDecode, MaxOneDeliversOneByteAtATime) {
    GBuffer data = Bytes("41 42");
    GMemoryInStream source(data);
    GHexDecode decoder(source);
    GBuffer out;
    EXPECT_EQ(decoder.Read(out, 1), 1);
    EXPECT_EQ(Str(out), "A");
    EXPECT_EQ(decoder.Read(out, 1), 1);
    EXPECT_EQ(Str(out), "B");
    EXPECT_EQ(decoder.Read(out, 1), -1);
}

TEST(GHexDecode, NeverTakesMoreCharactersThanItNeeds) {
    GBuffer data = Bytes("414243444546");
    GMemoryInStream source(data);
    GHexDecode decoder(source);
    GBuffer out;
    EXPECT_EQ(decoder.Read(out, 2), 2);
    EXPECT_EQ(Drain(source), "43444546");
}

TEST(GHexDecode, DecodeBufferAppendsAndStopsAtTheTrailer) {
    GBuffer out = Bytes("x");
    EXPECT_EQ(GHexDecode::DecodeBuffer(Bytes("41 42 4>ff"), out), 3);
    EXPECT_EQ(Str(out), "xAB@");
    GBuffer odd;
    EXPECT_EQ(GHexDecode::DecodeBuffer(Bytes("414"), odd), 1);
    EXPECT_EQ(Str(odd), "A");
}

TEST(GHexDecode, AgreesWithXxd) {
    std::string bytes = Pattern(5000, 11);
    std::string text;
    static const char* digits = "0123456789abcdef";
    for (size_t i = 0; i < bytes.size(); ++i) {
        text += digits[static_cast<uint8_t>(bytes[i]) >> 4];
        text += digits[static_cast<uint8_t>(bytes[i]) & 15];
        if (i % 30 == 29) {
            text += '\n';
        }
    }
    std::string path = testing::TempDir() + "hexdecode_xxd.txt";
    std::ofstream(path, std::ios::binary) << text;
    std::string expected;
    bool ran = tooltest::RunTool("xxd -r -p " + path + " 2>/dev/null", expected);
    std::remove(path.c_str());
    if (!ran || expected.empty()) {
        TOOLTEST_ORACLE_UNAVAILABLE("xxd not available");
    }
    EXPECT_EQ(expected, bytes);
    EXPECT_EQ(Decode(text, 777), expected);
}

TEST(GHexDecodeText, ResolvesEscapesOnTheDecodedBytes) {
    struct Case {
        const char* hex;
        std::string bytes;
    } const cases[] = {
        {"615c7462", "a\tb"},
        {"5c6e", "\r"},  // the platform line end is a lone CR
        {"806e", "\r"},
        {"a574", "\t"},
        {"5c5c74", "\\\t"},  // each byte is compared with the raw one before
        {"745c", "t\\"},
        {"5c71", "\\q"},
        {"zz41",
         "\xFF"
         "A"},           // bad low digit: 0xFF
        {"z1", "\xF1"},  // bad high digit: nibble 15
        {"414", "A"},    // a lone trailing digit is no pair
    };
    for (const auto& c : cases) {
        GBuffer out = Bytes("stale");
        GHexDecodeText(c.hex, static_cast<int32_t>(strlen(c.hex)), out);
        EXPECT_EQ(Str(out), c.bytes) << c.hex;
    }
}

TEST(GHexDecodeText, NewlineEscapeFollowsTheLineEndFlags) {
    const bool cr = GLineEndHasCR();
    const bool lf = GLineEndHasLF();
    struct Case {
        bool cr;
        bool lf;
        std::string bytes;
    } const cases[] = {
        {false, true, "a\nb"}, {true, true, "a\r\nb"}, {false, false, "ab"}, {true, false, "a\rb"}};
    for (const auto& c : cases) {
        GSetLineEndFlags(c.cr, c.lf);
        GBuffer out;
        GHexDecodeText("615c6e62", 8, out);
        EXPECT_EQ(Str(out), c.bytes) << c.cr << c.lf;
    }
    GSetLineEndFlags(cr, lf);
}

TEST(GHexNumbers, ParseAndPairs) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t value;
    } const cases[] = {
        {"FFFFFFFF", true, 4294967295u}, {"100000000", false, 0x10000000u},
        {"12G", false, 0x12u},           {"", true, 0},
        {"00000000000a", true, 10},      {"aB", true, 0xAB},
    };
    for (const auto& c : cases) {
        uint32_t value = 77;
        EXPECT_EQ(GParseHexNumber(Bytes(c.text), value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_TRUE(GIsHexDigit('f'));
    EXPECT_TRUE(GIsHexDigit('F'));
    EXPECT_FALSE(GIsHexDigit('g'));
    EXPECT_FALSE(GIsHexDigit('\xE0'));
    EXPECT_EQ(GHexPairValue('4', 'a'), 0x4A);
    EXPECT_EQ(GHexPairValue('x', 'a'), 0x0A);
    EXPECT_EQ(GHexPairValue('F', '?'), 0xF0);
}
