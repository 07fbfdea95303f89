#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GRegEx.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"

namespace {

// The encodings are made by the base library's start.
class GRegExTest : public testing::Test {};

std::string StringOf(const GBuffer& buffer) { return std::string(buffer.GetData(), buffer.GetLength()); }

std::string UTF8Of(const GString& s) { return StringOf(s.ToBuffer(GEncoding::GetUTF8())); }

}  // namespace

TEST_F(GRegExTest, MatchPartialAndSearch) {
    struct Case {
        const char* text;
        const char* pattern;
        bool match, partial, search;
    } cases[] = {
        {"abc", "b", false, false, true},       {"abc", "abc", true, true, true},
        {"12", "[0-9]{4}", false, true, false}, {"1a", "[0-9]{4}", false, false, false},
        {"1234", "[0-9]{4}", true, true, true}, {"", "a*", true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GRegEx::Match(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
        EXPECT_EQ(GRegEx::MatchPartial(c.text, c.pattern), c.partial) << c.text << " ~ " << c.pattern;
        EXPECT_EQ(GRegEx::Search(c.text, c.pattern), c.search) << c.text << " ~ " << c.pattern;
    }
    // Case matters unless asked otherwise.
    GArray<GString> groups;
    EXPECT_FALSE(GRegEx::MatchGroups(GString("ABC"), "abc", groups));
    EXPECT_FALSE(GRegEx::MatchGroups(GString("ABC"), "abc", true, groups));
    EXPECT_TRUE(GRegEx::MatchGroups(GString("ABC"), "abc", false, groups));
    EXPECT_TRUE(GRegEx::SearchGroups(GString("xABCx"), "abc", false, groups));
    EXPECT_FALSE(GRegEx::SearchGroups(GString("xABCx"), "abc", groups));
}

TEST_F(GRegExTest, Replace) {
    struct Case {
        const char* text;
        const char* pattern;
        const char* format;
        const char* expected;
    } cases[] = {
        {"a  b\t\tc\r\n d", "[[:space:]]+", " ", "a b c d"},
        {"hello", "x*", "-", "hello"},  // only empty matches: unchanged
        {"2024-05-17", "([0-9]+)-([0-9]+)-([0-9]+)", "$3.$2.$1", "17.05.2024"},
        {"aaa", "a", "b", "bbb"},
        {"", "a", "b", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringOf(GRegEx::Replace(c.text, c.pattern, c.format)), c.expected) << c.text;
}

TEST_F(GRegExTest, Groups) {
    GArray<GString> groups;
    ASSERT_TRUE(GRegEx::MatchGroups(GString("12mm"), "([0-9]+)([a-z]+)", groups));
    ASSERT_EQ(groups.GetCount(), 3);
    EXPECT_EQ(UTF8Of(groups[0]), "12mm");
    EXPECT_EQ(UTF8Of(groups[1]), "12");
    EXPECT_EQ(UTF8Of(groups[2]), "mm");
    EXPECT_EQ(groups[2].GetEncodingRef(), GEncoding::GetUTF8());  // kept as UTF-8
    EXPECT_EQ(groups[1], GString("12"));

    // A group that takes no part gives an empty entry in its place.
    ASSERT_TRUE(GRegEx::MatchGroups(GString("12"), "([0-9]+)(pt)?", groups));
    ASSERT_EQ(groups.GetCount(), 3);
    EXPECT_TRUE(groups[2].IsEmpty());

    // Groups of the first match only; no match empties the array.
    ASSERT_TRUE(GRegEx::SearchGroups(GString("a1 b22 c333"), "([a-z])([0-9]+)", groups));
    ASSERT_EQ(groups.GetCount(), 3);
    EXPECT_EQ(UTF8Of(groups[0]), "a1");
    EXPECT_FALSE(GRegEx::SearchGroups(GString("abc"), "[0-9]", groups));
    EXPECT_EQ(groups.GetCount(), 0);
    EXPECT_FALSE(GRegEx::MatchGroups(GString("abc"), "b", groups));
    EXPECT_EQ(groups.GetCount(), 0);
}

TEST_F(GRegExTest, TextKinds) {
    // A C-string text ends at its first NUL; a whole buffer does not.
    GBuffer withNul("ab\0cd", 5);
    EXPECT_TRUE(GRegEx::Match(withNul, "ab"));
    EXPECT_FALSE(GRegEx::Search(withNul, "cd"));
    GArray<GBuffer> groups;
    ASSERT_TRUE(GRegEx::SearchGroups(withNul, "b.(c)d", groups));
    ASSERT_EQ(groups.GetCount(), 2);
    EXPECT_EQ(StringOf(groups[0]), std::string("b\0cd", 4));
    EXPECT_EQ(StringOf(groups[1]), "c");
    EXPECT_TRUE(GRegEx::SearchGroups(GBuffer("ABC"), "b", false, groups));
    EXPECT_FALSE(GRegEx::SearchGroups(GBuffer("ABC"), "b", groups));

    // Strings are matched as UTF-8 bytes: e-acute is two of them.
    GString eAcute = GString::FromUTF8("\xC3\xA9");
    GArray<GString> stringGroups;
    EXPECT_FALSE(GRegEx::MatchGroups(eAcute, ".", stringGroups));
    EXPECT_TRUE(GRegEx::MatchGroups(eAcute, "..", stringGroups));
    // A UTF-16 string with a decomposed e-acute, kept, is composed first.
    const unsigned short decomposed[] = {'e', 0x0301, 0};
    EXPECT_TRUE(GRegEx::MatchGroups(GString(decomposed, true), "\xC3\xA9", stringGroups));
    ASSERT_EQ(stringGroups.GetCount(), 1);
    EXPECT_EQ(stringGroups[0], eAcute);
}

TEST_F(GRegExTest, Validity) {
    EXPECT_TRUE(GRegEx::IsValid("a(b)c"));
    EXPECT_TRUE(GRegEx::IsValid(""));
    EXPECT_FALSE(GRegEx::IsValid("a(b"));
    EXPECT_FALSE(GRegEx::IsValid("[z-a]"));
    // The whole buffer is the pattern: a NUL does not hide what follows.
    EXPECT_FALSE(GRegEx::IsValid(GBuffer("a\0(", 3)));
    EXPECT_THROW(GRegEx::Match("abc", "a(b"), std::runtime_error);
    EXPECT_THROW(GRegEx::Replace("abc", "a(b", "x"), std::runtime_error);
    GArray<GString> groups;
    groups.Append(GString("stale"));
    EXPECT_THROW(GRegEx::MatchGroups(GString("abc"), "(", groups), std::runtime_error);
    EXPECT_EQ(groups.GetCount(), 0);
}
