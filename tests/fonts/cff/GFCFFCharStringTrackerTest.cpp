// The tracker's record of the charstrings a set of glyphs runs, against a
// trace of callsubr and callgsubr through fontTools' decompiler.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../../fuzz/CharStringFuzzEntries.h"
#include "CFFTestSupport.h"
#include "fonts/cff/GFCFFCharStringTracker.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/cff/GFCFFReader.h"
#include "support/FileTestSupport.h"

using namespace cfftest;
using vandrelfuzz::CharStringFont;

namespace {

std::string N(int v) { return B({v + 139}); }

std::unique_ptr<GFCFFFontData> Read(const CharStringFont& f) {
    GFReport report;
    return vandrelfuzz::ReadCharStringFont(vandrelfuzz::BuildCharStringFont(f), report);
}

const GFCFFObject* CharStrings(const GFCFFFontData& font) {
    return font.GetTopDictIndex().GetAt(0)->FindByOperator(17);
}
const GFCFFObject* LocalSubrs(const GFCFFFontData& font) {
    const auto* priv = static_cast<const GFCFFDict*>(font.GetTopDictIndex().GetAt(0)->FindByOperator(18));
    return priv ? priv->FindByOperator(19) : nullptr;
}

std::string List(const GArray<int32_t>& items) {
    std::string s;
    for (int32_t i : items) s += std::to_string(i) + " ";
    return s;
}

// Counts the glyphs it interprets.
class CountingTracker : public GFCFFCharStringTracker {
public:
    using GFCFFCharStringTracker::GFCFFCharStringTracker;
    bool Process(const GFCFFObject* index, int32_t item, int32_t fd) override {
        if (GetCallDepth() == 0) ++glyphs;
        return GFCFFCharStringTracker::Process(index, item, fd);
    }
    int glyphs = 0;
};

TEST(GFCFFCharStringTrackerTest, MarksWhatRan) {
    CharStringFont f;
    for (int g = 0; g < 40; ++g) f.glyphs.push_back(N(0) + B({22, 14}));
    f.glyphs[1] = N(5 - 107) + B({10, 14});
    f.glyphs[2] = N(0) + N(0) + N(65) + N(66) + B({14});
    f.glyphs[3] = N(2 - 107) + B({10}) + N(2 - 107) + B({10, 14});
    f.glyphs[4] = N(7 - 107) + B({10, 14});
    f.localSubrs.assign(8, B({11}));
    f.localSubrs[7] = B({2});
    std::unique_ptr<GFCFFFontData> font = Read(f);
    ASSERT_TRUE(font);
    const GFCFFObject* glyphs = CharStrings(*font);
    const GFCFFObject* subrs = LocalSubrs(*font);
    CountingTracker tracker(font.get());
    GArray<int32_t> used;
    tracker.GetUsed(subrs, used);
    EXPECT_EQ(List(used), "");
    EXPECT_FALSE(tracker.IsUsed(subrs, 5));

    GFReport report;
    EXPECT_TRUE(tracker.TrackGlyph(1, report));
    EXPECT_TRUE(tracker.IsUsed(subrs, 5));
    EXPECT_TRUE(tracker.IsUsed(glyphs, 1));
    EXPECT_TRUE(tracker.TrackGlyph(2, report));
    tracker.GetUsed(glyphs, used);
    EXPECT_EQ(List(used), "1 2 34 35 ");
    EXPECT_FALSE(tracker.IsGlyphValid(34));
    EXPECT_TRUE(tracker.IsGlyphValid(2));
    EXPECT_TRUE(tracker.TrackGlyph(3, report));
    tracker.GetUsed(subrs, used);
    EXPECT_EQ(List(used), "2 5 ");

    // A failing subroutine marks neither itself nor its caller; a glyph is
    // run once however often it is tracked, its messages each time.
    GFReport failed;
    EXPECT_FALSE(tracker.TrackGlyph(4, failed));
    EXPECT_FALSE(tracker.TrackGlyph(4, failed));
    EXPECT_EQ(Errors(failed).size(), 2u);
    EXPECT_EQ(tracker.glyphs, 4);
    EXPECT_FALSE(tracker.IsUsed(subrs, 7));
    EXPECT_FALSE(tracker.IsUsed(glyphs, 4));
    EXPECT_FALSE(tracker.IsGlyphValid(4));
    EXPECT_TRUE(tracker.FindGlyphResult(4)->HasErrors());
    EXPECT_FALSE(tracker.FindGlyphResult(9));

    // Marked without tracking; a set that grows past its first slots.
    tracker.MarkUsed(glyphs, 0);
    EXPECT_TRUE(tracker.IsUsed(glyphs, 0));
    EXPECT_FALSE(tracker.IsGlyphValid(0));
    for (int32_t g : {39, 20, 10, 30, 5, 6, 7, 8, 9, 1000}) tracker.MarkUsed(glyphs, g);
    tracker.GetUsed(glyphs, used);
    EXPECT_EQ(List(used), "0 1 2 3 5 6 7 8 9 10 20 30 34 35 39 ");
}

// Every third glyph of each URW font: the subroutines the tracker marks are
// those a trace of fontTools' decompiled charstrings calls.
TEST(GFCFFCharStringTrackerTest, UsedSubroutinesMatchFontTools) {
    const auto tables = fonttest::UrwCFFTables();
    if (tables.size() != 35) {
        if (tooltest::OraclesRequired()) FAIL() << "fonts missing";
        GTEST_SKIP() << "fonts missing";
    }
    filetest::TempFolder folder("/tmp", "cfftrack");
    const char* script = R"(
import sys
from fontTools.ttLib import TTFont
def bias(n): return 107 if n < 1240 else 1131 if n < 33900 else 32768
for path in sys.argv[1:]:
    font = TTFont(path)
    cff = font['CFF '].cff
    top = cff.topDictIndex[0]
    gsubrs = cff.GlobalSubrs
    order = font.getGlyphOrder()
    local = getattr(top.Private, 'Subrs', [])
    used = {'L': set(), 'G': set()}
    def walk(c):
        c.decompile()
        p = c.program
        for i, t in enumerate(p):
            if t == 'callsubr':
                n = p[i - 1] + bias(len(local)); used['L'].add(n); walk(local[n])
            elif t == 'callgsubr':
                n = p[i - 1] + bias(len(gsubrs)); used['G'].add(n); walk(gsubrs[n])
    for g in range(0, len(order), 3):
        walk(top.CharStrings[order[g]])
    print(' '.join(map(str, sorted(used['L']))), '|', ' '.join(map(str, sorted(used['G']))))
)";
    std::string args;
    for (const std::string& name : fonttest::UrwNames())
        args += " '" + fonttest::kUrwOpenType + name + ".otf'";
    std::string out;
    ASSERT_TRUE(fonttest::RunFontTools(folder.Native(), script, args, out)) << out;
    std::istringstream lines(out);
    for (const auto& [name, cff] : tables) {
        SCOPED_TRACE(name);
        std::string expected;
        ASSERT_TRUE(std::getline(lines, expected));
        GFReport report;
        GFCFFReader reader(U(cff), U(cff) + cff.size(), false, -1);
        std::unique_ptr<GFCFFFontData> font = reader.ReadFont(&report);
        ASSERT_TRUE(font);
        GFCFFCharStringTracker tracker(font.get());
        const auto* glyphs = static_cast<const GFCFFIndex*>(CharStrings(*font));
        for (int32_t g = 0; g < glyphs->GetIndexCount(); g += 3) ASSERT_TRUE(tracker.TrackGlyph(g, report));
        GArray<int32_t> local, global;
        tracker.GetUsed(LocalSubrs(*font), local);
        tracker.GetUsed(&font->GetGlobalSubrIndex(), global);
        // Compared word by word.
        auto words = [](const std::string& text) {
            std::istringstream in(text);
            std::vector<std::string> all;
            for (std::string w; in >> w;) all.push_back(w);
            return all;
        };
        EXPECT_EQ(words(List(local) + " | " + List(global)), words(expected));
    }
}

}  // namespace

// Lines and curves that drew nothing go from the charstrings that held
// them with their operands, unless some run took operands from a caller.
TEST(GFCFFCharStringTrackerTest, DropsWhatDrewNothing) {
    CharStringFont f;
    f.localSubrs = {T2Op(8) + T2Op(11), T2Op(6) + T2Op(11)};
    f.glyphs = {
        T2Op(14),
        T2({0, 0}, 21) + T2({1, 2, 3}, 8) + T2({5}, 6) + T2Op(6) + T2Op(14),
        T2({0, 0}, 21) + T2({1, 2, -107}, 10) + T2Op(14),
        T2({0, 0}, 21) + T2({-107}, 10) + T2({-106}, 10) + T2Op(14),
    };
    std::unique_ptr<GFCFFFontData> font = Read(f);
    ASSERT_TRUE(font);
    GFCFFCharStringTracker tracker(font.get());
    for (int32_t g = 0; g < 4; ++g) {
        GFReport report;
        EXPECT_TRUE(tracker.TrackGlyph(g, report)) << g;
    }
    auto* charStrings = const_cast<GFCFFIndex*>(static_cast<const GFCFFIndex*>(CharStrings(*font)));
    auto* subrs = const_cast<GFCFFIndex*>(static_cast<const GFCFFIndex*>(LocalSubrs(*font)));
    tracker.DropNothingDrawn(*charStrings);
    tracker.DropNothingDrawn(*subrs);
    auto hex = [](const std::string& bytes) {
        return Hex(GBuffer(bytes.data(), static_cast<int>(bytes.size())));
    };
    GArray<GBuffer> glyphs;
    charStrings->GetItems(glyphs);
    EXPECT_EQ(Hex(glyphs[1]), hex(T2({0, 0}, 21) + T2({5}, 6) + T2Op(14)));
    EXPECT_EQ(Hex(glyphs[2]), hex(T2({0, 0}, 21) + T2({1, 2, -107}, 10) + T2Op(14)));
    GArray<GBuffer> kept;
    subrs->GetItems(kept);
    // Subroutine 0 ran on its caller's operands once, subroutine 1 never.
    EXPECT_EQ(Hex(kept[0]), hex(T2Op(8) + T2Op(11)));
    EXPECT_EQ(Hex(kept[1]), hex(T2Op(11)));
    // Once dropped, the record is gone.
    tracker.DropNothingDrawn(*subrs);
    subrs->GetItems(kept);
    EXPECT_EQ(Hex(kept[1]), hex(T2Op(11)));
}
