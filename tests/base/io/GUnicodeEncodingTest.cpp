#include "base/core/GArray.h"
#include "base/io/GUTF8Encoding.h"
#include "base/io/GUnicodeEncoding.h"
#include "base/io/GWinAnsiEncoding.h"
#include "support/EncodingTestSupport.h"
#include "support/ToolTestSupport.h"

using namespace enctest;

namespace {

class GUnicodeEncodingTest : public EncodingTest {
protected:
    static const GUnicodeEncoding* Unicode() {
        return static_cast<const GUnicodeEncoding*>(GEncoding::GetUnicode());
    }
    static const GEncoding* UTF8() { return GEncoding::GetUTF8(); }

    static std::string GlyphValue(const char* name) {
        GCharCode code;
        Unicode()->GetCharCode(GBuffer(name), code);
        return CodeBytes(code);
    }
    static std::string GlyphName(uint16_t unit) {
        GBuffer name;
        Unicode()->GetGlyphName(GCharCode(unit), name);
        return ToBytes(name);
    }
};

TEST_F(GUnicodeEncodingTest, ToUTF8StatusesAndOddLength) {
    struct Case {
        std::string units;  // host-order bytes
        std::string utf8;
        int32_t status;
    } cases[] = {
        {std::string("\x00\xD8\x41\x00", 4), "", 4},  // lone high surrogate
        {std::string("\x00\xDC\x00\xD8", 4), "", 4},  // reversed pair
        {std::string("\x41\x00\x00\x00", 4), std::string("A\0", 2), 2},
        {std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80", 1},
        {std::string("\xE9\x00\x42", 3), "\xC3\xA9", 1},  // odd trailing byte dropped
        {std::string("\x41", 1), "", 1},
        {"", "", 1},
    };
    for (const Case& c : cases) {
        GBuffer out("junk");
        EXPECT_EQ(Unicode()->ToUTF8(Bytes(c.units), UTF8(), out), c.status);
        EXPECT_EQ(ToBytes(out), c.utf8);
    }
    EXPECT_TRUE(Unicode()->IsValid(U16(u"abc\xD83D\xDE00")));
    EXPECT_FALSE(Unicode()->IsValid(U16(u"a\xDC00")));
    EXPECT_FALSE(Unicode()->IsValid(U16(std::u16string(u"a\0", 2))));
}

TEST_F(GUnicodeEncodingTest, UTF8ToUnicodeValidatesEverySequence) {
    struct Case {
        std::string utf8;
        std::u16string units;
        int32_t status;
    } cases[] = {
        {"\xC3\x28", u"", 4},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00", 1},
        {"\xC0\x80", u"", 4},          // overlong
        {"\xED\xA0\x80", u"", 4},      // encoded surrogate
        {"\xF4\x90\x80\x80", u"", 4},  // above U+10FFFF
        {"\xE2\x82", u"", 4},          // truncated
        {std::string("a\0", 2), std::u16string(u"a\0", 2), 2},
        {"", u"", 1},
    };
    for (const Case& c : cases) {
        GBuffer out;
        EXPECT_EQ(UTF8()->ConvertTo(Bytes(c.utf8), Unicode(), out), c.status);
        EXPECT_EQ(ToU16(out), c.units);
    }
    EXPECT_TRUE(UTF8()->IsValid(Bytes("")));
    EXPECT_TRUE(UTF8()->IsValid(Bytes("gr\xC3\xBC\xC3\x9F")));
    EXPECT_FALSE(UTF8()->IsValid(Bytes(std::string("a\0", 2))));
    EXPECT_FALSE(UTF8()->IsValid(Bytes("\xC0\x80")));
}

TEST_F(GUnicodeEncodingTest, UnitsToTheByteTables) {
    struct Case {
        std::u16string units;
        int which;  // 0 WinAnsi, 1 PDFDoc, 2 ASCII, 3 MacRoman
        std::string bytes;
        int32_t status;
    } cases[] = {
        {u"\x20AC", 0, "\x80", 1},     {u"\x2022", 0, "\x95", 1}, {u"\x00A0", 0, "@", 2},
        {u"\x2212", 1, "@", 2},        {u"-", 1, "-", 1},         {u"\x00F7", 1, "\x87", 1},
        {u"\x0003", 2, "@", 2},        {u"\x00E9", 2, "@", 2},    {u"\x07\x7F", 2, "\x07\x7F", 1},
        {u"\x00A4 ", 3, "\xDB ", 1},   {u"\x20AC", 3, "@", 2},    {std::u16string(u"\0", 1), 3, "@", 2},
        {u"\xD83D\xDE00", 0, "@@", 2},
    };
    for (const Case& c : cases) {
        GBuffer out;
        int32_t status = 0;
        switch (c.which) {
            case 0:
                status = Unicode()->ToWinAnsi(U16(c.units), nullptr, out);
                break;
            case 1:
                status = Unicode()->ToPDFDoc(U16(c.units), nullptr, out);
                break;
            case 2:
                status = Unicode()->ToASCII(U16(c.units), nullptr, out);
                break;
            case 3:
                status = Unicode()->ToMacRoman(U16(c.units), nullptr, out);
                break;
        }
        EXPECT_EQ(status, c.status) << c.which << " " << int(c.units[0]);
        EXPECT_EQ(ToBytes(out), c.bytes) << c.which << " " << int(c.units[0]);
    }
}

TEST_F(GUnicodeEncodingTest, GlyphNameRules) {
    struct Case {
        const char* name;
        std::string value;  // big-endian units
    } cases[] = {
        {"quoteright", "\x20\x19"},
        {"uni20AC", "\x20\xAC"},
        {"uni20ac", "\x20\xAC"},
        {"u1F600", std::string("\xD8\x3D\xDE\x00", 4)},
        {"u10FFFF", "\xDB\xFF\xDF\xFF"},
        {"u110000", ""},
        {"uniD800", ""},
        {"uni20A", ""},
        {"uni20ACX", ""},
        {"f_f_i", "\xFB\x03"},
        {"uni0041_uni0042", std::string("\x00\x41\x00\x42", 4)},
        {"A_uni0301", std::string("\x00\x41\x03\x01", 4)},
        {"A_nosuch", ""},
        {"A.sc", std::string("\x00\x41", 2)},
        {"uni0041.sc", ""},
        {"f_i.alt", "\xFB\x01"},
        {"dalethatafpatah", "\x05\xD3\x05\xB2"},
        {".notdef", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GlyphValue(c.name), c.value) << c.name;
}

TEST_F(GUnicodeEncodingTest, PreferredGlyphNames) {
    EXPECT_EQ(GlyphName(0x0020), "space");
    EXPECT_EQ(GlyphName(0x00A0), "nbspace");
    EXPECT_EQ(GlyphName(0x2126), "Ohm");
    EXPECT_EQ(GlyphName(0x2701), "UPPER BLADE SCISSORS");
    EXPECT_EQ(GlyphName(0xE000), "");
    GArray<GBuffer> names;
    Unicode()->GetGlyphNames(GCharCode(uint16_t(0x2701)), names);
    ASSERT_EQ(names.GetCount(), 2);
    EXPECT_EQ(ToBytes(names[1]), "a1");
    // Codes of other lengths have no names.
    GCharCode pair;
    pair.SetUnicode(0x1F600);
    Unicode()->GetGlyphNames(pair, names);
    EXPECT_EQ(names.GetCount(), 0);
}

TEST_F(GUnicodeEncodingTest, TextLengthAndSplitting) {
    const char16_t text[] = u"AB\0C";
    EXPECT_EQ(Unicode()->TextLength(text), 4);
    EXPECT_EQ(UTF8()->TextLength("abc"), 3);

    GArray<GCharCode> codes;
    ASSERT_TRUE(Unicode()->SplitCharCodes(U16(u"A\xD83D\xDE00"), codes));
    ASSERT_EQ(codes.GetCount(), 2);
    EXPECT_EQ(CodeBytes(codes[0]), std::string("\x00\x41", 2));
    EXPECT_EQ(CodeBytes(codes[1]), std::string("\xD8\x3D\xDE\x00", 4));
    codes.Append(GCharCode(uint8_t(1)));
    EXPECT_FALSE(Unicode()->SplitCharCodes(U16(u"\xDC00"), codes));
    EXPECT_EQ(codes.GetCount(), 3);  // left as it was

    ASSERT_TRUE(UTF8()->SplitCharCodes(Bytes("a\xC3\xA9\xF0\x9F\x98\x80"), codes));
    ASSERT_EQ(codes.GetCount(), 3);
    EXPECT_EQ(CodeBytes(codes[1]), "\xC3\xA9");
    EXPECT_EQ(CodeBytes(codes[2]), "\xF0\x9F\x98\x80");
    EXPECT_FALSE(UTF8()->SplitCharCodes(Bytes(std::string("a\0", 2)), codes));
    EXPECT_EQ(codes.GetCount(), 0);
    EXPECT_FALSE(UTF8()->SplitCharCodes(Bytes("\xFF"), codes));
}

TEST_F(GUnicodeEncodingTest, UTF8GlyphNamesAreSingleCharacters) {
    GCharCode code;
    UTF8()->GetCharCode(GBuffer("eacute"), code);
    EXPECT_EQ(CodeBytes(code), "\xC3\xA9");
    UTF8()->GetCharCode(GBuffer("f_f_i"), code);
    EXPECT_EQ(CodeBytes(code), "\xEF\xAC\x83");
    UTF8()->GetCharCode(GBuffer("uni0041_uni0042"), code);
    EXPECT_EQ(code.GetLength(), 0);
    UTF8()->GetCharCode(GBuffer("u1F600"), code);
    EXPECT_EQ(CodeBytes(code), "\xF0\x9F\x98\x80");

    GBuffer name;
    EXPECT_TRUE(UTF8()->GetGlyphName(GCharCode("\xC3\xA9", 2), name));
    EXPECT_EQ(ToBytes(name), "eacute");
    EXPECT_FALSE(UTF8()->GetGlyphName(GCharCode("\xC3", 1), name));
    EXPECT_EQ(name.GetLength(), 0);
}

TEST_F(GUnicodeEncodingTest, UTF8ConversionsGoThroughUnicode) {
    GBuffer out;
    // From UTF-16: the UTF-8 rules, their status alone.
    EXPECT_EQ(UTF8()->ConvertFrom(U16(u"gr\x00FC\x00DF"), Unicode(), out), 1);
    EXPECT_EQ(ToBytes(out), "gr\xC3\xBC\xC3\x9F");
    EXPECT_EQ(UTF8()->ConvertFrom(U16(u"\xD800"), Unicode(), out), 4);
    EXPECT_EQ(out.GetLength(), 0);
    // From WinAnsi; and UTF-8 to WinAnsi through the default two steps.
    EXPECT_EQ(UTF8()->ConvertFrom(Bytes("\x80"), GWinAnsiEncoding::Get(), out), 1);
    EXPECT_EQ(ToBytes(out), "\xE2\x82\xAC");
    EXPECT_EQ(UTF8()->ToWinAnsi(Bytes("\xE2\x82\xAC\xE4\xB8\x80"), GWinAnsiEncoding::Get(), out), 3);
    EXPECT_EQ(ToBytes(out), "\x80@");
    EXPECT_EQ(UTF8()->ToWinAnsi(Bytes("\xC3\x28"), GWinAnsiEncoding::Get(), out), 4);
    EXPECT_EQ(out.GetLength(), 0);
    EXPECT_EQ(UTF8()->ToUTF8(Bytes("\xC3\x28"), UTF8(), out), 1);  // copies the bytes
    EXPECT_EQ(ToBytes(out), "\xC3\x28");
    // The Unicode encoding asks the source.
    EXPECT_EQ(Unicode()->ConvertFrom(Bytes("\xC3\xA9"), UTF8(), out), 1);
    EXPECT_EQ(ToU16(out), u"\x00E9");
}

TEST_F(GUnicodeEncodingTest, UTF8AgainstPython) {
    if (!HavePython()) TOOLTEST_ORACLE_UNAVAILABLE("python3 not available");
    // Code points across every UTF-8 length, as hex, through python's codecs.
    std::string out;
    ASSERT_TRUE(RunTool(
        "python3 -c \"import sys; s=''.join(map(chr,[0x41,0x7F,0x80,0x7FF,0x800,0xFFFD,0xFFFF,0x10000,"
        "0x1F600,0x10FFFF,0xE9,0x4E00])); print(s.encode('utf-8').hex()); "
        "print(s.encode('utf-16-le').hex())\"",
        out));
    size_t nl = out.find('\n');
    auto unhex = [](const std::string& h) {
        std::string b;
        for (size_t i = 0; i + 1 < h.size(); i += 2) b += char(std::stoi(h.substr(i, 2), nullptr, 16));
        return b;
    };
    std::string utf8 = unhex(out.substr(0, nl));
    std::string utf16 = unhex(out.substr(nl + 1, out.size() - nl - 2));
    GBuffer units;
    EXPECT_EQ(UTF8()->ConvertTo(Bytes(utf8), Unicode(), units), 1);
    EXPECT_EQ(ToBytes(units), utf16);
    GBuffer bytes;
    EXPECT_EQ(Unicode()->ToUTF8(Bytes(utf16), UTF8(), bytes), 1);
    EXPECT_EQ(ToBytes(bytes), utf8);
}

TEST_F(GUnicodeEncodingTest, KeptTextIsComposed) {
    GBuffer text = U16(u"e\x0301 A\x030A");
    Unicode()->PrepareKeptText(text);
    EXPECT_EQ(ToU16(text), u"\x00E9 \x00C5");
    GBuffer empty;
    GUnicodeEncoding::Normalize(empty);
    EXPECT_EQ(empty.GetLength(), 0);
    GBuffer ascii("abc");
    GEncoding::GetASCII()->PrepareKeptText(ascii);
    EXPECT_EQ(ToBytes(ascii), "abc");
    EXPECT_EQ(ToBytes(Unicode()->GetName()), "UnicodeEncoding");
    EXPECT_EQ(ToBytes(UTF8()->GetName()), "UTF-8Encoding");
}

}  // namespace
