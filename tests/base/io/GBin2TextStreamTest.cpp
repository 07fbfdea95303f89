#include <gtest/gtest.h>

#include <memory>

#include "StreamTestSupport.h"
#include "base/core/GBuffer.h"
#include "base/core/GNumberConversions.h"
#include "base/core/GString.h"
#include "base/io/GBin2TextStream.h"
#include "base/io/GBufferedInStreamDecorator.h"
#include "base/io/GEncoding.h"
#include "base/io/GMemoryInStream.h"
#include "support/EncodingTestSupport.h"

using streamtest::Bytes;
using streamtest::Drain;
using streamtest::Str;

namespace {

std::string UTF8(const GString& s) {
    GBuffer out;
    s.ConvertTo(out, GEncoding::GetUTF8());
    return Str(out);
}

// A text reader over bytes, through the decorator the file readers use.
struct Reader {
    explicit Reader(const std::string& bytes, GEncoding* encoding = nullptr, int32_t chunk = 1024)
        : data(Bytes(bytes)), memory(data), buffered(memory, chunk), text(buffered, encoding) {}
    std::string Rest() { return Drain(text); }
    GBuffer data;
    GMemoryInStream memory;
    GBufferedInStreamDecorator buffered;
    GBin2TextStream text;
};

// UTF-16 units of an ASCII text in the given byte order.
std::string U16(const std::string& ascii, bool bigEndian) {
    std::string s;
    for (char c : ascii) {
        s += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return s;
}

}  // namespace

class GBin2TextStreamTest : public enctest::EncodingTest {};

TEST_F(GBin2TextStreamTest, DetectsTheEncodingFromTheByteOrderMark) {
    struct Case {
        std::string bytes;
        GEncoding* expected;
        std::string rest;
        bool wide;
    } const cases[] = {
        {std::string("\xFF\xFE\x41\x00", 4), GEncoding::GetUnicode(), std::string("\x41\x00", 2), true},
        {"\xEF\xBB\xBF\x41", GEncoding::GetUTF8(), "\x41", false},
        {"\x41\x42", GPlatformEncoding::GetDefault(), "\x41\x42", false},
        {"\xEF\xBB", GPlatformEncoding::GetDefault(), "\xEF\xBB", false},
        {"\xFF", GPlatformEncoding::GetDefault(), "\xFF", false},
        {"", GPlatformEncoding::GetDefault(), "", false},
    };
    for (const auto& c : cases) {
        Reader r(c.bytes);
        EXPECT_EQ(r.text.GetEncoding(), c.expected) << c.rest;
        EXPECT_EQ(r.text.IsWide(), c.wide);
        EXPECT_EQ(r.text.GetUnitSize(), c.wide ? 2 : 1);
        EXPECT_EQ(r.Rest(), c.rest);
    }
}

TEST_F(GBin2TextStreamTest, AGivenEncodingOnlyConsumesItsOwnMark) {
    {
        Reader r("\x41\x42\x43", GEncoding::GetUTF8());
        EXPECT_EQ(r.Rest(), "ABC");
    }
    {
        Reader r(
            "\xEF\xBB\xBF"
            "ABC",
            GEncoding::GetUTF8());
        EXPECT_EQ(r.Rest(), "ABC");
    }
    {
        Reader r("\xFE\xFF" + U16("A", true), GEncoding::GetUnicode());
        EXPECT_TRUE(r.text.IsWide());
        EXPECT_TRUE(r.text.SwapsUnits());  // this host is little-endian
        GString word;
        EXPECT_TRUE(r.text.ReadWord(word));
        EXPECT_EQ(UTF8(word), "A");
    }
    {
        Reader r(U16("AB", false), GEncoding::GetUnicode());
        EXPECT_FALSE(r.text.SwapsUnits());
        EXPECT_EQ(r.Rest(), U16("AB", false));
    }
}

TEST_F(GBin2TextStreamTest, CannotBeClonedAndResetKeepsThePosition) {
    Reader r("abcdef");
    GBuffer out;
    r.text.Read(out, 2);
    EXPECT_EQ(r.text.Clone(), nullptr);
    r.text.Reset();
    EXPECT_EQ(r.Rest(), "cdef");
}

TEST_F(GBin2TextStreamTest, WordsAndWhiteSpace) {
    Reader r("  \t alpha\r\n\tbeta gamma");
    GString word;
    EXPECT_TRUE(r.text.ReadWord(word));
    EXPECT_EQ(UTF8(word), "alpha");
    EXPECT_EQ(r.text.SkipWhiteSpace(false), 0) << "a line end is not a blank";
    EXPECT_EQ(r.text.SkipWhiteSpace(true), 3);
    EXPECT_TRUE(r.text.ReadWord(word));
    EXPECT_EQ(UTF8(word), "beta");
    EXPECT_TRUE(r.text.ReadWord(word));
    EXPECT_EQ(UTF8(word), "gamma");
    EXPECT_FALSE(r.text.ReadWord(word));

    Reader blanks(" \t\r\n \n");
    EXPECT_FALSE(blanks.text.ReadWord(word));
}

TEST_F(GBin2TextStreamTest, LineEnds) {
    struct Case {
        std::string text;
        std::string line;
        std::string rest;
    } const cases[] = {
        {"ab\rXc", "ab", "Xc"}, {"ab\r\ncd", "ab", "cd"},
        {"ab\ncd", "ab", "cd"}, {"ab\n\rcd", "ab", "\rcd"},  // LF then CR: two line ends
        {"ab", "ab", ""},       {"\r\r", "", "\r"},
    };
    for (const auto& c : cases) {
        for (bool wide : {false, true}) {
            for (bool big : {false, true}) {
                if (!wide && big) {
                    continue;
                }
                std::string bytes = wide ? (big ? "\xFE\xFF" : "\xFF\xFE") + U16(c.text, big) : c.text;
                Reader r(bytes);
                GString line;
                EXPECT_TRUE(r.text.ReadToLineEnd(line));
                EXPECT_EQ(UTF8(line), c.line) << c.text << " wide " << wide << " big " << big;
                EXPECT_EQ(r.Rest(), wide ? U16(c.rest, big) : c.rest) << c.text;
            }
        }
    }
    Reader empty("");
    GString line;
    EXPECT_FALSE(empty.text.ReadToLineEnd(line));
}

TEST_F(GBin2TextStreamTest, QuotedStrings) {
    struct Case {
        std::string input;
        bool ok;
        std::string text;
        std::string rest;
    } const cases[] = {
        {"\"a\\nb\" x", true, "a\rb", " x"},
        {"\"\\q\\t\\\"\\'\\\\\"", true, "\\q\t\"'\\", ""},
        {"\"cut off", false, "cut off", ""},
        {"\"cut\\", false, "cut\\", ""},
        {"x\"y\"", false, "", "x\"y\""},
        {"", false, "", ""},
        {"\"\"", true, "", ""},
    };
    for (const auto& c : cases) {
        for (bool wide : {false, true}) {
            std::string bytes = wide ? "\xFF\xFE" + U16(c.input, false) : c.input;
            Reader r(bytes);
            GString out;
            EXPECT_EQ(r.text.ReadQuoted(out), c.ok) << c.input << " wide " << wide;
            EXPECT_EQ(UTF8(out), c.text) << c.input << " wide " << wide;
            EXPECT_EQ(r.Rest(), wide ? U16(c.rest, false) : c.rest) << c.input;
        }
    }
}

// Backslash-n follows the process's line-end flags at the time the reader is made.
TEST_F(GBin2TextStreamTest, QuotedNewlineFollowsTheLineEndFlags) {
    const bool cr = GLineEndHasCR();
    const bool lf = GLineEndHasLF();
    struct Case {
        bool cr;
        bool lf;
        std::string text;
    } const cases[] = {
        {false, true, "a\nb"}, {true, true, "a\r\nb"}, {false, false, "ab"}, {true, false, "a\rb"}};
    for (const auto& c : cases) {
        GSetLineEndFlags(c.cr, c.lf);
        for (bool wide : {false, true}) {
            const std::string input = "\"a\\nb\"";
            Reader r(wide ? "\xFF\xFE" + U16(input, false) : input);
            GString out;
            EXPECT_TRUE(r.text.ReadQuoted(out));
            EXPECT_EQ(UTF8(out), c.text) << c.cr << c.lf << " wide " << wide;
        }
    }
    GSetLineEndFlags(cr, lf);
}

TEST_F(GBin2TextStreamTest, LongTextAcrossChunksAndEscapesAtTheBorder) {
    // 255 characters put the escape's backslash last in the first chunk.
    std::string body(254, 'q');
    std::string input = "\"" + body + "\\n" + std::string(600, 'z') + "\" tail";
    Reader r(input, nullptr, 1024);
    GString out;
    EXPECT_TRUE(r.text.ReadQuoted(out));
    EXPECT_EQ(UTF8(out), body + "\r" + std::string(600, 'z'));
    EXPECT_EQ(r.Rest(), " tail");

    std::string line(3000, 'L');
    Reader lines(line + "\r\n" + "next", nullptr, 1024);
    GString text;
    EXPECT_TRUE(lines.text.ReadToLineEnd(text));
    EXPECT_EQ(UTF8(text), line);
    EXPECT_TRUE(lines.text.ReadToLineEnd(text));
    EXPECT_EQ(UTF8(text), "next");
}

TEST_F(GBin2TextStreamTest, UntilDelimitersAndChars) {
    Reader r("key=value;rest");
    GString out;
    EXPECT_TRUE(r.text.ReadUntil(GString("=;"), out));
    EXPECT_EQ(UTF8(out), "key");
    EXPECT_EQ(r.text.SkipChars(GString("=")), 1);
    EXPECT_TRUE(r.text.ReadUntil(GString(";"), out));
    EXPECT_EQ(UTF8(out), "value");
    EXPECT_TRUE(r.text.ReadUntil(GString(";"), out)) << "a delimiter at the start gives empty text";
    EXPECT_EQ(UTF8(out), "");
    EXPECT_EQ(r.text.ReadChars(3, out), 3);
    EXPECT_EQ(UTF8(out), ";re");
    EXPECT_EQ(r.text.ReadChars(10, out), 2);
    EXPECT_EQ(r.text.ReadChars(10, out), -1);
}

TEST_F(GBin2TextStreamTest, InvalidBytesGiveEmptyText) {
    Reader r(
        "\xEF\xBB\xBF"
        "ok \xC3\x28 end");
    GString out;
    EXPECT_TRUE(r.text.ReadWord(out));
    EXPECT_EQ(UTF8(out), "ok");
    EXPECT_TRUE(r.text.ReadWord(out));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_TRUE(r.text.ReadWord(out));
    EXPECT_EQ(UTF8(out), "end");
}

TEST_F(GBin2TextStreamTest, SetEncodingSwitchesMidStream) {
    Reader r("utf8\n\xC3\xA9t\xC3\xA9");
    GString out;
    EXPECT_TRUE(r.text.ReadToLineEnd(out));
    r.text.SetEncoding(GEncoding::GetUTF8());
    EXPECT_TRUE(r.text.ReadWord(out));
    EXPECT_EQ(UTF8(out), "\xC3\xA9t\xC3\xA9");
}
