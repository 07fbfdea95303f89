/*
 * Runs Unicode normalisation over UTF-16 text held in a GBuffer and compares the result with fixed
 * strings, raw bytes and Python's unicodedata. Normalize rewrites the buffer it is given, so the
 * helper and the tests read the result from that same buffer. The Python test skips the helper and
 * compares little-endian bytes.
 */
#include "base/platform/PUnicodeNormalizer.h"
#include "support/EncodingTestSupport.h"
#include "support/ToolTestSupport.h"

using namespace enctest;

namespace {

std::u16string Normalized(const std::u16string& in, PUnicodeNormalizer::Form form) {
    GBuffer text = U16(in);
    EXPECT_TRUE(PUnicodeNormalizer::Normalize(text, form));
    return ToU16(text);
}

TEST(PUnicodeNormalizer, FormsOfCommonText) {
    using N = PUnicodeNormalizer;
    EXPECT_EQ(Normalized(u"e\x0301", N::kNFC), u"\x00E9");
    EXPECT_EQ(Normalized(u"\x00E9", N::kNFD), u"e\x0301");
    EXPECT_EQ(Normalized(u"\xFB01", N::kNFC), u"\xFB01");
    EXPECT_EQ(Normalized(u"\xFB01", N::kNFKC), u"fi");
    // U+00C5 and the angstrom sign U+212B both become A plus a combining ring. The expected
    // literal is split because a hex escape takes in all hex digits after it, so an A right after
    // 030A would join the escape.
    EXPECT_EQ(Normalized(u"\x00C5\x212B", N::kNFKD),
              u"A\x030A"
              u"A\x030A");
    // Hangul syllables decompose to three jamo and compose back.
    EXPECT_EQ(Normalized(u"\xD55C", N::kNFD), u"\x1112\x1161\x11AB");
    EXPECT_EQ(Normalized(u"\x1112\x1161\x11AB", N::kNFC), u"\xD55C");
    // Already normal text and lone surrogates come through unchanged.
    EXPECT_EQ(Normalized(u"abc\xD800x", N::kNFC), u"abc\xD800x");
}

TEST(PUnicodeNormalizer, EmptyAndOddLengthText) {
    GBuffer empty;
    EXPECT_TRUE(PUnicodeNormalizer::Normalize(empty, PUnicodeNormalizer::kNFD));
    EXPECT_EQ(empty.GetLength(), 0);
    // The odd trailing byte stays behind the result.
    GBuffer odd = Bytes(std::string("\xE9\x00Z", 3));
    EXPECT_TRUE(PUnicodeNormalizer::Normalize(odd, PUnicodeNormalizer::kNFD));
    // E9 00 is one little-endian unit, which grows to 65 00 01 03, so Z moves from offset 2 to 4.
    // The length is passed because the text holds a zero byte.
    EXPECT_EQ(ToBytes(odd), std::string("e\x00\x01\x03Z", 5));
}

TEST(PUnicodeNormalizer, AgreesWithPythonOnStableText) {
    if (!HavePython()) TOOLTEST_ORACLE_UNAVAILABLE("python3 not available");
    // Latin, Greek, Cyrillic, Hangul and compatibility characters from
    // blocks whose normalisation has not changed between Unicode versions.
    const std::u16string sample =
        u"\x00C5\x0041\x030A\x1E9B\x0323\x03D3\x0419\xAC00\x1100\x1161\x2126\xFB03\x2460\x00BD";
    std::string hex;
    for (char16_t u : sample) {
        char h[5];
        // Writes the high digits first, 00c5 for U+00C5, which is why Python decodes the text as
        // big-endian.
        snprintf(h, sizeof h, "%04x", unsigned(u));
        hex += h;
    }
    const char* forms[] = {"NFC", "NFD", "NFKC", "NFKD"};
    for (int f = 0; f < 4; ++f) {
        std::string out;
        ASSERT_TRUE(RunTool(std::string("python3 -c \"import unicodedata; s=bytes.fromhex('") + hex +
                                "').decode('utf-16-be'); print(unicodedata.normalize('" + forms[f] +
                                "', s).encode('utf-16-le').hex())\"",
                            out));
        std::string expected;
        for (size_t i = 0; i + 1 < out.size() && out[i] != '\n'; i += 2)
            expected += char(std::stoi(out.substr(i, 2), nullptr, 16));
        GBuffer text = U16(sample);
        // The index is cast to the form, so the names above must stay in the enum's order.
        ASSERT_TRUE(PUnicodeNormalizer::Normalize(text, PUnicodeNormalizer::Form(f)));
        EXPECT_EQ(ToBytes(text), expected) << forms[f];
    }
}

}  // namespace
