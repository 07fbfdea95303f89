#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "base/core/GException.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/filters/GASCII85Decode.h"
#include "pdf/filters/GASCII85Encode.h"

using namespace filtertest;

namespace {

std::string Decode(const std::string& text, int32_t max = 4096) {
    GBuffer input = Bytes(text);
    GMemoryInStream source(input);
    GASCII85Decode decoder(source);
    return Drain(decoder, max);
}

std::string Encode(const std::string& data, int32_t max = 4096) {
    GBuffer input = Bytes(data);
    GMemoryInStream source(input);
    GASCII85Encode encoder(source);
    return Drain(encoder, max);
}

int32_t DecodeError(const std::string& text) {
    try {
        Decode(text);
    } catch (const GException& e) {
        return e.GetCode();
    }
    return 0;
}

}  // namespace

TEST(GASCII85, DecodesGroupsAndEndings) {
    struct Case {
        std::string text, plain;
    } cases[] = {
        {"!!!!!~>", std::string(4, '\0')},
        {"z~>", std::string(4, '\0')},
        {"G^4T~>", "xyz"},
        {"A79Rg~>", "data"},
        {"!!~>", std::string(1, '\0')},
        {"A79Rg", "data"},  // no end marker
        {"A7\n9\tR g~\r>", "data"},
        {std::string("G^\f4T\0~\f>", 9), "xyz"},  // form feed and NUL are PDF white space
        {"~>", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.text), c.plain) << c.text;
}

TEST(GASCII85, RejectsBadText) {
    EXPECT_EQ(DecodeError("!!z~>"), 2452);
    EXPECT_EQ(DecodeError("!~>"), 2453);
    EXPECT_EQ(DecodeError("!"), 2453);
    EXPECT_EQ(DecodeError("A79Rg~x"), 2452);
    EXPECT_EQ(DecodeError("A7v"), 2452);
    EXPECT_EQ(DecodeError("s8W-!~>"), 0);      // 0xFFFFFFFF, the largest group
    EXPECT_EQ(DecodeError("s8W-\"~>"), 2452);  // one above
}

TEST(GASCII85, NeverDeliversPastTheMarker) {
    EXPECT_EQ(Decode("G^4T~>garbage that is not ascii85 {}"), "xyz");
}

TEST(GASCII85, EncodesTheSpecVectors) {
    EXPECT_EQ(Encode("xyz"), "G^4T~>");
    EXPECT_EQ(Encode("data"), "A79Rg~>");
    EXPECT_EQ(Encode(std::string(4, '\0')), "z~>");
    EXPECT_EQ(Encode(std::string(1, '\0')), "!!~>");
    EXPECT_EQ(Encode(""), "~>");
}

TEST(GASCII85, SmallReadsGiveTheSameBytes) {
    const std::string plain = Pattern(10007) + std::string(12, '\0');
    const std::string text = Encode(plain);
    EXPECT_EQ(Encode(plain, 1), text);
    EXPECT_EQ(Encode(plain, 7), text);
    EXPECT_EQ(Decode(text, 1), plain);
    EXPECT_EQ(Decode(text, 3), plain);
}

TEST(GASCII85, EncoderReadsOnAfterShortReads) {
    const std::string plain = Pattern(5000, 3);
    ChoppyInStream source(plain, {1, 3, 2, 7, 4096});
    GASCII85Encode encoder(source);
    EXPECT_EQ(Drain(encoder, 999), Encode(plain));
}

TEST(GASCII85, CloneAndResetContinue) {
    const std::string plain = Pattern(3000, 5);
    GBuffer input = Bytes(Encode(plain));
    GMemoryInStream source(input);
    GASCII85Decode decoder(source);
    const std::string head = streamtest::ReadN(decoder, 1001);
    std::unique_ptr<GInStream> clone(decoder.Clone());
    EXPECT_EQ(head + Drain(*clone), plain);
    EXPECT_EQ(head + Drain(decoder), plain);
    decoder.Reset();
    EXPECT_EQ(Drain(decoder), plain);
}

TEST(GASCII85, AgreesWithQpdf) {
    if (!tooltest::RequireTool("qpdf")) GTEST_SKIP() << "qpdf missing";
    const std::string plain = Pattern(20000, 9) + std::string(8, '\0') + "tail";
    std::string decoded;
    // Our encoding decodes in qpdf.
    ASSERT_TRUE(QpdfDecode("/Filter /ASCII85Decode", Encode(plain), decoded));
    EXPECT_EQ(decoded, plain);
    // Text with white space of every kind decodes here as in qpdf.
    std::string text = Encode(plain);
    std::string spaced;
    for (size_t i = 0; i < text.size(); ++i) {
        spaced += text[i];
        if (i % 61 == 60) spaced += "\r\n";
        if (i % 97 == 0) spaced += '\f';
    }
    ASSERT_TRUE(QpdfDecode("/Filter /ASCII85Decode", spaced, decoded));
    EXPECT_EQ(Decode(spaced), decoded);
}
