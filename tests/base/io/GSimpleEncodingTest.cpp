#include <set>

#include "base/core/GArray.h"
#include "base/core/GRef.h"
#include "base/io/GEncodingTables.h"
#include "base/io/GMacExpertEncoding.h"
#include "base/io/GMacRomanEncoding.h"
#include "base/io/GPDFDocEncoding.h"
#include "base/io/GSimpleEncoding.h"
#include "base/io/GStandardEncoding.h"
#include "base/io/GWinAnsiEncoding.h"
#include "support/EncodingTestSupport.h"
#include "support/TestPaths.h"
#include "support/ToolTestSupport.h"

using namespace enctest;

namespace {

class GSimpleEncodingTest : public EncodingTest {
protected:
    static std::u16string Decode(const GEncoding* e, const std::string& bytes, int32_t* status = nullptr) {
        GBuffer out;
        int32_t s = e->ConvertTo(Bytes(bytes), GEncoding::GetUnicode(), out);
        if (status) *status = s;
        return ToU16(out);
    }
    static std::string Encode(const GCustomEncoding* e, const std::u16string& units,
                              int32_t* status = nullptr) {
        GBuffer out;
        int32_t s = e->FromUnicode(U16(units), out);
        if (status) *status = s;
        return ToBytes(out);
    }
    static std::string GlyphName(const GEncoding* e, uint8_t code) {
        GBuffer name;
        e->GetGlyphName(GCharCode(code), name);
        return ToBytes(name);
    }
    static std::string CodeOf(const GEncoding* e, const char* name) {
        GCharCode code;
        e->GetCharCode(GBuffer(name), code);
        return CodeBytes(code);
    }
    static int NamedCodes(const GEncoding* e) {
        int n = 0;
        GBuffer name;
        for (int c = 0; c < 256; ++c)
            if (e->GetGlyphName(GCharCode(uint8_t(c)), name)) ++n;
        return n;
    }
};

TEST_F(GSimpleEncodingTest, WinAnsiBulletsAndSecondCodes) {
    GWinAnsiEncoding* e = GWinAnsiEncoding::Get();
    int32_t status;
    EXPECT_EQ(Decode(e, "\x41\x80\x81", &status), u"A\x20AC\x2022");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Decode(e, "\xA0\xAD\x7F"), u" -\x2022");
    EXPECT_EQ(Decode(e, "\x01", &status), u"@");
    EXPECT_EQ(status, 2);

    EXPECT_EQ(Encode(e, u"\x2022", &status), "\x95");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Encode(e, u"\x00A0", &status), "@");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(Encode(e, u" -"), " -");
    EXPECT_EQ(Encode(e, u"\x00AD", &status), "@");
    EXPECT_EQ(status, 2);

    int bullets = 0;
    for (int c = 0; c < 256; ++c) bullets += GlyphName(e, uint8_t(c)) == "bullet";
    EXPECT_EQ(bullets, 7);  // 0x95 and the six undefined codes
    EXPECT_EQ(GlyphName(e, 0x7F), "bullet");
    EXPECT_EQ(GlyphName(e, 0x20), "space");
    EXPECT_EQ(GlyphName(e, 0x00), "");
    EXPECT_EQ(GlyphName(e, 0x81), "bullet");
    EXPECT_EQ(GlyphName(e, 0x9D), "bullet");
    EXPECT_EQ(GlyphName(e, 0xAD), "hyphen");
    EXPECT_EQ(CodeOf(e, "bullet"), "\x95");
    EXPECT_EQ(CodeOf(e, "hyphen"), "-");
    EXPECT_EQ(CodeOf(e, "space"), " ");
    EXPECT_EQ(ToBytes(e->GetName()), "WinAnsiEncoding");
}

TEST_F(GSimpleEncodingTest, EdgesOfTheTableConversions) {
    GWinAnsiEncoding* e = GWinAnsiEncoding::Get();
    int32_t status;
    // Surrogate halves are looked up alone.
    EXPECT_EQ(Encode(e, u"\xD83D\xDE00", &status), "@@");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(Encode(e, u"", &status), "");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Decode(e, "", &status), u"");
    EXPECT_EQ(status, 1);
    // An odd trailing byte is not a unit.
    GBuffer out;
    EXPECT_EQ(e->FromUnicode(Bytes(std::string("A\0B", 3)), out), 1);
    EXPECT_EQ(ToBytes(out), "A");

    GBuffer name("x");
    EXPECT_FALSE(e->GetGlyphName(GCharCode(uint16_t(0x0041)), name));
    EXPECT_EQ(name.GetLength(), 0);
    EXPECT_EQ(CodeOf(e, "nosuchglyph"), "");

    GArray<GCharCode> codes;
    ASSERT_TRUE(e->SplitCharCodes(Bytes("a\x80"), codes));
    ASSERT_EQ(codes.GetCount(), 2);
    EXPECT_EQ(CodeBytes(codes[1]), "\x80");
}

TEST_F(GSimpleEncodingTest, StandardEncodingTakesValuesFromGlyphNames) {
    GStandardEncoding* e = GStandardEncoding::Get();
    int32_t status;
    EXPECT_EQ(Decode(e, "\x27\x60", &status), u"\x2019\x2018");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Decode(e, "\x80", &status), u"@");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(Decode(e, "\xA4\xE8\xF5\xFB"), u"\x2044\x0141\x0131\x00DF");
    EXPECT_EQ(GlyphName(e, 0x27), "quoteright");
    EXPECT_EQ(GlyphName(e, 0xA9), "quotesingle");
    EXPECT_EQ(NamedCodes(e), 149);
    EXPECT_EQ(ToBytes(e->GetName()), "StandardEncoding");
}

TEST_F(GSimpleEncodingTest, MacRomanExceptionsOfThePDFTable) {
    GMacRomanEncoding* e = GMacRomanEncoding::Get();
    int32_t status;
    EXPECT_EQ(Decode(e, "\xDB\xCA", &status), u"\x00A4 ");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Decode(e, "\xBD", &status), u"@");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(Decode(e, std::string("\x01\x1F\x7F", 3)), u"\x01\x1F\x7F");
    EXPECT_EQ(Decode(e, std::string("\0", 1), &status), u"@");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(Encode(e, u"\x20AC", &status), "@");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(Encode(e, u" "), " ");
    EXPECT_EQ(GlyphName(e, 0xCA), "space");
    EXPECT_EQ(CodeOf(e, "space"), " ");
    EXPECT_EQ(CodeOf(e, "currency"), "\xDB");
    EXPECT_EQ(NamedCodes(e), 208);
}

TEST_F(GSimpleEncodingTest, PDFDocDiffersAtFractionAndMinus) {
    GPDFDocEncoding* e = GPDFDocEncoding::Get();
    int32_t status;
    EXPECT_EQ(Decode(e, "\x8A\x87\xA0", &status), u"-\x00F7\x20AC");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Decode(e, "\x7F", &status), u"@");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(Encode(e, u"\x00F7-"), "\x87-");
    EXPECT_EQ(Encode(e, u"\x2212", &status), "@");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(GlyphName(e, 0x87), "fraction");
    EXPECT_EQ(GlyphName(e, 0x8A), "minus");
    EXPECT_EQ(NamedCodes(e), 229);
}

TEST_F(GSimpleEncodingTest, MacExpertNamesAndTheirValues) {
    GMacExpertEncoding* e = GMacExpertEncoding::Get();
    EXPECT_EQ(GlyphName(e, 0xBE), "AEsmall");
    EXPECT_EQ(GlyphName(e, 0x87), "Aacutesmall");
    EXPECT_EQ(GlyphName(e, 0x41), "");
    EXPECT_EQ(NamedCodes(e), 165);
    EXPECT_EQ(Decode(e, "\x61\x56\x30\x20"), u"\xF761\xFB00\xF730 ");
    EXPECT_EQ(CodeOf(e, "AEsmall"), "\xBE");
    EXPECT_EQ(ToBytes(e->GetName()), "MacExpertEncoding");
}

TEST_F(GSimpleEncodingTest, ReverseMapsKeepTheFirstDefinition) {
    GRef<GSimpleEncoding> held = GMakeRef<GSimpleEncoding>("Test");
    GSimpleEncoding* e = held.Get();
    e->DefineCode(0x10, GBuffer("alpha"), uint16_t(0x03B1));
    e->DefineCode(0x20, GBuffer("alpha"), uint16_t(0x03B1));
    e->DefineCode(0x10, GBuffer("beta"), uint16_t(0x03B2));
    EXPECT_EQ(CodeOf(e, "alpha"), "\x10");
    EXPECT_EQ(CodeOf(e, "beta"), "\x10");
    EXPECT_EQ(Encode(e, u"\x03B1\x03B2"), "\x10\x10");
    EXPECT_EQ(Decode(e, "\x10\x20"), u"\x03B2\x03B1");

    // A forced empty name defines the code.
    EXPECT_FALSE(e->IsCodeDefined(0x30));
    e->DefineCode(0x30, GBuffer(), GCharCode(), true);
    EXPECT_TRUE(e->IsCodeDefined(0x30));
    GBuffer name;
    EXPECT_TRUE(e->GetGlyphName(GCharCode(uint8_t(0x30)), name));
    EXPECT_EQ(name.GetLength(), 0);
    // A value of two units comes out whole.
    GCharCode pair;
    pair.SetUnicode(0x1F600);
    e->DefineCode(0x40, pair);
    EXPECT_TRUE(e->IsCodeDefined(0x40));
    EXPECT_EQ(Decode(e, "\x40"), u"\xD83D\xDE00");
    EXPECT_EQ(ToBytes(e->GetName()), "Test");
}

// Every code, both ways, against python3's codecs with the differences the
// PDF tables make.
class SingleByteOracleTest : public GSimpleEncodingTest {
protected:
    void CheckAgainst(const GCustomEncoding* e, const std::vector<int>& expected) {
        for (int c = 0; c < 256; ++c) {
            int32_t status;
            std::u16string units = Decode(e, std::string(1, char(c)), &status);
            if (expected[c] < 0) {
                EXPECT_EQ(status, 2) << "code " << c;
                EXPECT_EQ(units, u"@") << "code " << c;
                continue;
            }
            EXPECT_EQ(status, 1) << "code " << c;
            ASSERT_EQ(units.size(), 1u) << "code " << c;
            EXPECT_EQ(int(units[0]), expected[c]) << "code " << c;
            // Back: the lowest code with that value.
            int first = c;
            for (int k = 0; k < c; ++k)
                if (expected[k] == expected[c]) {
                    first = k;
                    break;
                }
            // WinAnsi defines 0x95 first, before the undefined codes that also show a bullet.
            if (e == GWinAnsiEncoding::Get() && expected[c] == 0x2022) first = 0x95;
            EXPECT_EQ(Encode(e, units, &status), std::string(1, char(first))) << "code " << c;
            EXPECT_EQ(status, 1);
            // The UTF-16 encoding's own reverse lookup agrees.
            GBuffer out;
            const GEncoding* unicode = GEncoding::GetUnicode();
            int32_t s2 = 0;
            if (e == GMacRomanEncoding::Get()) s2 = unicode->ToMacRoman(U16(units), e, out);
            if (e == GWinAnsiEncoding::Get()) s2 = unicode->ToWinAnsi(U16(units), e, out);
            if (e == GPDFDocEncoding::Get()) s2 = unicode->ToPDFDoc(U16(units), e, out);
            EXPECT_EQ(s2, 1) << "code " << c;
            EXPECT_EQ(ToBytes(out), std::string(1, char(first))) << "code " << c;
        }
    }
};

TEST_F(SingleByteOracleTest, MacRomanAgainstPythonMacRoman) {
    std::vector<int> table;
    if (!HavePython() || !PythonByteTable("mac_roman", table))
        TOOLTEST_ORACLE_UNAVAILABLE("python3 not available");
    table[0] = -1;
    for (int c : {0xAD, 0xB0, 0xB2, 0xB3, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBD, 0xC3, 0xC5, 0xC6, 0xD7, 0xF0})
        table[c] = -1;
    EXPECT_EQ(table[0xCA], 0x00A0);
    table[0xCA] = 0x0020;
    EXPECT_EQ(table[0xDB], 0x20AC);
    table[0xDB] = 0x00A4;
    CheckAgainst(GMacRomanEncoding::Get(), table);
}

TEST_F(SingleByteOracleTest, WinAnsiAgainstPythonCp1252) {
    std::vector<int> table;
    if (!HavePython() || !PythonByteTable("cp1252", table))
        TOOLTEST_ORACLE_UNAVAILABLE("python3 not available");
    for (int c = 0; c < 0x20; ++c)
        if (c != 9 && c != 10 && c != 13) table[c] = -1;
    for (int c : {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_TRUE(c == 0x7F || table[c] == -1) << c;
        table[c] = 0x2022;
    }
    table[0xA0] = 0x0020;
    table[0xAD] = 0x002D;
    CheckAgainst(GWinAnsiEncoding::Get(), table);
}

TEST_F(SingleByteOracleTest, PDFDocAgainstPythonLatin1AndThePublishedTable) {
    std::vector<int> table;
    if (!HavePython() || !PythonByteTable("latin_1", table))
        TOOLTEST_ORACLE_UNAVAILABLE("python3 not available");
    // Latin-1 where PDFDocEncoding agrees with it, the published values elsewhere.
    for (int c = 0; c < 0x20; ++c)
        if (c != 9 && c != 10 && c != 13) table[c] = -1;
    const int accents[] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
    for (int i = 0; i < 8; ++i) table[0x18 + i] = accents[i];
    const int typographic[] = {0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x00F7,
                               0x2039, 0x203A, 0x002D, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018,
                               0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160,
                               0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E};
    for (int i = 0; i < 31; ++i) table[0x80 + i] = typographic[i];
    table[0x7F] = table[0x9F] = table[0xAD] = -1;
    table[0xA0] = 0x20AC;
    CheckAgainst(GPDFDocEncoding::Get(), table);
}

TEST_F(GSimpleEncodingTest, LatinTableAgreesWithTheEncodingsItBuilds) {
    int counts[4] = {};
    std::set<std::string> names;
    for (int i = 0; i < kGLatinCharacterCount; ++i) {
        const GLatinCharacter& row = GLatinCharacterTable[i];
        counts[0] += row.standard != 0;
        counts[1] += row.macRoman != 0;
        counts[2] += row.winAnsi != 0;
        counts[3] += row.pdfDoc != 0;
        if (i < kGLatinCharacterMainCount) names.insert(row.name);
        if (row.winAnsi) {
            EXPECT_EQ(GlyphName(GWinAnsiEncoding::Get(), row.winAnsi), row.name);
        }
        if (row.pdfDoc) {
            EXPECT_EQ(GlyphName(GPDFDocEncoding::Get(), row.pdfDoc), row.name);
        }
    }
    EXPECT_EQ(counts[0], 149);
    EXPECT_EQ(counts[1], 208);
    EXPECT_EQ(counts[2], 218);
    EXPECT_EQ(counts[3], 229);
    EXPECT_EQ(names.size(), 229u);
}

}  // namespace

namespace {

TEST(GEncodingTables, GeneratedTablesMatchTheirScript) {
    if (!HavePython()) TOOLTEST_ORACLE_UNAVAILABLE("python3 not available");
    const std::string root = testpaths::SourceDir();
    std::string out;
    EXPECT_TRUE(RunTool("python3 " + root + "/tools/gen_encoding_tables.py --check", out))
        << "base/io/GEncodingTables.cpp differs from what tools/gen_encoding_tables.py writes";
}

}  // namespace
