#include <atomic>
#include <thread>
#include <vector>

#include "base/core/GRef.h"
#include "base/io/GUTF8Encoding.h"
#include "base/io/GUnicodeEncoding.h"
#include "base/platform/PMacPlatformEncoding.h"
#include "support/EncodingTestSupport.h"
#include "support/ToolTestSupport.h"

using namespace enctest;

namespace {

class PMacPlatformEncodingTest : public EncodingTest {
protected:
    static GPlatformEncodingFactory* Factory() { return PMacPlatformEncodingFactory::Get(); }
    static GPlatformEncoding* MacRoman() { return Factory()->GetEncoding(PMacPlatformEncoding::kMacRoman); }
};

TEST_F(PMacPlatformEncodingTest, FactoryKeepsOneEncodingPerId) {
    GPlatformEncoding* first = GPlatformEncoding::GetDefault();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GPlatformEncoding::GetDefault(), first);
    EXPECT_EQ(ToBytes(first->GetName()), "MacPlatformEncoding_TextEncoding0");
    EXPECT_EQ(GEncoding::GetMacRoman(), first);
    EXPECT_EQ(Factory()->GetShiftJIS(), Factory()->GetShiftJIS());
    EXPECT_EQ(ToBytes(Factory()->GetShiftJIS()->GetName()), "MacPlatformEncoding_TextEncoding1");
    EXPECT_EQ(ToBytes(Factory()->GetChineseSimplified()->GetName()), "MacPlatformEncoding_TextEncoding1057");
    EXPECT_EQ(Factory()->GetChineseSimplified(), Factory()->GetEncoding(0x0421));
}

TEST_F(PMacPlatformEncodingTest, FromUnicodeStopsAtTheFirstCharacterItLacks) {
    GBuffer out;
    EXPECT_EQ(MacRoman()->FromUnicode(U16(u"abc\x4E00"
                                          u"def"),
                                      out),
              2);
    EXPECT_EQ(ToBytes(out), "abc");
    EXPECT_EQ(MacRoman()->FromUnicode(U16(u"\x4E00"), out), 4);
    EXPECT_EQ(out.GetLength(), 0);
    EXPECT_EQ(MacRoman()->FromUnicode(U16(u"\x00E9\x00A0\x2122"), out), 1);
    EXPECT_EQ(ToBytes(out), "\x8E\xCA\xAA");
    EXPECT_EQ(MacRoman()->FromUnicode(U16(u"a\xD800"), out), 2);
    EXPECT_EQ(ToBytes(out), "a");
    EXPECT_EQ(MacRoman()->FromUnicode(U16(u""), out), 1);
}

TEST_F(PMacPlatformEncodingTest, ToUnicodeFailsOnBytesThatAreNotText) {
    GBuffer out;
    EXPECT_EQ(Factory()->GetShiftJIS()->ConvertTo(Bytes("\x82\xA0"), GEncoding::GetUnicode(), out), 1);
    EXPECT_EQ(ToU16(out), u"\x3042");
    EXPECT_EQ(Factory()->GetShiftJIS()->ConvertTo(Bytes("a\x82"), GEncoding::GetUnicode(), out), 4);
    EXPECT_EQ(out.GetLength(), 0);
    EXPECT_EQ(Factory()->GetChineseSimplified()->ConvertTo(Bytes("\xD6\xD0"), GEncoding::GetUnicode(), out),
              1);
    EXPECT_EQ(ToU16(out), u"\x4E2D");
    EXPECT_EQ(MacRoman()->ConvertTo(Bytes(""), GEncoding::GetUnicode(), out), 1);
    EXPECT_TRUE(MacRoman()->IsValid(Bytes("\x8E")));

    // An id the platform has no converter for converts nothing.
    GRef<PMacPlatformEncoding> unknown = GMakeRef<PMacPlatformEncoding>(0x7777u);
    EXPECT_EQ(unknown->ConvertTo(Bytes("a"), GEncoding::GetUnicode(), out), 4);
    EXPECT_EQ(unknown->FromUnicode(U16(u"a"), out), 4);
}

TEST_F(PMacPlatformEncodingTest, ConversionsBetweenEncodingsGoThroughUnicode) {
    GBuffer out;
    EXPECT_EQ(MacRoman()->ConvertFrom(Bytes("gr\xC3\xBC\xC3\x9F"), GEncoding::GetUTF8(), out), 1);
    EXPECT_EQ(ToBytes(out), "gr\x9F\xA7");
    EXPECT_EQ(GEncoding::GetUTF8()->ConvertFrom(Bytes("\x8E"), MacRoman(), out), 1);
    EXPECT_EQ(ToBytes(out), "\xC3\xA9");
    // UTF-8 to the platform: the default two steps and the target's FromUnicode.
    EXPECT_EQ(GEncoding::GetUTF8()->ToPlatform(Bytes("\xC3\xA9\xE4\xB8\x80"), MacRoman(), out), 3);
    EXPECT_EQ(ToBytes(out), "\x8E");
}

TEST_F(PMacPlatformEncodingTest, GlyphNamesComeFromTheUnicodeValues) {
    GBuffer name;
    EXPECT_TRUE(MacRoman()->GetGlyphName(GCharCode(uint8_t(0x8E)), name));
    EXPECT_EQ(ToBytes(name), "eacute");
    GCharCode code;
    MacRoman()->GetCharCode(GBuffer("eacute"), code);
    EXPECT_EQ(CodeBytes(code), "\x8E");
    MacRoman()->GetCharCode(GBuffer("uni4E00"), code);
    EXPECT_EQ(code.GetLength(), 0);

    GPlatformEncoding* sjis = Factory()->GetShiftJIS();
    EXPECT_TRUE(sjis->GetGlyphName(GCharCode(uint16_t(0x82A0)), name));
    EXPECT_EQ(ToBytes(name), "ahiragana");
    sjis->GetCharCode(GBuffer("ahiragana"), code);
    EXPECT_EQ(CodeBytes(code), "\x82\xA0");
}

TEST_F(PMacPlatformEncodingTest, NormalizeComposesOrFoldsCompatibilityForms) {
    GBuffer text = U16(u"e\x0301");
    EXPECT_EQ(ToU16(MacRoman()->Normalize(text, false)), u"\x00E9");
    text = U16(u"\xFB01");
    EXPECT_EQ(ToU16(MacRoman()->Normalize(text, false)), u"\xFB01");
    EXPECT_EQ(ToU16(MacRoman()->Normalize(text, true)), u"fi");
    GBuffer empty;
    EXPECT_EQ(MacRoman()->Normalize(empty, true).GetLength(), 0);
}

TEST_F(PMacPlatformEncodingTest, MacRomanAgainstPython) {
    std::string out;
    // Every byte but 0 (the tool reads a line of text).
    std::string all;
    for (int c = 1; c < 256; ++c) all += char(c);
    std::string hex;
    for (unsigned char c : all) {
        char h[3];
        snprintf(h, sizeof h, "%02x", c);
        hex += h;
    }
    // Python's codec is Apple's table: 0xF0 is U+F8FF, where glibc's
    // MACINTOSH gives U+E01E.
    if (!HavePython() || !RunTool("python3 -c \"import sys; sys.stdout.buffer.write(bytes.fromhex('" + hex +
                                      "').decode('mac_roman').encode('utf-16-le'))\"",
                                  out))
        TOOLTEST_ORACLE_UNAVAILABLE("python3 not available");
    GBuffer units;
    EXPECT_EQ(MacRoman()->ConvertTo(Bytes(all), GEncoding::GetUnicode(), units), 1);
    EXPECT_EQ(ToBytes(units), out);
    EXPECT_EQ(ToU16(units).substr(0xF0 - 1, 1), u"\xF8FF");
    GBuffer back;
    EXPECT_EQ(MacRoman()->FromUnicode(units, back), 1);
    EXPECT_EQ(ToBytes(back), all);
    // A character Mac OS Roman lacks ends the conversion.
    const std::u16string mixed = u"a\x4E00";
    GBuffer prefix;
    EXPECT_EQ(MacRoman()->FromUnicode(GBuffer(reinterpret_cast<const char*>(mixed.data()), 4), prefix), 2);
    EXPECT_EQ(ToBytes(prefix), "a");
}

TEST_F(PMacPlatformEncodingTest, MacJapaneseIsShiftJISWithAppleSingleBytes) {
    GPlatformEncoding* japanese = Factory()->GetEncoding(PMacPlatformEncoding::kMacJapanese);
    struct Case {
        std::string bytes;
        std::u16string text;  // empty: not Mac Japanese
    } cases[] = {
        {"\x5C", u"\xA5"},
        {"\x82\xA0", u"\x3042"},
        {"\x80\xA0\xFD\xFE\xFF", u"\\\xA0\xA9\x2122\x2026"},
        {"a\x82\xA0\xFD"
         "b",
         u"a\x3042\xA9"
         "b"},
        // 0x80 as the second byte of a pair is Shift-JIS's.
        {"\x81\x80", u"\xF7"},
        {"\x82", u""},
    };
    for (const Case& c : cases) {
        GBuffer units;
        const int32_t status = japanese->ConvertTo(Bytes(c.bytes), GEncoding::GetUnicode(), units);
        EXPECT_EQ(status, c.text.empty() ? 4 : 1);
        EXPECT_EQ(ToU16(units), c.text);
    }
}

TEST_F(PMacPlatformEncodingTest, FactoryIsSafeFromManyThreads) {
    // A factory of its own, asked for new ids from several threads at once.
    PMacPlatformEncodingFactory factory;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&factory, &failures] {
            for (int i = 0; i < 50; ++i) {
                GPlatformEncoding* e = (i % 3 == 0)   ? factory.GetDefault()
                                       : (i % 3 == 1) ? factory.GetShiftJIS()
                                                      : factory.GetChineseSimplified();
                GBuffer out;
                if (e->ConvertTo(Bytes("abc"), nullptr, out) != 1 || ToU16(out) != u"abc") ++failures;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(factory.GetEncoding(0x0421), factory.GetChineseSimplified());
}

TEST_F(PMacPlatformEncodingTest, SettingTheFactoryDeletesTheOldOne) {
    GPlatformEncodingFactory* installed = PMacPlatformEncodingFactory::Get();
    ASSERT_NE(installed, nullptr);
    // Setting the installed factory again keeps it.
    PMacPlatformEncodingFactory::Set(installed);
    EXPECT_EQ(PMacPlatformEncodingFactory::Get(), installed);
    EXPECT_EQ(ToBytes(PMacPlatformEncodingFactory::Get()->GetDefault()->GetName()),
              "MacPlatformEncoding_TextEncoding0");
}

}  // namespace
