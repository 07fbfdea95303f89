/*
 * Exercises the static text helpers of GString: splitting, trimming, joining, guessing and
 * choosing encodings, escaping, the hex cipher, comparing and matching. Table rows hold UTF-8
 * literals that U turns into strings, and results come back through UTF8, Bytes or Pieces for
 * comparison. Helpers such as the trims, Escape and IncrementCopySuffix change the string they are
 * given, while Split, Join, FromTextBytes and FindEncoding fill an output argument. Several tests
 * put stale content there first, so a helper that fails to reset it is noticed. Decoding is also
 * compared with python3, and collation runs under a locale that the fixture resets.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GPageRangeList.h"
#include "base/core/GStringUtils.h"
#include "base/io/GEncoding.h"
#include "base/io/GMacRomanEncoding.h"
#include "base/io/GWinAnsiEncoding.h"
#include "base/platform/PUnicodeCollator.h"
#include "support/ToolTestSupport.h"

namespace {

// Gives a UTF-16 string without composing it, so a combining mark in a literal remains a unit of
// its own. The escape tests below depend on that.
GString U(const char* utf8) { return GString::FromUTF8(utf8); }

// The local buffer keeps the converted bytes alive while they are copied, and pointer and length
// come from the same conversion.
std::string UTF8(const GString& s) {
    GBuffer b = s.ToBuffer(GEncoding::GetUTF8());
    return std::string(b.GetData(), b.GetLength());
}

std::string Bytes(const GBuffer& b) { return std::string(b.GetData(), b.GetLength()); }

// Passes the length explicitly because many inputs contain zero bytes: 41 00 42 00 has to arrive
// as four bytes and not end after the first.
GBuffer Raw(const std::string& bytes) { return GBuffer(bytes.data(), static_cast<int>(bytes.size())); }

// Keeps the order and the empty pieces, so one comparison checks the count, the order and the
// texts.
std::vector<std::string> Pieces(const GArray<GString>& parts) {
    std::vector<std::string> out;
    for (int i = 0; i < parts.GetCount(); ++i) out.push_back(UTF8(parts[i]));
    return out;
}

// Compares the encoding object itself. An ASCII string with the same text gives false.
bool IsUnicode(const GString& s) { return s.GetEncodingRef() == GEncoding::GetUnicode(); }

using tooltest::RunTool;

// The loop variable is unsigned on purpose of the format: a signed char E9 would be widened to
// ffffffe9 and cut to "ff" by the buffer, which has room for two digits and the final zero.
std::string Hex(const std::string& bytes) {
    std::string out;
    char two[3];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        out += two;
    }
    return out;
}

TEST(GStringUtils, WhiteSpaceIsTheSixControlValues) {
    for (int v = 0; v < 0x10000; ++v) {
        // Backspace (8) and vertical tab (11) belong to the set, form feed (12) does not. Going
        // through all 16-bit values also shows that no wider space, such as 00A0, counts.
        bool expected = v == 8 || v == 9 || v == 10 || v == 11 || v == 13 || v == 32;
        EXPECT_EQ(GIsWhiteSpace(static_cast<unsigned short>(v)), expected) << v;
        if (v < 256) {
            // From 128 on the cast gives a negative value where char is signed, and none of those
            // may be taken for white space.
            EXPECT_EQ(GIsWhiteSpace(static_cast<char>(v)), expected) << v;
        }
    }
}

// With keepEmpty, n separators give n + 1 pieces: ",," gives three empty ones and an empty text
// gives one. Without it an empty text gives none at all. An empty separator never matches, so the
// text stays in one piece.
TEST(GStringUtils, SplitsAtTheWholeSeparator) {
    struct Case {
        const char* text;
        const char* separator;
        bool keepEmpty;
        std::vector<std::string> pieces;
    };
    const std::vector<Case> cases = {
        {"a,,b", ",", true, {"a", "", "b"}},
        {"a,,b", ",", false, {"a", "b"}},
        {"a--b", "--", true, {"a", "b"}},
        {"a-b", "--", true, {"a-b"}},
        {",,", ",", true, {"", "", ""}},
        {",,", ",", false, {}},
        {"", ",", true, {""}},
        {"", ",", false, {}},
        {"a,b,", ",", true, {"a", "b", ""}},
        {"abc", "", true, {"abc"}},
        {"", "", false, {}},
        {"\xC3\xA9\xE2\x82\xAC\xC3\xBC\xE2\x82\xAC", "\xE2\x82\xAC", false, {"\xC3\xA9", "\xC3\xBC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " | " + c.separator);
        GArray<GString> out;
        // Split has to empty the array first, or this element would appear before the pieces.
        out.Append(U("stale"));
        GString::Split(U(c.text), U(c.separator), out, c.keepEmpty);
        EXPECT_EQ(Pieces(out), c.pieces);
        for (int i = 0; i < out.GetCount(); ++i) EXPECT_TRUE(IsUnicode(out[i]));
    }
    // Texts in other encodings are split in their UTF-16 form.
    GArray<GString> out;
    // The text is kept as WinAnsi and the separator is ASCII, so their bytes cannot be assumed to
    // be comparable directly.
    GString::Split(GString("caf\xE9;th\xE9", GWinAnsiEncoding::Get(), true), GString(";"), out, true);
    EXPECT_EQ(Pieces(out), (std::vector<std::string>{"caf\xC3\xA9", "th\xC3\xA9"}));
}

// The result is built up as if by appending, so its encoding follows from the parts: ASCII as long
// as all of them are, UTF-16 as soon as one differs.
TEST(GStringUtils, JoinsWithTheAppendingRules) {
    GArray<GString> parts;
    GString out("stale");
    GString::Join(parts, GString(","), out);
    EXPECT_TRUE(out.IsEmpty());
    // Without parts the output is reset completely, down to the null encoding, and the separator
    // is not used.
    EXPECT_EQ(out.GetEncodingRef(), nullptr);

    parts.Append(GString("a"));
    parts.Append(GString(""));
    parts.Append(GString("b"));
    GString::Join(parts, GString(","), out);
    // The empty part in the middle still gets its separators, which is why two commas follow each
    // other.
    EXPECT_EQ(UTF8(out), "a,,b");
    EXPECT_EQ(out.GetEncodingRef(), GEncoding::GetASCII());

    parts.Append(U("\xC3\xA9"));
    GString::Join(parts, GString("+"), out);
    EXPECT_EQ(UTF8(out), "a++b+\xC3\xA9");
    EXPECT_TRUE(IsUnicode(out));
}

// Both trims change the string in place and also return it. The text becomes UTF-16 on the way.
TEST(GStringUtils, TrimsTheBaseLibraryWhiteSpace) {
    GString spaces("   ");
    GString::TrimLeft(spaces);
    EXPECT_TRUE(spaces.IsEmpty());
    // A text of nothing but white space ends with the null encoding, not as an empty UTF-16
    // string.
    EXPECT_EQ(spaces.GetEncodingRef(), nullptr);

    // Form feed is not white space: only the conversion to UTF-16 happens.
    GString ff("x\t\f");
    GString::TrimRight(ff);
    EXPECT_EQ(UTF8(ff), "x\t\f");
    EXPECT_TRUE(IsUnicode(ff));

    GString both(" \b\v\r\n\tx y \r\n");
    // Removes the leading run, with backspace and vertical tab in it, and leaves the line end
    // behind "y" for TrimRight. The space between x and y is not at an edge and stays.
    EXPECT_EQ(UTF8(GString::TrimLeft(both)), "x y \r\n");
    EXPECT_EQ(UTF8(GString::TrimRight(both)), "x y");

    GString nbsp = U("\xC2\xA0z\xC2\xA0");
    GString::TrimLeft(nbsp);
    GString::TrimRight(nbsp);
    // The no-break space 00A0 is not in the set, so neither end changes.
    EXPECT_EQ(UTF8(nbsp), "\xC2\xA0z\xC2\xA0");

    GString empty;
    GString::TrimRight(empty);
    EXPECT_TRUE(empty.IsEmpty());
}

// Each pair is applied to the whole text before the next one starts, so a later pair also sees
// what earlier ones inserted. Changing the order of the pairs can change the result.
TEST(GStringUtils, ReplacesPairsInOrder) {
    GStringPairArray pairs;
    pairs.Append(GStringPair{GString("a"), GString("aa")});
    GString text("aXa");
    GString::ReplacePairs(text, pairs);
    // The search goes on behind what was inserted.
    EXPECT_EQ(UTF8(text), "aaXaa");

    pairs.SetSize(0);
    pairs.Append(GStringPair{GString(""), GString("never")});
    pairs.Append(GStringPair{GString("ab"), GString("b")});
    pairs.Append(GStringPair{GString("b"), U("\xC3\xA9")});
    GString chain("aabab");
    // The empty search text is passed over. Then "ab" to "b" turns "aabab" into "abb", and "b" to
    // e-acute changes both remaining letters.
    GString::ReplacePairs(chain, pairs);
    EXPECT_EQ(UTF8(chain), "a\xC3\xA9\xC3\xA9");
    EXPECT_TRUE(IsUnicode(chain));
}

// One row of input and expectation: kind selects the encoding object that the decoded string has
// to carry, and text is compared after conversion to UTF-8.
struct BytesCase {
    std::string bytes;
    bool ok;
    std::string text;  // UTF-8
    const char* kind;  // "utf16", "utf8", "ascii", "winansi"
};

// An unknown name gives a null pointer, which would match only a string without encoding, so a new
// kind used in the table has to be added here.
GEncoding* KindEncoding(const std::string& kind) {
    if (kind == "utf16") return GEncoding::GetUnicode();
    if (kind == "utf8") return GEncoding::GetUTF8();
    if (kind == "ascii") return GEncoding::GetASCII();
    if (kind == "winansi") return GWinAnsiEncoding::Get();
    return nullptr;
}

TEST(GStringUtils, DecodesTextBytesOfUnknownEncoding) {
    // A byte order mark decides first. Without one, the position of the zero bytes points to
    // UTF-16 and its byte order: 41 00 42 00 and 00 41 00 42 both give "AB". Zeros at the end are
    // dropped, and a mark with nothing behind it is a valid empty text. The lengths are written
    // out because the literals contain zeros.
    const std::vector<BytesCase> cases = {
        {std::string("\xFE\xFF\x00\x41", 4), true, "A", "utf16"},
        {std::string("\xFF\xFE\x41\x00\x00\x00", 6), true, "A", "utf16"},
        {std::string("\xFF\xFE", 2), true, "", "utf16"},
        {std::string("\xEF\xBB\xBF\x41", 4), true, "A", "utf8"},
        {std::string("\xEF\xBB\xBF\xC3\xA9\x00", 6), true, "\xC3\xA9", "utf8"},
        {std::string("\x41\x00\x42\x00", 4), true, "AB", "utf16"},
        {std::string("\x00\x41\x00\x42", 4), true, "AB", "utf16"},
        {std::string("\x41\x42\x00", 3), true, "AB", "ascii"},
        {std::string("caf\xE9", 4), true, "caf\xC3\xA9", "winansi"},
        // A broken UTF-8 text after the mark is read again, mark included.
        {std::string("\xEF\xBB\xBF\xC3", 4), true, "\xC3\xAF\xC2\xBB\xC2\xBF\xC3\x83", "winansi"},
        // The language escape of PDF text strings is removed.
        {std::string("\xFE\xFF\x00\x1B\x00\x65\x00\x6E\x00\x1B\x00\x48\x00\x69", 14), true, "Hi", "utf16"},
    };
    for (const BytesCase& c : cases) {
        SCOPED_TRACE(Hex(c.bytes));
        GString out("stale");
        EXPECT_EQ(GString::FromTextBytes(Raw(c.bytes), out), c.ok);
        EXPECT_EQ(UTF8(out), c.text);
        EXPECT_EQ(out.GetEncodingRef(), KindEncoding(c.kind));
    }

    // Zero bytes inside and no UTF-16 among the candidates: nothing fits.
    GArray<GEncoding*> singleByte;
    singleByte.Append(GEncoding::GetASCII());
    singleByte.Append(GWinAnsiEncoding::Get());
    GString out("stale");
    EXPECT_FALSE(GString::FromTextBytes(Raw(std::string("\x41\x00\x42\x00", 4)), out, singleByte));
    // Failure resets the output to an empty string without encoding, so the stale text cannot be
    // mistaken for a result.
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(out.GetEncodingRef(), nullptr);

    // The caller's order decides.
    GArray<GEncoding*> macFirst;
    macFirst.Append(GMacRomanEncoding::Get());
    macFirst.Append(GWinAnsiEncoding::Get());
    // The byte 8E is also a character in WinAnsi, Z with caron, so this becomes e-acute only
    // because Mac OS Roman comes first in the list.
    EXPECT_TRUE(GString::FromTextBytes(Raw("caf\x8E"), out, macFirst));
    EXPECT_EQ(UTF8(out), "caf\xC3\xA9");
    EXPECT_EQ(out.GetEncodingRef(), GMacRomanEncoding::Get());
    GArray<GEncoding*> withUnicode(macFirst);
    withUnicode.Append(GEncoding::GetUnicode());
    // The single-byte encodings come earlier in the list, but the zero bytes rule them out and the
    // search goes on to UTF-16.
    EXPECT_TRUE(GString::FromTextBytes(Raw(std::string("h\x00i\x00", 4)), out, withUnicode));
    EXPECT_EQ(UTF8(out), "hi");
}

// Marked and unmarked texts against python's codecs.
TEST(GStringUtils, DecodedTextMatchesPython) {
    // The first three rows carry a mark, the others do not. U+1D11E covers characters beyond 16
    // bits: the pair D834 DD1E is stored as 34 D8 1E DD with the low byte first and is F0 9D 84 9E
    // in UTF-8.
    const std::vector<std::pair<std::string, const char*>> cases = {
        {std::string("\xFF\xFE\xE9\x00\xAC\x20\x34\xD8\x1E\xDD", 10), "utf-16"},
        {std::string("\xFE\xFF\x00\xE9\x20\xAC\xD8\x34\xDD\x1E", 10), "utf-16"},
        {std::string("\xEF\xBB\xBF\xE2\x82\xAC\xF0\x9D\x84\x9E", 10), "utf-8-sig"},
        {std::string("\x80\x93\x99\xE4\xF6\xFC", 6), "cp1252"},
        {std::string("H\x00\xE9\x00l\x00l\x00o\x00", 10), "utf-16-le"},
        {std::string("\x00H\x00\xE9\x00l\x00l\x00o", 10), "utf-16-be"},
    };
    // Takes arguments of the form hex:codec and prints the decoded text as the hex of its UTF-8,
    // one line for each. It uses single quotes only, because the shell command wraps it in double
    // quotes.
    std::string script =
        "import sys\nfor a in sys.argv[1:]:\n    h,c=a.split(':')\n"
        "    print(bytes.fromhex(h).decode(c).encode('utf-8').hex())\n";
    std::string command = "python3 -c \"" + script + "\"";
    // Passing the bytes as hex keeps zeros and special characters away from the shell.
    for (const auto& c : cases) command += " " + Hex(c.first) + ":" + c.second;
    std::string output;
    if (!RunTool(command + " 2>/dev/null", output)) TOOLTEST_ORACLE_UNAVAILABLE("python3 not available");
    std::istringstream lines(output);
    // The output lines come in the order of the arguments, so the same loop order pairs each line
    // with its case. A missing line leaves expected empty and the comparison fails.
    for (const auto& c : cases) {
        std::string expected;
        std::getline(lines, expected);
        GString out;
        ASSERT_TRUE(GString::FromTextBytes(Raw(c.first), out)) << Hex(c.first);
        EXPECT_EQ(Hex(UTF8(out)), expected) << Hex(c.first);
    }
}

// Tries the candidate encodings in order and writes the text in the first one that can hold all of
// it. The function returns only success, so the bytes in the output are what shows which encoding
// was taken.
TEST(GStringUtils, FindsTheFirstEncodingThatHoldsTheText) {
    GBuffer out;
    EXPECT_TRUE(GString::FindEncoding(U("AB"), out));
    EXPECT_EQ(Bytes(out), "AB");
    EXPECT_TRUE(GString::FindEncoding(U("caf\xC3\xA9 \xE2\x82\xAC"), out));
    EXPECT_EQ(Bytes(out), "caf\xE9 \x80");  // WinAnsi comes before Mac OS Roman
    EXPECT_TRUE(GString::FindEncoding(U("\xCE\xA9"), out));
    EXPECT_EQ(Bytes(out), "\xBD");  // Omega: not in WinAnsi, in Mac OS Roman
    // Nothing single-byte holds a Han character: UTF-16 comes last.
    EXPECT_TRUE(GString::FindEncoding(U("\xE6\xBC\xA2"), out));
    // U+6F22 is written with the low byte first and without a byte order mark.
    EXPECT_EQ(Bytes(out), std::string("\x22\x6F", 2));

    GArray<GEncoding*> asciiOnly;
    asciiOnly.Append(GEncoding::GetASCII());
    out = GBuffer("stale");
    EXPECT_FALSE(GString::FindEncoding(U("\xC3\xA9"), out, asciiOnly));
    // If no candidate fits, the output is emptied and does not keep a partly converted text.
    EXPECT_EQ(out.GetLength(), 0);
}

TEST(GStringUtils, EscapesQuotedValues) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    // CR LF counts as one line end, and a lone CR or LF as one each: "a\n\r\n" therefore gives two
    // escapes, not three. Escaping does not preserve which kind of line end it was.
    const std::vector<Case> cases = {
        {"a\r\nb", "a\\nb"},      {"a\n\r\n", "a\\n\\n"},
        {"a\rb\nc", "a\\nb\\nc"}, {"t\tq\"b\\", "t\\tq\\\"b\\\\"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        GString s(c.text.c_str());
        GString::Escape(s);
        EXPECT_EQ(UTF8(s), c.escaped) << c.text;
        EXPECT_TRUE(IsUnicode(s));
    }
    GString q("say \"hi\"");
    GString::Quote(q);
    // Quote escapes the content first and then puts the outer quotes around it. The other way
    // round the outer quotes would be escaped too.
    EXPECT_EQ(UTF8(q), "\"say \\\"hi\\\"\"");

    // The letter of an escape does not take a combining mark behind it: the
    // escaped text is not composed, so it reads back as the text.
    const std::vector<Case> marks = {
        {"\r\xCC\x81", "\\n\xCC\x81"},  // CR and an acute: no "\\" and n-acute
        {"\t\xCC\x8C", "\\t\xCC\x8C"},  // TAB and a caron: no t-caron
        {"\\\xCC\xA3x", "\\\\\xCC\xA3x"},
    };
    for (const Case& c : marks) {
        GString s = U(c.text.c_str());
        GString::Escape(s);
        EXPECT_EQ(UTF8(s), c.escaped) << c.text;
        GString quoted = U(c.text.c_str());
        GString::Quote(quoted);
        EXPECT_EQ(UTF8(quoted), "\"" + c.escaped + "\"") << c.text;
        // Unescape turns \n into CR. The first row gets its text back because it holds a CR; an LF
        // would come back changed.
        GString::Unescape(s);
        EXPECT_EQ(UTF8(s), c.text) << c.text;
        EXPECT_TRUE(s == U(c.text.c_str()));
    }

    // An unknown escape such as \x and a single backslash at the end are left as they are.
    const std::vector<Case> unescapes = {
        {"a\\nb", "a\rb"},
        {"\\t\\\"\\'\\\\", "\t\"'\\"},
        {"\\x\\", "\\x\\"},
        {"\xC2\x80n\xC2\xA5t", "\r\t"},  // U+0080 and U+00A5 introduce escapes too
    };
    // The table type is used in the other direction here: text is the escaped input and escaped is
    // the plain text expected from it.
    for (const Case& c : unescapes) {
        GString s = U(c.text.c_str());
        GString::Unescape(s);
        EXPECT_EQ(UTF8(s), c.escaped) << c.text;
    }

    GString lines("a\r\nb\n\rc\rd\ne\n");
    // CR LF and LF CR both count as one line end, so "b\n\rc" gives one '@' between the letters
    // and not two.
    GString::ReplaceLineEnds(lines);
    EXPECT_EQ(UTF8(lines), "a@b@c@d@e@");
}

// The sum keeps only its low byte. For 'a', 0x61 ^ 0xA7 = 0xC6 and 0xC6 + 0x3D = 0x103, which is
// written as 03. The sign '>' ends the text, so an empty string is the sign alone.
TEST(GStringUtils, EnciphersToHex) {
    GString empty = GString::EncipherToHex(GString());
    EXPECT_EQ(UTF8(empty), ">");
    EXPECT_EQ(empty.GetEncodingRef(), GEncoding::GetASCII());
    EXPECT_TRUE(GString::DecipherFromHex(empty).IsEmpty());

    // Each UTF-8 byte b is stored as (b ^ 0xA7) + 0x3D.
    EXPECT_EQ(UTF8(GString::EncipherToHex(GString("abc"))), "030201>");

    GString secret = U("Pa\xC3\x9F w\xC3\xB6rt \xE2\x82\xAC");
    GString hex = GString::EncipherToHex(secret);
    GString back = GString::DecipherFromHex(hex);
    EXPECT_EQ(UTF8(back), UTF8(secret));
    // The deciphered string stays in UTF-8, whatever encoding the original had.
    EXPECT_EQ(back.GetEncodingRef(), GEncoding::GetUTF8());

    GString bad = GString::DecipherFromHex(GString("03zz"));
    // The first pair of digits is valid, but one wrong digit later discards the whole result.
    EXPECT_TRUE(bad.IsEmpty());
    EXPECT_EQ(bad.GetEncodingRef(), nullptr);
}

// Letters beyond ASCII are folded as well, A with diaeresis here, and the two sides may be in
// different encodings.
TEST(GStringUtils, ComparesWithoutCase) {
    EXPECT_TRUE(GString::EqualsNoCase(GString("ABC"), U("abc")));
    EXPECT_TRUE(GString::EqualsNoCase(U("\xC3\x84rger"), U("\xC3\xA4RGER")));
    EXPECT_FALSE(GString::EqualsNoCase(GString("abc"), GString("abd")));
    GString a("MiXeD");
    GString::EqualsNoCase(a, GString("mixed"));
    // The comparison must not leave its folded form behind in the caller's string.
    EXPECT_EQ(UTF8(a), "MiXeD");
}

// The platform collation with the locale fixed for the test.
class LocalizedCompare : public testing::Test {
protected:
    // The locale is a static setting that outlives the test, so it is reset here, which also
    // happens after a failed expectation.
    void TearDown() override { PUnicodeCollator::SetLocale(nullptr); }
};

TEST_F(LocalizedCompare, FollowsTheLocale) {
    PUnicodeCollator::SetLocale("en_US");
    // By stored bytes 'B' (42) would come before 'a' (61). The collation goes by the letter first,
    // so the answer is the other way round.
    EXPECT_EQ(GString::CompareLocalized(GString("a"), GString("B"), true), -1);
    EXPECT_EQ(GString::CompareLocalized(GString("B"), GString("a"), true), 1);
    EXPECT_EQ(GString::CompareLocalized(GString("apple"), GString("Apple"), true), -1);
    // The last argument decides whether case counts. Switched off, it makes these two equal, but
    // the accents in the next check still make a difference.
    EXPECT_EQ(GString::CompareLocalized(GString("apple"), GString("Apple"), false), 0);
    EXPECT_EQ(GString::CompareLocalized(U("r\xC3\xA9sum\xC3\xA9"), GString("resume"), false), 1);
    // Digits are compared one by one, so '2' against '1' puts "file2" after "file10". NaturalLess
    // below is the function that reads them as numbers.
    EXPECT_EQ(GString::CompareLocalized(U("file2"), U("file10"), true), 1);
    // Canonically equivalent texts are equal (strings are composed already;
    // the platform comparison sees to it for any units).
    const uint16_t composed[] = {0xE9};
    const uint16_t decomposed[] = {'e', 0x301};
    // The buffer lengths are in bytes, so 2 and 4 stand for one and two units.
    EXPECT_EQ(PUnicodeCollator::Compare(GBuffer(composed, 2), GBuffer(decomposed, 4), true), 0);
    const uint16_t plain[] = {'e'};
    EXPECT_EQ(PUnicodeCollator::Compare(GBuffer(composed, 2), GBuffer(plain, 2), false), 1);
    EXPECT_EQ(GString::CompareLocalized(GString(), GString(), true), 0);
    EXPECT_EQ(GString::CompareLocalized(GString(), GString("a"), true), -1);

    PUnicodeCollator::SetLocale("de_DE");
    // The same pair gives opposite answers: German sorts a with diaeresis beside a, and Swedish
    // places it after z. A changed locale has to take effect on the next call.
    EXPECT_EQ(GString::CompareLocalized(U("\xC3\xA4"), GString("z"), true), -1);
    PUnicodeCollator::SetLocale("sv_SE");
    EXPECT_EQ(GString::CompareLocalized(U("\xC3\xA4"), GString("z"), true), 1);
}

// Here the pattern is the first argument and the text the second, while Matches is called on the
// text. Without contains an expression also has to cover the whole text: "b." fails on "abc" and
// succeeds with contains.
TEST(GStringUtils, MatchesPatterns) {
    struct Case {
        const char* pattern;
        const char* text;
        bool ignoreCase, contains, negate, regex;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"b", "abc", false, true, true, false, false},
        {"b", "abc", false, true, false, false, true},
        {"B", "abc", false, true, false, false, false},
        {"B", "abc", true, true, false, false, true},
        {"abc", "abc", false, false, false, false, true},
        {"ab", "abc", false, false, false, false, false},
        {"ab", "abc", false, false, true, false, true},
        {"a.c", "abc", false, false, false, true, true},
        {"b.", "abc", false, false, false, true, false},
        {"b.", "abc", false, true, false, true, true},
        {"A.C", "abc", true, false, false, true, true},
        // The matcher sees UTF-8 bytes: a repeat binds to the last byte.
        {"\xC3\xA9+", "\xC3\xA9\xC3\xA9", false, false, false, true, false},
        {"(\xC3\xA9)+", "\xC3\xA9\xC3\xA9", false, false, false, true, true},
        // A pattern that does not compile is no match, then negated.
        {"(", "abc", false, true, false, true, false},
        {"(", "abc", false, true, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GString::Match(U(c.pattern), U(c.text), c.ignoreCase, c.contains, c.negate, c.regex),
                  c.expected)
            << c.pattern << " ~ " << c.text << " " << c.ignoreCase << c.contains << c.negate << c.regex;
    }
}

// Runs of digits are compared by value and everything else by character. "x01" and "x1" have the
// same value, so neither is less than the other. The rows with eleven and twelve digits exceed 32
// bits, so clamping both to one limit would make them equal.
TEST(GStringUtils, NaturalOrderReadsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    const std::vector<Case> cases = {
        {"file 9", "file 10", true},
        {"file 10", "file 9", false},
        {"a2b3", "a2b10", true},
        {"a2b10", "a2b3", false},
        {"file10a", "file10b", true},
        {"x01", "x1", false},
        {"x1", "x01", false},
        {"abc", "abd", true},
        {"9", "10", true},
        {"n99999999999", "n100000000000", true},
        {"n100000000000", "n99999999999", false},
        {"a1", "b0", true},
        {"", "a", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GString::NaturalLess(U(c.a), U(c.b)), c.less) << c.a << " < " << c.b;

    // Many numbers in a row are read one after the other, not by nesting.
    std::string a, b;
    for (int i = 0; i < 20000; ++i) {
        a += "7x";
        b += "7x";
    }
    // The two texts differ only in this last number, 2 against 10, so all the equal numbers before
    // it have to be read first.
    a += "2";
    b += "10";
    EXPECT_TRUE(GString::NaturalLess(U(a.c_str()), U(b.c_str())));
    EXPECT_FALSE(GString::NaturalLess(U(b.c_str()), U(a.c_str())));
}

TEST(GStringUtils, CopySuffixes) {
    struct Case {
        const char* name;
        unsigned maxLength;
        const char* result;
    };
    // A number in brackets at the end is raised by one, otherwise " (2)" is added. Signs, leading
    // zeros, empty brackets or no name in front do not count as a suffix. A limit of 0 means none;
    // otherwise the name is cut to make room: with 8, the suffix takes 4 units and "Long" remains.
    // The emoji is two units, so a limit of 7 leaves 3 and the cut moves back to "ab".
    const std::vector<Case> cases = {
        {"Report", 0, "Report (2)"},
        {"Report (2)", 0, "Report (3)"},
        {"Report(9)", 0, "Report(10)"},
        {"Report (x)", 0, "Report (x) (2)"},
        {"Report (02)", 0, "Report (02) (2)"},
        {"Report (+3)", 0, "Report (+3) (2)"},
        {"Report ()", 0, "Report () (2)"},
        {"(2)", 0, "(2) (2)"},
        {"", 0, " (2)"},
        {"LongName", 8, "Long (2)"},
        {"LongName", 12, "LongName (2)"},
        {"Report (9)", 10, "Report(10)"},
        {"Report (2147483647)", 0, "Report (2147483648)"},
        {"ab\xF0\x9F\x98\x80xy", 8, "ab\xF0\x9F\x98\x80 (2)"},
        {"ab\xF0\x9F\x98\x80xy", 7, "ab (2)"},  // the pair is not split
    };
    for (const Case& c : cases) {
        GString name = U(c.name);
        GString::IncrementCopySuffix(name, c.maxLength);
        EXPECT_EQ(UTF8(name), c.result) << c.name << " / " << c.maxLength;
    }
    GString tooShort("Report");
    try {
        // The suffix alone needs 4 units, so a limit of 3 cannot be met and the call throws
        // instead of cutting the suffix.
        GString::IncrementCopySuffix(tooShort, 3);
        ADD_FAILURE() << "no exception";
    } catch (const GException& e) {
        EXPECT_EQ(e.GetCode(), 40290);
    }
}

// The test is only a rough shape: an '@' with something on both sides and no space. "a@@b" passes,
// so a true result does not mean a valid address.
TEST(GStringUtils, EmailShape) {
    struct Case {
        const char* text;
        bool email;
    };
    for (const Case& c : std::vector<Case>{{"a@b", true},
                                           {"@ab", false},
                                           {"ab@", false},
                                           {"a b@c", false},
                                           {"a@@b", true},
                                           {"ab", false},
                                           {"", false}}) {
        GString s(c.text);
        EXPECT_EQ(GString::LooksLikeEmail(s), c.email) << c.text;
        // The check converts its argument in place, the empty text included.
        EXPECT_TRUE(IsUnicode(s));
    }
}

}  // namespace
