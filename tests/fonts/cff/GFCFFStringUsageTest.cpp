// The custom strings a subset still names.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../fuzz/CharStringFuzzEntries.h"
#include "CFFTestSupport.h"
#include "fonts/cff/GFCFFCharStringTracker.h"
#include "fonts/cff/GFCFFCharset.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFStringUsage.h"

using namespace cfftest;
using vandrelfuzz::CharStringFont;
using vandrelfuzz::CharStringI5;

namespace {

TEST(GFCFFStringUsageTest, StringsOfDictsAndKeptGlyphs) {
    const std::string ros = CharStringI5(392) + CharStringI5(393) + CharStringI5(0) + "\x0c\x1e";
    struct Case {
        const char* name;
        std::string top;
        std::string charset;
        std::vector<int32_t> used;
        const char* warning;
    } cases[] = {
        {"FullName and Weight", CharStringI5(391) + "\x02" + CharStringI5(5) + "\x04", "", {0}, nullptr},
        {"ROS", ros, B({0}) + Be(391 + 9, 2), {1, 2}, nullptr},
        {"ROS of two", CharStringI5(392) + CharStringI5(393) + "\x0c\x1e", "", {1, 2}, "wrong operand count"},
        {"Notice of two", CharStringI5(400) + CharStringI5(401) + "\x01", "", {9}, "wrong operand count"},
        {"kept glyph", "", B({0}) + Be(391 + 4, 2) + Be(391 + 5, 2), {4}, nullptr},
        {"SID past the strings",
         CharStringI5(0x7fffffff) + "\x02" + CharStringI5(391 + 12) + "\x03",
         "",
         {},
         "index out of bounds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharStringFont f;
        f.glyphs = {B({14}), B({14}), B({14})};
        f.topExtra = c.top;
        f.charset = c.charset;
        for (int i = 0; i < 12; ++i) f.strings.push_back("s" + std::to_string(i));
        GFReport read;
        std::unique_ptr<GFCFFFontData> font =
            vandrelfuzz::ReadCharStringFont(vandrelfuzz::BuildCharStringFont(f), read);
        ASSERT_TRUE(font) << (Errors(read).empty() ? "" : Errors(read)[0]);
        GFCFFCharStringTracker tracker(font.get());
        GFReport tracked;
        tracker.TrackGlyph(1, tracked);
        GFReport charsetReport;
        GFCFFCharset charset(*font, 0, charsetReport);
        GFReport report;
        GFCFFStringUsage usage(*font, tracker, &charset, &report);
        std::vector<int32_t> used;
        for (int32_t i = -1; i < 20; ++i) {
            if (usage.IsStringUsed(i)) used.push_back(i);
        }
        EXPECT_EQ(used, c.used);
        if (c.warning) {
            EXPECT_FALSE(Warnings(report).empty());
            EXPECT_NE(Warnings(report)[0].find(c.warning), std::string::npos) << Warnings(report)[0];
        } else {
            EXPECT_TRUE(Warnings(report).empty()) << Warnings(report)[0];
        }
    }
}

}  // namespace
