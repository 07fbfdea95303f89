#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GSASLPrep.h"
#include "base/core/GStringPrepTables.h"
#include "support/EncodingTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

using enctest::ToU16;
using enctest::U16;

// The prepared text, or "<rejected>".
std::u16string Prep(const std::u16string& text, bool prohibitUnassigned = true) {
    GBuffer out;
    if (!GSASLPrep(U16(text), out, prohibitUnassigned)) return u"<rejected>";
    return ToU16(out);
}

}  // namespace

TEST(GSASLPrep, MapsNormalisesAndRejects) {
    struct Case {
        std::u16string in;
        std::u16string out;
    } const cases[] = {
        {u"\u00AD\u00AD", u""},
        {u"\u00A0a", u" a"},
        {u"a\u200Bb", u"a b"},
        {u"I\u00ADX", u"IX"},  // RFC 4013 example: soft hyphen mapped to nothing
        {u"user", u"user"},
        {u"\u00AA", u"a"},  // RFC 4013 example: NFKC
        {u"\u2168", u"IX"},
        {u"\uFB01x", u"fix"},
        {u"\u0007", u"<rejected>"},  // RFC 4013 example: prohibited
        {u"a\uFFFD", u"<rejected>"},
        {u"\uE000", u"<rejected>"},
        {u"x\u2FF0", u"<rejected>"},
        {u"a\u200Eb", u"<rejected>"},     // display control
        {u"a\U000E0001", u"<rejected>"},  // tagging character (C.9)
        {u"a\U000F0000", u"<rejected>"},  // private use above U+FFFF
        {u"a\xD800"
         u"b",
         u"<rejected>"},                     // a lone surrogate
        {u"\U0001D400", u"A"},               // mathematical bold A: valid, folded by NFKC
        {u"p\U00020000w", u"p\U00020000w"},  // a CJK ideograph of plane 2
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Prep(c.in), c.out) << std::string(c.in.begin(), c.in.end());
    }
}

TEST(GSASLPrep, EmptyInputLeavesOutAlone) {
    GBuffer out("kept");
    EXPECT_TRUE(GSASLPrep(GBuffer(), out, true));
    EXPECT_EQ(out, GBuffer("kept"));
    GBuffer hyphens = U16(u"\u00AD");
    EXPECT_TRUE(GSASLPrep(hyphens, out, true));
    EXPECT_EQ(out.GetLength(), 0);
    GBuffer bad = U16(u"\u0007");
    GBuffer untouched("same");
    EXPECT_FALSE(GSASLPrep(bad, untouched, true));
    EXPECT_EQ(untouched, GBuffer("same"));
}

TEST(GSASLPrep, UnassignedOnlyWhenAsked) {
    EXPECT_EQ(Prep(u"\u0221", true), u"<rejected>");
    EXPECT_EQ(Prep(u"\u0221", false), u"\u0221");
    EXPECT_EQ(Prep(u"a\U000E0080", true), u"<rejected>");  // unassigned above U+FFFF
}

TEST(GSASLPrep, BidirectionalRule) {
    const std::u16string alef = u"\u05D0";
    const std::u16string bet = u"\u05D1";
    struct Case {
        std::u16string in;
        bool passes;
    } const cases[] = {
        {alef, true},
        {alef + u"1" + bet, true},
        {alef + u"a", false},  // right-to-left and left-to-right mixed
        {u"a" + alef + u"b", false},
        {alef + u"1", false},  // must end with a right-to-left character
        {u"1" + alef, false},  // ... and begin with one
        {u"1" + alef + u"2", false},
        {u"\u0627\u0644\u0639", true},  // Arabic
        {u"123", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Prep(c.in) != u"<rejected>", c.passes) << std::string(c.in.begin(), c.in.end());
    }
}

TEST(GStringPrepTables, AgreeWithPythonStringprep) {
    if (!tooltest::HavePython()) TOOLTEST_ORACLE_UNAVAILABLE("python3 not available");
    // Each table as ranges "first-last" on one line, in the order of the sets.
    std::string script =
        "import stringprep as s\n"
        "p=lambda c: any(f(c) for f in (s.in_table_c12,s.in_table_c21,s.in_table_c22,s.in_table_c3,"
        "s.in_table_c4,s.in_table_c5,s.in_table_c6,s.in_table_c7,s.in_table_c8,s.in_table_c9))\n"
        "for f in (s.in_table_c12,s.in_table_b1,p,s.in_table_c8,s.in_table_d1,s.in_table_d2,s.in_table_a1):\n"
        "  out=[];start=None\n"
        "  for cp in range(0x110001):\n"
        "    m=cp<0x110000 and f(chr(cp))\n"
        "    if m and start is None: start=cp\n"
        "    if not m and start is not None: out.append('%x-%x'%(start,cp-1)); start=None\n"
        "  print(' '.join(out))\n";
    std::string out;
    ASSERT_TRUE(tooltest::RunTool("python3 -c \"" + script + "\"", out));
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        lines.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), size_t{GStringPrepTables::kSetCount});
    for (int32_t s = 0; s < GStringPrepTables::kSetCount; ++s) {
        std::string ours;
        const GCodePointSet& set = GStringPrepTables::kSets[s];
        char item[32];
        for (int32_t i = 0; i < set.count; ++i) {
            std::snprintf(item, sizeof item, "%s%x-%x", i ? " " : "", set.ranges[i].first,
                          set.ranges[i].last);
            ours += item;
        }
        EXPECT_EQ(ours, lines[s]) << "set " << s;
    }
}

TEST(GStringPrepTables, MembershipAtRangeEdges) {
    using T = GStringPrepTables;
    EXPECT_TRUE(T::Contains(T::kMapToSpace, 0x00A0));
    EXPECT_FALSE(T::Contains(T::kMapToSpace, 0x0020));
    EXPECT_TRUE(T::Contains(T::kMapToSpace, 0x200B));
    EXPECT_FALSE(T::Contains(T::kMapToSpace, 0x200C));
    EXPECT_TRUE(T::Contains(T::kProhibited, 0x0000));
    EXPECT_TRUE(T::Contains(T::kProhibited, 0x10FFFF));
    EXPECT_FALSE(T::Contains(T::kProhibited, 0x0041));
    EXPECT_TRUE(T::Contains(T::kLCat, 0x0041));
    EXPECT_FALSE(T::Contains(T::kLCat, 0x0040));
    EXPECT_TRUE(T::Contains(T::kRandALCat, 0x05BE));
    EXPECT_TRUE(T::Contains(T::kUnassigned, 0x0221));
}
