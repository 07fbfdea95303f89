/*
 * Pins down what a GString holds after each operation: its encoding object and its exact bytes or
 * units. UnitsOf and BytesOf read the stored buffer without converting, while UTF8Of goes through
 * ToBuffer and so hides the stored form. That is why many checks look at GetEncodingRef beside the
 * content: searches, edits and case mapping turn a string into UTF-16 in place, while comparing
 * leaves it alone. The last parameter of several constructors decides whether the given encoding
 * is kept or the text is converted at once. Case mapping is also compared with a table that
 * python3 prints.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GMacRomanEncoding.h"
#include "support/ToolTestSupport.h"

namespace {

// Holds no state. The tests compare the returned pointers for identity, so each accessor has to
// yield the same object on every call.
class GStringTest : public testing::Test {
protected:
    // The encodings are made by the base library's start.
    static GEncoding* Unicode() { return GEncoding::GetUnicode(); }
    static GEncoding* ASCII() { return GEncoding::GetASCII(); }
    static GEncoding* UTF8() { return GEncoding::GetUTF8(); }
    static GEncoding* MacRoman() { return GMacRomanEncoding::Get(); }
};

// A UTF-16 string from units, kept as given or composed (keep set).
GString Units(std::vector<uint16_t> units, bool keep = false) {
    // The constructor takes a length in bytes, hence twice the unit count: {'e', 0x0301} is passed
    // as 4. The units are in host byte order.
    return GString(units.data(), static_cast<int>(2 * units.size()), GEncoding::GetUnicode(), keep);
}

// Counts whole units only, so 5 bytes would give 2 units. Copying with memcpy makes no demand on
// the alignment of the buffer, and the empty check keeps a possible null pointer out of it.
std::vector<uint16_t> UnitsOf(const GBuffer& buffer) {
    std::vector<uint16_t> units(buffer.GetLength() / 2);
    if (!units.empty()) std::memcpy(units.data(), buffer.GetData(), 2 * units.size());
    return units;
}

// Reads the stored bytes as they are, so the result means something only for a string in UTF-16.
// An ASCII "ab" would come back as one unit made of both letters.
std::vector<uint16_t> UnitsOf(const GString& s) { return UnitsOf(s.GetBuffer()); }

// Takes the length from the buffer, so zero bytes inside the text are kept and take part in the
// comparison.
std::string BytesOf(const GBuffer& buffer) { return std::string(buffer.GetData(), buffer.GetLength()); }

// Converts into a separate buffer and leaves the string's own encoding alone, so it can be used
// between checks of GetEncodingRef.
std::string UTF8Of(const GString& s) { return BytesOf(s.ToBuffer(GEncoding::GetUTF8())); }

}  // namespace

TEST_F(GStringTest, EncodingStepKeepsOrConverts) {
    // char text and numbers stay ASCII.
    GString ascii("abc");
    EXPECT_EQ(ascii.GetEncodingRef(), ASCII());
    EXPECT_EQ(BytesOf(ascii.GetBuffer()), "abc");
    EXPECT_EQ(GString(42).GetEncodingRef(), ASCII());

    // Mac Roman 0x8E is e-acute: converted at once, or kept as the byte.
    GString converted("\x8E", MacRoman(), false);
    // With keep off, the single Mac Roman byte is replaced by the UTF-16 unit and the source
    // encoding is forgotten.
    EXPECT_EQ(converted.GetEncodingRef(), Unicode());
    EXPECT_EQ(UnitsOf(converted), std::vector<uint16_t>{0xE9});
    GString kept("\x8E", MacRoman(), true);
    EXPECT_EQ(kept.GetEncodingRef(), MacRoman());
    EXPECT_EQ(BytesOf(kept.GetBuffer()), "\x8E");
    // The two strings store different bytes, 8E against the unit 00E9, and still have to be equal.
    EXPECT_EQ(converted, kept);

    // Kept UTF-16 is composed to NFC; unkept UTF-16 is left as it is.
    EXPECT_EQ(UnitsOf(Units({'e', 0x0301}, true)), std::vector<uint16_t>{0xE9});
    EXPECT_EQ(UnitsOf(Units({'e', 0x0301}, false)), (std::vector<uint16_t>{'e', 0x0301}));
    const unsigned short zeroTerminated[] = {'e', 0x0301, 'x', 0, 'y', 0};
    // No length is passed, so the zero in the fourth place ends the text and 'y' must not appear.
    EXPECT_EQ(UnitsOf(GString(zeroTerminated, true)), (std::vector<uint16_t>{0xE9, 'x'}));

    // A char text in UTF-16 ends at its first zero unit.
    const char utf16[] = {'A', 0, 'B', 0, 0, 0, 'C', 0};
    // The end is searched by the unit size of the encoding. 'A' is stored as 41 00, so a search
    // for a single zero byte would stop after one byte and lose 'B'.
    GString measured(utf16, Unicode(), false);
    EXPECT_EQ(UnitsOf(measured), (std::vector<uint16_t>{'A', 'B'}));
    EXPECT_TRUE(GString(static_cast<const char*>(nullptr), UTF8(), false).IsEmpty());

    // The UTF-8 factory converts.
    GString fromUTF8 = GString::FromUTF8("caf\xC3\xA9");
    EXPECT_EQ(fromUTF8.GetEncodingRef(), Unicode());
    EXPECT_EQ(UnitsOf(fromUTF8), (std::vector<uint16_t>{'c', 'a', 'f', 0xE9}));

    // Assign replaces encoding and text.
    GString target("x");
    // The 2 is a length in bytes. Both bytes together are one character, e-acute.
    target.Assign("\xC3\xA9", 2, UTF8(), true);
    EXPECT_EQ(target.GetEncodingRef(), UTF8());
    target.Assign(GBuffer("\x8E"), MacRoman(), false);
    // With keep off, Assign converts just as the constructor does, and the UTF-8 encoding set
    // before does not survive.
    EXPECT_EQ(UnitsOf(target), std::vector<uint16_t>{0xE9});
}

// The same buffer receives one result after another and starts with stale text, so a conversion
// that appended, or returned early without clearing, would fail here.
TEST_F(GStringTest, ConvertTo) {
    GBuffer out("stale");
    EXPECT_EQ(GString().ConvertTo(out, ASCII()), GEncoding::kConverted);
    EXPECT_EQ(out.GetLength(), 0);

    GString kept("\x8E", MacRoman(), true);
    // The target is the string's own encoding, so the byte comes out unchanged.
    EXPECT_EQ(kept.ConvertTo(out, MacRoman()), GEncoding::kConverted);
    EXPECT_EQ(BytesOf(out), "\x8E");
    EXPECT_EQ(kept.ConvertTo(out, UTF8()), GEncoding::kConverted);
    EXPECT_EQ(BytesOf(out), "\xC3\xA9");
    EXPECT_NE(kept.ConvertTo(out, ASCII()), GEncoding::kConverted);  // no e-acute in ASCII
    // A failed conversion still writes to the buffer: the character that ASCII lacks becomes '@'.
    // Callers have to look at the returned status, because the length does not show the failure.
    EXPECT_EQ(BytesOf(out), "@");

    // Conversions into UTF-16 are composed; a UTF-16 string's own bytes are not.
    GString decomposedUTF8("e\xCC\x81", UTF8(), true);
    // The UTF-8 source holds three bytes, 65 CC 81, and the conversion joins the letter and its
    // mark into the one unit 00E9.
    EXPECT_EQ(UnitsOf(decomposedUTF8.ToBuffer(Unicode())), std::vector<uint16_t>{0xE9});
    GString decomposed = Units({'e', 0x0301});
    EXPECT_EQ(UnitsOf(decomposed.ToBuffer(Unicode())), (std::vector<uint16_t>{'e', 0x0301}));

    // ToUnicode converts in place; a null encoding becomes empty UTF-16.
    kept.ToUnicode();
    EXPECT_EQ(kept.GetEncodingRef(), Unicode());
    EXPECT_EQ(UnitsOf(kept), std::vector<uint16_t>{0xE9});
    GString null;
    null.ToUnicode();
    // A null encoding is distinct from an empty UTF-16 string until ToUnicode is called. The text
    // stays empty either way.
    EXPECT_EQ(null.GetEncodingRef(), Unicode());
    EXPECT_TRUE(null.IsEmpty());
}

TEST_F(GStringTest, EqualityAndHashAcrossEncodings) {
    GString ascii("ABC");
    GString unicode = Units({'A', 'B', 'C'});
    EXPECT_EQ(ascii, unicode);
    // Equal strings have to hash alike or a hashed lookup would miss them. Here one holds 3 bytes
    // and the other 6, so the hash cannot simply run over the stored bytes.
    EXPECT_EQ(ascii.Hash(), unicode.Hash());
    EXPECT_EQ(ascii.GetEncodingRef(), ASCII());  // comparing does not convert

    GString macRoman("caf\x8E", MacRoman(), true);
    GString utf8("caf\xC3\xA9", UTF8(), true);
    GString composed = Units({'c', 'a', 'f', 0xE9});
    EXPECT_EQ(macRoman, utf8);
    EXPECT_EQ(macRoman, composed);
    // The Mac Roman string has 4 bytes and the UTF-16 one has 4 units. The hash has to come from
    // the common composed text.
    EXPECT_EQ(macRoman.Hash(), composed.Hash());
    EXPECT_NE(macRoman, GString("cafe"));

    // Both sides are composed for the comparison, an unkept decomposed UTF-16
    // string too: its bytes stay as they are, its text equals the others.
    GString decomposedUTF8("cafe\xCC\x81", UTF8(), true);
    EXPECT_EQ(decomposedUTF8, macRoman);
    GString decomposed = Units({'c', 'a', 'f', 'e', 0x0301});
    EXPECT_EQ(decomposed, macRoman);
    // The decomposed string holds five units and the Mac Roman one four bytes, so the text is
    // composed before it is hashed.
    EXPECT_EQ(decomposed.Hash(), macRoman.Hash());
    EXPECT_EQ(UnitsOf(decomposed), (std::vector<uint16_t>{'c', 'a', 'f', 'e', 0x0301}));

    // Null encodings read as empty text.
    EXPECT_EQ(GString(), GString());
    EXPECT_EQ(GString(), GString(""));
    EXPECT_EQ(GString(), GString::kEmpty);
    EXPECT_NE(GString(), GString("a"));
}

// A text built from UTF-8 (converted, not composed), kept as UTF-8, kept as
// UTF-16 (composed) and as unkept UTF-16 is one text: equal, hashed alike,
// ordered as equal, and the same after the hex cipher.
TEST_F(GStringTest, CanonicallyEquivalentTextsAreEqual) {
    // The field utf8 feeds the first three forms below and other feeds the last two, so each row
    // needs both spellings to stand for the same text.
    const struct {
        const char* utf8;
        std::vector<uint16_t> other;  // another spelling of the same text
    } cases[] = {
        {"\xCE\x87", {0x00B7}},   // U+0387 is a singleton for U+00B7
        {"e\xCC\x81", {0x00E9}},  // e and a combining acute
        {"\xC3\xA9", {'e', 0x0301}},
        {"a\xCC\xA3\xCC\x87", {'a', 0x0307, 0x0323}},  // marks in another order
        {"\xE1\x84\x80\xE1\x85\xA1", {0xAC00}},        // conjoining jamo
        {"\xE2\x84\xA6", {0x03A9}},                    // the ohm sign
        {"abc", {'a', 'b', 'c'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        // For "e\xCC\x81" the first form holds the units 0065 0301, the second the UTF-8 bytes,
        // and the third is composed from the first one's units to 00E9. The last two both start
        // from the row's other spelling, which is 00E9 already.
        const std::vector<GString> forms = {
            GString::FromUTF8(c.utf8),
            GString(c.utf8, UTF8(), true),
            Units(UnitsOf(GString::FromUTF8(c.utf8).GetBuffer()), true),
            Units(c.other, false),
            Units(c.other, true),
        };
        // Runs over the full square of pairs, so each comparison is tried in both directions and
        // each form also against itself.
        for (size_t i = 0; i < forms.size(); ++i) {
            for (size_t j = 0; j < forms.size(); ++j) {
                EXPECT_TRUE(forms[i] == forms[j]) << i << " " << j;
                EXPECT_FALSE(forms[i] != forms[j]) << i << " " << j;
                EXPECT_FALSE(forms[i] < forms[j]) << i << " " << j;
                EXPECT_FALSE(forms[i] > forms[j]) << i << " " << j;
            }
            // Comparing with the first form is enough: if each hash equals that one, they all
            // equal each other.
            EXPECT_EQ(forms[i].Hash(), forms[0].Hash()) << i;
            // The cipher works on UTF-8 and returns a UTF-8 string, so this equality again depends
            // on comparing across encodings.
            EXPECT_TRUE(GString::DecipherFromHex(GString::EncipherToHex(forms[i])) == forms[i]) << i;
        }
    }
    // Texts that are not equivalent stay apart.
    EXPECT_NE(GString::FromUTF8("e\xCC\x81"), Units({'e'}));
    // Same base letter, acute against grave: composing gives 00E9 and 00E8, which differ.
    EXPECT_NE(Units({'e', 0x0301}), Units({'e', 0x0300}));
    EXPECT_NE(GString("ab"), GString("ba"));
}

// The order compares the UTF-16 text byte by byte as it lies in memory, not by code point. On a
// little-endian host U+0100 starts with 00 and so comes before "A", although its code point is
// higher.
TEST_F(GStringTest, OrderingIsByteWiseOnHostOrderUnits) {
    // U+0100 is the bytes 00 01, "A" the bytes 41 00.
    EXPECT_TRUE(Units({0x0100}) < GString("A"));
    EXPECT_TRUE(GString("A") > Units({0x0100}));
    // When one text is the beginning of the other, the shorter one comes first.
    EXPECT_TRUE(GString("AB") > GString("A"));
    EXPECT_TRUE(GString("A") < GString("AB"));
    EXPECT_TRUE(GString("A") <= GString("A"));
    EXPECT_TRUE(GString("A") >= Units({'A'}));
    EXPECT_FALSE(GString("B") <= GString("A"));
    EXPECT_FALSE(GString("A") < GString("A"));
    // A null encoding is ordered as empty text, which comes before any text with content.
    EXPECT_TRUE(GString() < GString("A"));

    GString lower("abc");
    GString upper("ABD");
    EXPECT_TRUE(lower.LessNoCase(upper));
    EXPECT_FALSE(upper.LessNoCase(lower));
    // The plain order sees 'a' as 61 and 'A' as 41, so "abc" comes after "ABD". Without case the
    // first difference is c against d, and the answer turns round.
    EXPECT_FALSE(lower < upper);
    EXPECT_EQ(upper.GetEncodingRef(), ASCII());  // operands unchanged
    EXPECT_EQ(BytesOf(upper.GetBuffer()), "ABD");
}

// %1 to %9 pick an argument by number, and each %s takes the next one from a counter of its own,
// which numbered placeholders do not move: "%s %1 %s" with a and b gives "a a b". A placeholder
// without an argument stays as text. There is no escape for '%', so "%%1" leaves the first sign
// and replaces "%1".
TEST_F(GStringTest, Format) {
    struct Case {
        const char* format;
        std::vector<const char*> args;
        const char* expected;
    } cases[] = {
        {"a%1b%2c", {"x"}, "axb%2c"},
        {"%%1", {"x"}, "%x"},
        {"%1%1", {"x"}, "xx"},
        {"100%", {"x"}, "100%"},
        {"%s and %s", {"x"}, "x and %s"},
        {"%1", {"%1"}, "%1"},  // inserted text is not scanned again
        {"%s%s", {"%s", "y"}, "%sy"},
        {"%s %1 %s", {"a", "b"}, "a a b"},
        {"%2%1", {"a", "b"}, "ba"},
        {"%0%a%", {"x"}, "%0%a%"},
        {"%9", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "9"},
        {"", {"x"}, ""},
        {"%", {"x"}, "%"},
        {"%1", {}, "%1"},
        {"%1", {""}, ""},
    };
    for (const Case& c : cases) {
        std::vector<GString> args(c.args.begin(), c.args.end());
        GArray<const GString*> pointers;
        // The array holds pointers into args. They are collected after the vector is complete,
        // since a later growth would move the strings and leave the pointers dangling.
        for (const GString& a : args) pointers.Append(&a);
        GString s(c.format);
        s.Format(pointers);
        // The string ends up in UTF-16 even where nothing was replaced, as in "100%" or the empty
        // format.
        EXPECT_EQ(s.GetEncodingRef(), Unicode()) << c.format;
        EXPECT_EQ(UTF8Of(s), c.expected) << c.format;
    }

    // Arguments of any encoding; the result is composed.
    GString s("%1 %2");
    // The Mac Roman argument is converted and the decomposed UTF-16 one is composed, so both
    // accents end up as the single unit 00E9.
    s.Format(GString("caf\x8E", MacRoman(), true), Units({'e', 0x0301}));
    EXPECT_EQ(UnitsOf(s), (std::vector<uint16_t>{'c', 'a', 'f', 0xE9, ' ', 0xE9}));

    GString a("a"), b("b"), c("c");
    GString three("%3%2%1");
    EXPECT_EQ(UTF8Of(three.Format(a, b, c)), "cba");
    GString listed("%s-%s-%s");
    // In the overload that takes pointers, a null pointer counts as no argument, so the third %s
    // stays in the text.
    EXPECT_EQ(UTF8Of(listed.Format(&a, &b, static_cast<const GString*>(nullptr))), "a-b-%s");
    GString none("%1");
    EXPECT_EQ(UTF8Of(none.Format(static_cast<const GString*>(nullptr))), "%1");
    GString null;
    GString withNull("[%1]");
    // A string with a null encoding is still an argument, with empty text, so the placeholder goes
    // away. This differs from the null pointer above.
    EXPECT_EQ(UTF8Of(withNull.Format(null)), "[]");

    struct Count {
        const char* text;
        int expected;
    } counts[] = {{"a%1b%sc%%d%", 2}, {"%%1", 1}, {"%", 0}, {"%x%9%0", 1}, {"", 0}, {"%s%s%s", 3}};
    // Counts what Format could replace, whatever arguments there are. "%x%9%0" gives 1, because
    // only %9 qualifies, and in "a%1b%sc%%d%" the double and the trailing '%' add nothing.
    for (const Count& k : counts) {
        GString t(k.text);
        EXPECT_EQ(t.CountPlaceholders(), k.expected) << k.text;
        // Counting leaves the string in its encoding, unlike Format itself.
        EXPECT_EQ(t.GetEncodingRef(), ASCII());
    }
}

// Each UTF-16 unit is mapped by itself and gives one unit, so these texts keep their length. Sharp
// s (00DF) therefore stays as it is in upper case instead of becoming two letters.
TEST_F(GStringTest, CaseMapping) {
    GString ascii("ABC");
    ascii.ToLower();
    EXPECT_EQ(ascii.GetEncodingRef(), Unicode());
    EXPECT_EQ(UnitsOf(ascii), (std::vector<uint16_t>{'a', 'b', 'c'}));

    struct Case {
        std::vector<uint16_t> text, lower, upper;
    } cases[] = {
        {{0xC9, 'c', 'O', 'L', 'E'}, {0xE9, 'c', 'o', 'l', 'e'}, {0xC9, 'C', 'O', 'L', 'E'}},
        {{'s', 't', 'r', 'a', 0xDF, 'e'}, {'s', 't', 'r', 'a', 0xDF, 'e'}, {'S', 'T', 'R', 'A', 0xDF, 'E'}},
        {{0x0391, 0x03C9}, {0x03B1, 0x03C9}, {0x0391, 0x03A9}},
        // A surrogate pair (U+10400, which has a lower case) stays: units map alone.
        {{0xD801, 0xDC00}, {0xD801, 0xDC00}, {0xD801, 0xDC00}},
        {{'1', '%', 0x4E00}, {'1', '%', 0x4E00}, {'1', '%', 0x4E00}},
    };
    for (const Case& c : cases) {
        // The mapping works in place, so lower and upper case each need a fresh copy of the text.
        GString lower = Units(c.text), upper = Units(c.text);
        lower.ToLower();
        upper.ToUpper();
        EXPECT_EQ(UnitsOf(lower), c.lower);
        EXPECT_EQ(UnitsOf(upper), c.upper);
    }

    GString null;
    null.ToUpper();
    // An empty text is not converted: the null encoding stays null here and ASCII stays ASCII
    // below, while "ABC" above went to UTF-16.
    EXPECT_EQ(null.GetEncodingRef(), nullptr);
    GString empty("");
    empty.ToUpper();
    EXPECT_EQ(empty.GetEncodingRef(), ASCII());
}

// The per-unit mapping agrees with Python's for every BMP character whose
// full mapping is one character (special casings like U+0130 differ).
TEST_F(GStringTest, CaseMappingMatchesPython) {
    std::string out;
    // Prints one line with code, lower and upper for each character that changes in at least one
    // direction. Surrogates are left out because they are not characters by themselves. Characters
    // that python leaves unchanged do not appear and so are not checked here.
    if (!tooltest::RunTool("python3 -c \"import sys\n"
                           "for c in range(0x10000):\n"
                           "  if 0xD800 <= c < 0xE000: continue\n"
                           "  ch = chr(c); lo = ch.lower(); up = ch.upper()\n"
                           "  if len(lo) != 1 or len(up) != 1: continue\n"
                           "  if lo != ch or up != ch: print(c, ord(lo), ord(up))\n\" 2>/dev/null",
                           out))
        TOOLTEST_ORACLE_UNAVAILABLE("python3 not available");
    std::vector<uint16_t> text, lower, upper;
    std::istringstream in(out);
    unsigned c, l, u;
    // Reads three numbers at a time and stops at the end of the output or at the first incomplete
    // group, so the three vectors stay equally long.
    while (in >> c >> l >> u) {
        text.push_back(static_cast<uint16_t>(c));
        lower.push_back(static_cast<uint16_t>(l));
        upper.push_back(static_cast<uint16_t>(u));
    }
    // With an empty list the loop below would compare nothing and pass, so no output is treated
    // like a missing tool.
    if (text.empty()) TOOLTEST_ORACLE_UNAVAILABLE("python3 not available");

    GString lowered = Units(text), uppered = Units(text);
    lowered.ToLower();
    uppered.ToUpper();
    std::vector<uint16_t> gotLower = UnitsOf(lowered), gotUpper = UnitsOf(uppered);
    // The loop below runs to the size of text, so a lowered text of another length has to end the
    // test before it is indexed.
    ASSERT_EQ(gotLower.size(), text.size());
    int differences = 0;
    // Stops after ten differences, so that a broken table does not flood the log with thousands of
    // lines.
    for (size_t i = 0; i < text.size() && differences < 10; ++i) {
        if (gotLower[i] != lower[i] || gotUpper[i] != upper[i]) {
            ++differences;
            ADD_FAILURE() << std::hex << "U+" << text[i] << " lower " << gotLower[i] << " upper "
                          << gotUpper[i];
        }
    }
}

// An empty target takes over the encoding and bytes of what is appended, and two texts in the same
// encoding stay in it. With different encodings the result is UTF-16. Appending an empty text
// changes neither the text nor the encoding.
TEST_F(GStringTest, AppendFollowsEncodings) {
    GString macRoman("\x8E", MacRoman(), true);

    GString empty;
    empty += macRoman;
    EXPECT_EQ(empty.GetEncodingRef(), MacRoman());
    EXPECT_EQ(BytesOf(empty.GetBuffer()), "\x8E");

    GString asciiOnly("ab");
    asciiOnly += GString("cd");
    EXPECT_EQ(asciiOnly.GetEncodingRef(), ASCII());
    EXPECT_EQ(BytesOf(asciiOnly.GetBuffer()), "abcd");

    GString mixed("caf");
    mixed += macRoman;
    EXPECT_EQ(mixed.GetEncodingRef(), Unicode());
    EXPECT_EQ(UnitsOf(mixed), (std::vector<uint16_t>{'c', 'a', 'f', 0xE9}));

    GString unicodeFirst = Units({'x'});
    unicodeFirst += GString("e\xCC\x81", UTF8(), true);
    // The appended UTF-8 text has to be converted to UTF-16, which composes it: two characters
    // come in as one unit.
    EXPECT_EQ(UnitsOf(unicodeFirst), (std::vector<uint16_t>{'x', 0xE9}));

    GString unicodeSecond("x");
    unicodeSecond += Units({'e', 0x0301});  // appended as it is
    EXPECT_EQ(UnitsOf(unicodeSecond), (std::vector<uint16_t>{'x', 'e', 0x0301}));

    GString unchanged("ab");
    // Neither a null encoding nor an empty Mac Roman text may turn the ASCII target into UTF-16.
    unchanged += GString();
    unchanged += GString("", MacRoman(), true);
    EXPECT_EQ(unchanged.GetEncodingRef(), ASCII());
    EXPECT_EQ(BytesOf(unchanged.GetBuffer()), "ab");

    GString self("ab");
    // Source and target share one buffer here. The length and bytes to append must stay valid
    // while the target grows.
    self += self;
    EXPECT_EQ(BytesOf(self.GetBuffer()), "abab");

    GString sum = GString("a") + macRoman;
    EXPECT_EQ(UnitsOf(sum), (std::vector<uint16_t>{'a', 0xE9}));
    // The sum is a new string, and the right operand keeps its bytes and its encoding although the
    // result is UTF-16.
    EXPECT_EQ(macRoman.GetEncodingRef(), MacRoman());
}

// Positions, start indexes and set sizes all count UTF-16 units, and -1 means not found. An empty
// search text is found at 0.
TEST_F(GStringTest, SearchesWorkInUnits) {
    GString s("abcabc");
    EXPECT_EQ(s.Find(GString("")), 0);
    EXPECT_EQ(s.Find(GString("ca")), 2);
    EXPECT_EQ(s.GetEncodingRef(), Unicode());  // searches convert
    // The match at 1 lies before the start index 2, so the next one at 4 is returned.
    EXPECT_EQ(s.Find(GString("bc"), 2), 4);
    EXPECT_EQ(s.Find(GString("x")), -1);
    EXPECT_EQ(s.FindChar('c'), 2);
    EXPECT_EQ(s.FindChar('c', 3), 5);
    // The backward search starts at the given index and goes down: from 2 it passes c and b and
    // finds the a at 0. A start beyond the end is moved to the last unit, so 100 finds the a at 3.
    EXPECT_EQ(s.ReverseFindChar('a', 2), 0);
    EXPECT_EQ(s.ReverseFindChar('a', 100), 3);
    const uint16_t set[] = {'x', 'c'};
    EXPECT_EQ(s.FindAnyOf(set, 2), 2);
    EXPECT_EQ(s.FindFirstNotChar('a'), 1);
    const uint16_t ab[] = {'a', 'b'};
    // The last two arguments are the set's size and the start index. Units 3 and 4 are a and b,
    // both in the set, so the first one outside it is at 5.
    EXPECT_EQ(s.FindFirstNotOf(ab, 2, 3), 5);

    // A match must start on a unit: U+4100 U+4200 holds the bytes 41 00 only
    // across a unit boundary.
    GString straddle = Units({0x4100, 0x4200});
    GString a("A");
    // On a little-endian host the text is stored as 00 41 00 42. The bytes of "A", 41 00, do
    // occur, but at byte offset 1, inside the first unit.
    EXPECT_EQ(straddle.Find(a), -1);
    GString x("x");
    EXPECT_FALSE(straddle.ReplaceAll(0, a, x));
    EXPECT_EQ(UnitsOf(straddle), (std::vector<uint16_t>{0x4100, 0x4200}));
}

TEST_F(GStringTest, EditsWorkInUnits) {
    GString s("abcdef");
    // A count of -1 takes everything up to the end. A start behind the end gives an empty string,
    // and a count that is too large is cut to what is there.
    EXPECT_EQ(UTF8Of(s.Mid(2, -1)), "cdef");
    EXPECT_TRUE(s.Mid(10, 2).IsEmpty());
    EXPECT_EQ(UTF8Of(s.Mid(1, 100)), "bcdef");
    EXPECT_EQ(UTF8Of(s.Mid(1, 2)), "bc");
    GString part("old", MacRoman(), true);
    // The target loses its old text and its Mac Roman encoding. Start 3 and count 2 select "de".
    s.MidInto(part, 3, 2);
    EXPECT_EQ(part.GetEncodingRef(), Unicode());
    EXPECT_EQ(UTF8Of(part), "de");
    // The string is source and target at once, so the part has to be taken out before the old text
    // is overwritten.
    s.MidInto(s, 1, 3);
    EXPECT_EQ(UTF8Of(s), "bcd");

    GString edited("abcdef");
    edited.Remove(1, 2);
    EXPECT_EQ(UTF8Of(edited), "adef");
    edited.Insert(1, GString("\x8E", MacRoman(), true));
    // The literal is written in two pieces because d, e and f are hex digits: "\xA9def" in one
    // piece would be read as a single escape.
    EXPECT_EQ(UTF8Of(edited),
              "a\xC3\xA9"
              "def");
    // Inserting a string into itself has to use the text from before the call, which gives that
    // text exactly twice.
    edited.Insert(0, edited);
    EXPECT_EQ(UTF8Of(edited),
              "a\xC3\xA9"
              "defa\xC3\xA9"
              "def");
    GString chars("ab");
    chars.InsertChar(3, 'x');  // beyond the end: nothing
    EXPECT_EQ(UTF8Of(chars), "ab");
    // Index 2 equals the length and is still accepted: it appends. Only larger indexes are
    // ignored.
    chars.InsertChar(2, 'z');
    chars.InsertChar(0, 0xE9);
    EXPECT_EQ(UnitsOf(chars), (std::vector<uint16_t>{0xE9, 'a', 'b', 'z'}));
}

// Both functions take the index where the replacing starts and return whether anything was
// replaced.
TEST_F(GStringTest, ReplaceAllAndReplaceChar) {
    GString s("aXa");
    GString find("a"), replacement("aa");
    EXPECT_TRUE(s.ReplaceAll(0, find, replacement));  // no rescanning of inserted text
    EXPECT_EQ(UTF8Of(s), "aaXaa");
    EXPECT_EQ(find.GetEncodingRef(), Unicode());  // arguments are converted too

    GString fromStart("aXa");
    GString find2("a"), with2("-");
    // The a at index 0 lies before the start and stays, and only the one at 2 is replaced.
    EXPECT_TRUE(fromStart.ReplaceAll(1, find2, with2));
    EXPECT_EQ(UTF8Of(fromStart), "aX-");

    GString unchanged("abc");
    GString emptyFind(""), anything("x"), missing("z");
    // Find reports an empty text at 0, but here it replaces nothing. A match of length zero would
    // never move the search forward.
    EXPECT_FALSE(unchanged.ReplaceAll(0, emptyFind, anything));
    EXPECT_FALSE(unchanged.ReplaceAll(0, missing, anything));
    EXPECT_EQ(UTF8Of(unchanged), "abc");

    GString self("ab");
    GString b("b");
    // The replacement is the string being changed. It has to count with its old text "ab", so "ab"
    // becomes "a" followed by "ab".
    EXPECT_TRUE(self.ReplaceAll(0, b, self));
    EXPECT_EQ(UTF8Of(self), "aab");

    GString chars("a.b.c");
    // The text has dots at 1 and 3. Starting at 2 leaves the first one alone.
    EXPECT_TRUE(chars.ReplaceChar(2, '.', '/'));
    EXPECT_EQ(UTF8Of(chars), "a.b/c");
    EXPECT_FALSE(chars.ReplaceChar(0, 'x', 'y'));
}

// The type of the literal selects the constructor, so each row goes through a different one. In
// the last row the first argument is the number of decimals, and 3.14159 with 2 gives "3.14".
TEST_F(GStringTest, Numbers) {
    struct Case {
        GString value;
        const char* text;
    } cases[] = {
        {GString(-42), "-42"},
        {GString(4000000000u), "4000000000"},
        {GString(-5000000000LL), "-5000000000"},
        {GString(18446744073709551615ULL), "18446744073709551615"},
        {GString(2, 3.14159), "3.14"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.GetEncodingRef(), ASCII());
        EXPECT_EQ(BytesOf(c.value.GetBuffer()), c.text);
    }
    GString s("\x8E", MacRoman(), true);
    // The second argument is a minimum width that is filled with zeros. The old Mac Roman encoding
    // gives way to ASCII, as number text is always stored.
    s.SetInteger(7, 3);
    EXPECT_EQ(s.GetEncodingRef(), ASCII());
    EXPECT_EQ(BytesOf(s.GetBuffer()), "007");
    s.SetUnsigned(12);
    EXPECT_EQ(BytesOf(s.GetBuffer()), "12");

    EXPECT_EQ(Units({'1', '2', '3'}).ToLong(), 123);
    EXPECT_EQ(GString("5000000000").ToInteger(), 5000000000LL);
    // The value is cut to its low 32 bits and not clamped to the limit: 5000000000 - 4294967296 =
    // 705032704.
    EXPECT_EQ(GString("5000000000").ToInt32(), static_cast<int32_t>(5000000000LL));
    EXPECT_DOUBLE_EQ(Units({'2', '.', '5'}).ToDouble(), 2.5);
    // Text without a number and a string without encoding both give 0, so the result alone does
    // not tell them from a real "0".
    EXPECT_EQ(GString("abc").ToLong(), 0);
    EXPECT_EQ(GString().ToInteger(), 0);
}

TEST_F(GStringTest, CopyMoveClearAndReferences) {
    GEncoding* macRoman = MacRoman();
    // Other holders of the shared encoding may exist, so the test measures the count first and
    // checks only the differences.
    const int32_t before = macRoman->GetRefCount();
    {
        GString a("\x8E", macRoman, true);
        GString b(a);
        GString c;
        c = b;
        // One reference for each of a, b and c: a copy or an assignment adds its own.
        EXPECT_EQ(macRoman->GetRefCount(), before + 3);
        // Moving hands the reference over, so the total stays at three while c is left without
        // encoding and text.
        GString moved(std::move(c));
        EXPECT_EQ(c.GetEncodingRef(), nullptr);
        EXPECT_TRUE(c.IsEmpty());
        EXPECT_EQ(macRoman->GetRefCount(), before + 3);

        // Move assignment exchanges the texts and moves the reference.
        GString target("xy");
        target = std::move(moved);
        EXPECT_EQ(target.GetEncodingRef(), macRoman);
        EXPECT_EQ(BytesOf(target.GetBuffer()), "\x8E");
        EXPECT_EQ(moved.GetEncodingRef(), nullptr);
        // The moved-from string keeps the old bytes of target but has no encoding for them any
        // more.
        EXPECT_EQ(BytesOf(moved.GetBuffer()), "xy");
        EXPECT_EQ(macRoman->GetRefCount(), before + 3);

        a.Clear();
        EXPECT_TRUE(a.IsEmpty());
        EXPECT_EQ(a.GetEncodingRef(), nullptr);
        // Only b and target still hold the encoding, since c and moved gave theirs away earlier.
        EXPECT_EQ(macRoman->GetRefCount(), before + 2);
    }
    // The closing scope has destroyed all the strings, so any surplus here would be a leaked
    // reference.
    EXPECT_EQ(macRoman->GetRefCount(), before);

    EXPECT_EQ(BytesOf(GString().GetEncodingName()), "nullptr");
    EXPECT_EQ(BytesOf(GString("a").GetEncodingName()), "ASCIIEncoding");
    EXPECT_TRUE(GString::kEmpty.IsEmpty());
    EXPECT_EQ(GString::kEmpty.GetEncodingRef(), nullptr);

    // Strings as array elements relocate without losing text or references.
    GArray<GString> strings;
    // Elements are added one at a time and then compared by value, so text that was damaged when
    // the array moved its storage would show up.
    for (int i = 0; i < 40; ++i) strings.Append(GString(i));
    for (int i = 0; i < 40; ++i) EXPECT_EQ(strings[i], GString(i));
}

// Without contains the pattern has to cover the whole text, for plain text and for expressions
// alike. Negate flips the answer at the very end. An expression that does not compile counts as no
// match, so "(" with negate gives true.
TEST_F(GStringTest, MatchesTextAndExpressions) {
    struct Case {
        const char* text;
        const char* pattern;
        bool ignoreCase, contains, negate, regex;
        bool matches;
    };
    for (const Case& c : std::vector<Case>{
             {"Overlay", "lay", false, true, false, false, true},
             {"Overlay", "LAY", false, true, false, false, false},
             {"Overlay", "LAY", true, true, false, false, true},
             {"Overlay", "lay", false, false, false, false, false},
             {"Overlay", "Overlay", false, false, true, false, false},
             {"Overlay", "", false, true, false, false, true},
             {"Overlay", "O.*y", false, false, false, true, true},
             {"Overlay", "ver", false, false, false, true, false},
             {"Overlay", "ver", false, true, false, true, true},
             {"Overlay", "^VER", true, true, false, true, false},
             {"\xC3\xBC"
              "ber",
              "^\xC3\xBC"
              "b",
              false, true, false, true, true},
             {"Overlay", "(", false, true, false, true, false},
             {"Overlay", "(", false, true, true, true, true},
         }) {
        const GString text = GString::FromUTF8(c.text);
        EXPECT_EQ(text.Matches(GString::FromUTF8(c.pattern), c.ignoreCase, c.contains, c.negate, c.regex),
                  c.matches)
            << c.text << " / " << c.pattern << " " << c.ignoreCase << c.contains << c.negate << c.regex;
    }
}
