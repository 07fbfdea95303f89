/*
 * Checks the text and byte conversions built on GBuffer and GString: number formatting and syntax,
 * escapes, line ends, splitting and joining, bit copies, Roman numerals, and also the sample grid.
 * The helpers at the top carry data between GBuffer and standard strings, so expectations can be
 * written as literals. Many conversions work in place: a test fills a buffer, converts it and
 * reads the same buffer back. The line end flags are state shared by the tests. Those that change
 * them use the LineEndFlags fixture, while others expect CR alone to be in force.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GNumberConversions.h"
#include "base/core/GSampleGrid.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "support/ToolTestSupport.h"

namespace {

// The length is passed along, so NUL bytes inside the buffer take part in a comparison instead of
// ending the string.
std::string Text(const GBuffer& b) { return std::string(b.GetData(), b.GetLength()); }
GBuffer Bytes(const std::string& s) { return GBuffer(s.data(), static_cast<int>(s.size())); }

// Appends one 16-bit value per code unit. UnitsOf reads them back in the host's byte order, so a
// comparison through this pair relies on AppendUInt16 storing them in that order too.
GBuffer Units(const std::u16string& s) {
    GBuffer b;
    for (char16_t c : s) b.AppendUInt16(static_cast<uint16_t>(c));
    return b;
}

// The bytes are copied out with memcpy because the buffer need not be aligned for a 16-bit read. A
// turn needs two bytes: a length of 5 gives the units at 0 and 2, and the odd last byte is left
// out.
std::u16string UnitsOf(const GBuffer& b) {
    std::u16string s;
    for (int i = 0; i + 1 < b.GetLength(); i += 2) {
        uint16_t u;
        std::memcpy(&u, b.GetData() + i, 2);
        s += static_cast<char16_t>(u);
    }
    return s;
}

std::vector<std::string> Parts(const GArray<GBuffer>& parts) {
    std::vector<std::string> out;
    for (const GBuffer& p : parts) out.push_back(Text(p));
    return out;
}

GArray<GBuffer> PartsOf(const std::vector<std::string>& v) {
    GArray<GBuffer> out;
    for (const std::string& s : v) out.Append(Bytes(s));
    return out;
}

std::string Real(double x, bool blank = false) {
    GBuffer b;
    b.FormatReal(blank, x);
    return Text(b);
}

// The platform start sets CR-only line ends; tests that change the flags put
// them back.
class LineEndFlags : public testing::Test {
protected:
    // gtest runs this even after a fatal assertion in the test body, so a failing test cannot pass
    // its changed flags on to tests that expect CR alone.
    void TearDown() override { GSetLineEndFlags(true, false); }
};

// The rule changes with size. From 0.1 up, five decimals are rounded and trailing zeros dropped,
// so 123.456789 gives 123.45679 and 9999.999996 becomes 10000. Below 0.1 digits are cut, not
// rounded. Values that come out as zero lose their sign, as -1e-20 does, and NaN is written as 0.
TEST(GNumberConversions, FormatRealTable) {
    // The exact decimal value of the double nearest to 1e50, 51 digits long. It is also the
    // largest magnitude written: 1e60 and infinity give this same text, and -1e60 gives it with a
    // minus sign.
    const std::string fifty = "100000000000000007629769841091887003294964970946560";
    ASSERT_EQ(fifty.size(), 51u);
    struct Case {
        double x;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-0.5, "-0.5"},
        {2.333333, "2.33333"},
        {0.0123456789, "0.0123456"},
        // Below 0.1: up to and including the sixth significant digit, cut off.
        {0.00123456789, "0.00123456"},
        {1.23456789e-5, "0.0000123456"},
        {-0.0123456789, "-0.0123456"},
        {12345.678, "12345.678"},
        {123.456789, "123.45679"},
        {0.1, "0.1"},
        {-0.1, "-0.1"},
        {9999.99999, "9999.99999"},
        {9999.999996, "10000"},
        {10000, "10000"},
        {-1e-20, "0"},
        {1e-16, "0"},
        {1.5e-16, "0.00000000000000015"},
        {1e-10, "0.0000000001"},
        {-0.03, "-0.03"},
        {0.009, "0.009"},
        {0.0999999999, "0.0999999"},
        {0.099999, "0.099999"},
        {2.5e-5, "0.000025"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Real(c.x), c.text) << c.x;
    EXPECT_EQ(Real(1e60), fifty);
    EXPECT_EQ(Real(std::numeric_limits<double>::infinity()), fifty);
    EXPECT_EQ(Real(-1e60), "-" + fifty);
    EXPECT_EQ(Real(1, true), "1 ");
    EXPECT_EQ(Real(-1e-20, true), "0 ");
}

// Above 9999.99999 the text is printf's "%1.5f"; python's %-formatting is an
// independent, correctly rounded implementation of the same rule.
TEST(GNumberConversions, LargeRealsAgreeWithPython) {
    // The script strips zeros before the point, in that order. "%1.5f" leaves a point in the text,
    // so for 2.5e20 the stripping of zeros stops there and the zeros of the whole part survive;
    // then the bare point goes.
    std::string out;
    if (!tooltest::RunTool("python3 -c \"import sys\n"
                           "for x in [10000.5, 123456.123456, 1e15+0.3, 98765.432109, 2.5e20, 1e50]:\n"
                           "  s = '%1.5f' % x\n"
                           "  print(s.rstrip('0').rstrip('.'))\" 2>/dev/null",
                           out))
        TOOLTEST_ORACLE_UNAVAILABLE("python3 not available");
    std::vector<std::string> expected;
    std::istringstream in(out);
    // A carriage return left by a tool that writes CR LF line ends is removed, or the comparison
    // would fail on it.
    for (std::string s; std::getline(in, s);) {
        while (!s.empty() && s.back() == '\r') s.pop_back();
        expected.push_back(s);
    }
    if (expected.size() != 6) TOOLTEST_ORACLE_UNAVAILABLE("python3 not usable");
    // These must stay the same values in the same order as in the script, since lines are matched
    // by index. 1e15 + 0.3 is rounded alike on both sides: doubles lie 0.125 apart there, so the
    // sum is 1e15 + 0.25.
    const double values[] = {10000.5, 123456.123456, 1e15 + 0.3, 98765.432109, 2.5e20, 1e50};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Real(values[i]), expected[i]) << values[i];
}

TEST(GNumberConversions, RealFormatText) {
    // The longest text expected here, "%1.12f", takes seven bytes with its terminator. Precisions
    // of -1 and 100 are refused with an exception.
    char text[8];
    GRealFormatText(5, text);
    EXPECT_STREQ(text, "%1.5f");
    GRealFormatText(12, text);
    EXPECT_STREQ(text, "%1.12f");
    GRealFormatText(0, text);
    EXPECT_STREQ(text, "%1.0f");
    EXPECT_THROW(GRealFormatText(100, text), GException);
    EXPECT_THROW(GRealFormatText(-1, text), GException);
}

// At least one digit must stand before or after the point, so "1." and ".5" pass but "." does not.
// An exponent needs a digit of its own after its optional sign. The whole text must match: a blank
// at either end is enough to reject it.
TEST(GNumberConversions, NumberSyntax) {
    for (const char* yes : {"1.", ".5", "-1e5", "1.5E+3", "0", "+12", "12e3", "-.5e-2", "007"})
        EXPECT_TRUE(GIsNumberSyntax(GBuffer(yes))) << yes;
    for (const char* no :
         {".", "e5", "1e", "", "1.2.3", "--1", "1e5.5", " 1", "1 ", "+", "1e+", "0x10", ".e1"})
        EXPECT_FALSE(GIsNumberSyntax(GBuffer(no))) << no;
}

// CR LF and LF CR each count as one line end when escaping, whereas two LFs count as two.
// Unescaping turns \n into the current line end, here CR, so the two directions are not exact
// inverses. A sequence that is not known, such as \q, and a lone introducer at the end stay as
// they are.
TEST(GNumberConversions, EscapeAndUnescapeBytes) {
    struct Case {
        std::string in, out;
    } escapes[] = {
        {"a\tb", "a\\tb"},
        {"a\r\nb", "a\\nb"},
        {"a\n\rb", "a\\nb"},
        {"a\n\nb", "a\\n\\nb"},
        {"a\rb", "a\\nb"},
        {"say \"hi\" \\o/", "say \\\"hi\\\" \\\\o/"},
        {"", ""},
    };
    for (const Case& c : escapes) {
        GBuffer b = Bytes(c.in);
        GEscapeText(b);
        EXPECT_EQ(Text(b), c.out) << c.in;
    }
    struct Case2 {
        std::string in, out;
    } unescapes[] = {
        {"a\\nb", "a\rb"},      {"a\\tb\\\"\\'\\\\", "a\tb\"'\\"}, {"end\\", "end\\"}, {"\\q", "\\q"},
        {"\x80n\xA5t", "\r\t"}, {"\x80\xA5", "\x80\xA5"},
    };
    for (const Case2& c : unescapes) {
        GBuffer b = Bytes(c.in);
        GUnescapeText(b);
        EXPECT_EQ(Text(b), c.out) << c.in;
    }
    EXPECT_TRUE(GIsEscapeIntroducer(0x5C));
    EXPECT_TRUE(GIsEscapeIntroducer(0x80));
    EXPECT_TRUE(GIsEscapeIntroducer(0xA5));
    EXPECT_FALSE(GIsEscapeIntroducer('/'));
}

TEST(GNumberConversions, EscapeAndUnescapeUnits) {
    GBuffer b = Units(u"\u00e9\t\"\r\n\\");
    GEscapeUnicodeText(b);
    EXPECT_EQ(UnitsOf(b), u"\u00e9\\t\\\"\\n\\\\");
    GUnescapeUnicodeText(b);
    // The CR LF of the input went out as a single \n and comes back as CR alone. In the next case
    // U+2080 guards the width of the test: looking at the low byte alone would mistake it for
    // 0x80.
    EXPECT_EQ(UnitsOf(b), u"\u00e9\t\"\r\\");
    // 0x80 and 0xA5 introduce escapes as units too; U+2080 does not.
    GBuffer c = Units(u"\u0080n\u00a5t\u2080n");
    GUnescapeUnicodeText(c);
    EXPECT_EQ(UnitsOf(c), u"\r\t\u2080n");
}

TEST_F(LineEndFlags, UnescapedLineEndFollowsTheFlags) {
    GSetLineEndFlags(true, true);
    GBuffer b("x\\ny");
    GUnescapeText(b);
    EXPECT_EQ(Text(b), "x\r\ny");
    // With both flags off a line end is the empty text, so the escape vanishes and its neighbours
    // meet.
    GSetLineEndFlags(false, false);
    GBuffer c("x\\ny");
    GUnescapeText(c);
    EXPECT_EQ(Text(c), "xy");
}

TEST_F(LineEndFlags, ConvertLineEnds) {
    // Holds LF, CR, CR LF and LF CR. Only CR LF is taken as a pair here; the final LF CR yields
    // two line ends, unlike in GEscapeText, where it yields one.
    const std::string in = "a\nb\rc\r\nd\n\re";
    struct Case {
        bool cr, lf;
        std::string out;
    } cases[] = {
        {true, false, "a\rb\rc\rd\r\re"},
        {false, true, "a\nb\nc\nd\n\ne"},
        {true, true, "a\r\nb\r\nc\r\nd\r\n\r\ne"},
        {false, false, "abcde"},
    };
    for (const Case& c : cases) {
        GSetLineEndFlags(c.cr, c.lf);
        GBuffer b = Bytes(in);
        GConvertLineEnds(b);
        EXPECT_EQ(Text(b), c.out);
        GBuffer u = Units(u"a\nb\rc\r\nd\n\re");
        GConvertUnicodeLineEnds(u);
        // The 16-bit variant must give the byte variant's result with each character widened to a
        // unit, so both are compared as raw bytes.
        GBuffer expected;
        for (char ch : c.out) expected.AppendUInt16(static_cast<uint8_t>(ch));
        EXPECT_EQ(Text(u), Text(expected));
    }
}

TEST(GNumberConversions, LineEndingAndFlatten) {
    EXPECT_TRUE(GLineEndHasCR());
    EXPECT_FALSE(GLineEndHasLF());
    GString end = GLineEnding();
    EXPECT_EQ(Text(end.GetBuffer()), "\r");
    // Flattening puts one @ for a line end and takes pairs in either order as one: LF CR gives a
    // single @, LF LF gives two.
    GBuffer b = Units(u"a\r\nb\n\rc\rd\ne\n\nf");
    GFlattenUnicodeLineEnds(b);
    EXPECT_EQ(UnitsOf(b), u"a@b@c@d@e@@f");
}

TEST(GNumberConversions, ByteSwaps) {
    GBuffer b("\x01\x02\x03\x04\x05", 5);
    GBuffer borrowed;
    // Attach only borrows the bytes. Swapping must therefore first give the buffer storage of its
    // own, or it would write through to b. With five bytes the pairs 1-2 and 3-4 are exchanged and
    // the fifth stays.
    borrowed.Attach(b.GetData(), 5);
    borrowed.ByteSwapUnits();
    EXPECT_EQ(Text(borrowed), std::string("\x02\x01\x04\x03\x05", 5));
    EXPECT_TRUE(borrowed.OwnsStorage());
    EXPECT_EQ(Text(b), std::string("\x01\x02\x03\x04\x05", 5));  // the lender is untouched
    b.SwapBytes16();
    EXPECT_EQ(Text(b), std::string("\x02\x01\x04\x03\x05", 5));
}

// The last argument of Split says whether empty parts are kept. With true, even empty text gives
// one part, and a trailing comma gives an empty last one. The same output array is reused, so a
// call must replace its former contents.
TEST(GNumberConversions, SplitAndJoin) {
    GArray<char> comma;
    comma.Append(',');
    GArray<GBuffer> out;
    GBuffer("a,,b").Split(comma, out, true);
    EXPECT_EQ(Parts(out), (std::vector<std::string>{"a", "", "b"}));
    GBuffer("a,,b").Split(comma, out, false);
    EXPECT_EQ(Parts(out), (std::vector<std::string>{"a", "b"}));
    GBuffer("").Split(comma, out, true);
    EXPECT_EQ(Parts(out), (std::vector<std::string>{""}));
    GBuffer("a,").Split(comma, out, true);
    EXPECT_EQ(Parts(out), (std::vector<std::string>{"a", ""}));
    GArray<char> several;
    several.Append(',');
    several.Append(';');
    GBuffer("x;y,z").Split(several, out, false);
    EXPECT_EQ(Parts(out), (std::vector<std::string>{"x", "y", "z"}));
    // The buffer split may be one of the output's own elements.
    out[0] = GBuffer("p,q");
    // Refilling out replaces the very element being read, so Split cannot count on its source
    // staying intact while it writes.
    out[0].Split(comma, out, false);
    EXPECT_EQ(Parts(out), (std::vector<std::string>{"p", "q"}));

    GBuffer joined;
    GBuffer::Join(PartsOf({"a", "", "b"}), GBuffer(", "), joined);
    EXPECT_EQ(Text(joined), "a, , b");
    // Joining no parts must still clear the target, which holds "a, , b" from the call before.
    GBuffer::Join(GArray<GBuffer>(), GBuffer(","), joined);
    EXPECT_EQ(Text(joined), "");
}

TEST(GNumberConversions, TrimsAndPascalString) {
    // Backspace and vertical tab count as white space here and form feed does not, which differs
    // from the C library's isspace.
    GBuffer b("\t\v a b \r\n\b");
    b.TrimLeft();
    EXPECT_EQ(Text(b), "a b \r\n\b");
    b.TrimRight();
    EXPECT_EQ(Text(b), "a b");
    GBuffer blank(" \t ");
    blank.TrimRight();
    EXPECT_EQ(blank.GetLength(), 0);
    GBuffer formFeed("\fa\f");  // form feed is not white space
    formFeed.TrimLeft();
    EXPECT_EQ(Text(formFeed), "\fa\f");

    GBuffer zeros(std::string("ab\0\0\0", 5).c_str(), 5);
    zeros.TrimTrailingZeros(false);
    EXPECT_EQ(Text(zeros), "ab");
    // In unit mode zeros go in pairs of bytes. The second byte of the unit for b is zero but
    // belongs to a unit that is not, so of the seven bytes four remain.
    GBuffer units("a\0b\0\0\0\0", 7);
    units.TrimTrailingZeros(true);
    EXPECT_EQ(Text(units), std::string("a\0b", 3) + std::string(1, '\0'));
    GBuffer unitsNoZeros("a\0bc", 4);
    unitsNoZeros.TrimTrailingZeros(true);
    EXPECT_EQ(unitsNoZeros.GetLength(), 4);

    GBuffer shortText("abc");
    const char* pascal = shortText.ToPascalString();
    EXPECT_EQ(static_cast<uint8_t>(pascal[0]), 3);
    EXPECT_STREQ(pascal + 1, "abc");
    // The length has to fit the one leading byte, so 300 characters are cut to 255. The buffer
    // itself is converted and then measures 256 bytes, counting the length byte.
    GBuffer longText(std::string(300, 'x').c_str());
    pascal = longText.ToPascalString();
    EXPECT_EQ(static_cast<uint8_t>(pascal[0]), 255);
    EXPECT_EQ(longText.GetLength(), 256);
}

TEST(GNumberConversions, EscapedListsRoundTrip) {
    GBuffer text;
    // The text starts with the escape and the separator in use, "#|". Inside an item either of
    // them gets a # in front: "a|b" becomes "a#|b" and "c#" becomes "c##".
    GJoinEscaped(PartsOf({"a|b", "c#"}), text);
    EXPECT_EQ(Text(text), "#|a#|b|c##");
    GJoinEscaped(GArray<GBuffer>(), text);
    EXPECT_EQ(Text(text), "");

    // An empty list and a list of one empty item must stay distinct, as must one and two empty
    // items.
    const std::vector<std::vector<std::string>> lists = {
        {}, {""}, {"", ""}, {"a"}, {"a|b", "#", ""}, {"##||", "x"}, {"", "a", ""},
    };
    for (const auto& list : lists) {
        GBuffer joined;
        GJoinEscaped(PartsOf(list), joined);
        GArray<GBuffer> back;
        GSplitEscaped(joined, back);
        EXPECT_EQ(Parts(back), list) << Text(joined);
    }
    // Another escape and separator are read from the first two bytes; an
    // escape as the last byte is dropped.
    GArray<GBuffer> out;
    GSplitEscaped(GBuffer("\\,a\\,b,c\\"), out);
    EXPECT_EQ(Parts(out), (std::vector<std::string>{"a,b", "c"}));
    // A single byte is too short to name both escape and separator. The result is an empty list,
    // and the two parts from before are gone.
    GSplitEscaped(GBuffer("#"), out);
    EXPECT_TRUE(out.IsEmpty());
}

TEST(GNumberConversions, CopyBitsGrowsTheTargetToHoldEveryBit) {
    GBuffer source("\xAB\xCD", 2);
    GBuffer out;
    // Target bits 20 to 35 lie three bytes past the end of an empty target.
    source.CopyBits(0, 16, out, 20);
    ASSERT_EQ(out.GetLength(), (20 + 16 + 7) / 8);
    EXPECT_EQ(Text(out), std::string("\x00\x00\xB0\xDA\x0C", 5));

    // The other bits of the target are kept.
    GBuffer target("\xFF\xFF", 2);
    // Clears bits 6 to 9: the top two of the first byte, leaving 3F, and the low two of the
    // second, leaving FC.
    GBuffer("\x00", 1).CopyBits(0, 4, target, 6);
    EXPECT_EQ(Text(target), std::string("\x3F\xFC", 2));

    // The count is cut to the source; bad arguments do nothing.
    GBuffer small("\x0F", 1);
    GBuffer cut;
    // Six bits remain from bit 2 on, so 100 is cut to 6, and 0x0F shifted down by 2 is 0x03.
    small.CopyBits(2, 100, cut, 0);
    EXPECT_EQ(Text(cut), std::string("\x03", 1));
    GBuffer untouched("z");
    small.CopyBits(-1, 4, untouched, 0);
    small.CopyBits(8, 4, untouched, 0);
    small.CopyBits(0, 0, untouched, 0);
    small.CopyBits(0, 4, untouched, -1);
    EXPECT_EQ(Text(untouched), "z");

    // Copying within one buffer reads the bits as they were.
    GBuffer self("\x01\x00", 2);
    // Moving bit by bit upwards in place would read bits already overwritten and smear the leading
    // 1 over the whole range, giving FF 03.
    self.CopyBits(0, 9, self, 1);
    EXPECT_EQ(Text(self), std::string("\x03\x00", 2));  // bit 0 is kept
}

TEST(GNumberConversions, RomanNumerals) {
    struct Case {
        // Zero and negative numbers have no numeral and give empty text. Nothing stands above m,
        // so 4000 repeats it four times.
        int n;
        const char* lower;
    } cases[] = {{1994, "mcmxciv"},   {4, "iv"},    {0, ""},         {-3, ""},    {4000, "mmmm"},
                 {3999, "mmmcmxcix"}, {49, "xlix"}, {944, "cmxliv"}, {8, "viii"}, {1, "i"}};
    for (const Case& c : cases) EXPECT_EQ(Text(GRomanLowercase(c.n)), c.lower) << c.n;
    EXPECT_EQ(Text(GRomanUppercase(4)), "IV");
    EXPECT_EQ(Text(GRomanUppercase(1994)), "MCMXCIV");
}

TEST(GNumberConversions, UnicodeConstructors) {
    GBuffer fromText("a\xC3\xA9", *GEncoding::GetUTF8());
    EXPECT_EQ(UnitsOf(fromText), u"a\u00e9");
    GBuffer fromBytes(GBuffer("\x8E", 1), *GEncoding::GetMacRoman());
    EXPECT_EQ(UnitsOf(fromBytes), u"\u00e9");
    GBuffer none("abc", 0);  // still the copy of no bytes
    EXPECT_EQ(none.GetLength(), 0);
}

// The grid is taken by value because Next advances it; the caller's grid keeps its position.
std::vector<std::vector<double>> Points(GSampleGrid grid) {
    std::vector<std::vector<double>> out;
    GArray<double> point;
    while (grid.Next(point)) out.emplace_back(point.begin(), point.end());
    EXPECT_FALSE(grid.Next(point));  // stays exhausted
    return out;
}

TEST(GSampleGrid, PointsRunDimensionZeroFastestAndEndOnTheUpperEnd) {
    GArray<double> unit;
    unit.Append(0);
    unit.Append(1);
    EXPECT_EQ(Points(GSampleGrid(unit, 3)), (std::vector<std::vector<double>>{{0}, {0.5}, {1}}));

    GArray<double> domain;
    for (double v : {0.0, 0.3, 10.0, 20.0, 99.0}) domain.Append(v);  // the odd last value is ignored
    GArray<int> sizes;
    sizes.Append(4);
    sizes.Append(2);
    // Four samples by two make 8 points. The second coordinate moves after a full run of four, so
    // point 4 is the first one with 20.
    auto points = Points(GSampleGrid(domain, sizes));
    ASSERT_EQ(points.size(), 8u);
    EXPECT_EQ(points[0], (std::vector<double>{0, 10}));
    EXPECT_EQ(points[1][1], 10);
    EXPECT_EQ(points[3][0], 0.3);  // exactly, not 3 x 0.1
    EXPECT_EQ(points[4], (std::vector<double>{0, 20}));
    EXPECT_EQ(points[7], (std::vector<double>{0.3, 20}));

    GArray<double> pair;
    pair.Append(2);
    pair.Append(5);
    // A single sample lands on the upper end, 5, not on the lower. No samples or no domain means
    // no points, but a domain with an empty size array throws.
    EXPECT_EQ(Points(GSampleGrid(pair, 1)), (std::vector<std::vector<double>>{{5}}));
    EXPECT_TRUE(Points(GSampleGrid(pair, 0)).empty());
    EXPECT_TRUE(Points(GSampleGrid(GArray<double>(), 3)).empty());
    EXPECT_THROW(GSampleGrid(domain, GArray<int>()), GException);
}

}  // namespace
