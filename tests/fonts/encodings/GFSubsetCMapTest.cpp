#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "base/core/GBuffer.h"
#include "fonts/encodings/GFSubsetCMap.h"
#include "fonts/objects/GFFontImp.h"
#include "fonts/objects/GFFontTrueType.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"

namespace {

uint32_t Be(const GBuffer& b, int32_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | static_cast<uint8_t>(at + i < b.GetLength() ? b.GetData()[at + i] : 0);
    return v;
}

GArray<GFCMapEntry> Entries(const std::vector<std::pair<uint32_t, int32_t>>& pairs) {
    GArray<GFCMapEntry> entries;
    for (const auto& p : pairs) entries.Append(GFCMapEntry{p.first, p.second});
    return entries;
}

std::string Hex(const GBuffer& b) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (int32_t i = 0; i < b.GetLength(); ++i) {
        const uint8_t c = static_cast<uint8_t>(b.GetData()[i]);
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

// Decodes a cmap table with fontTools: one line per subtable, the format
// and its code:glyph pairs.
const char* kDecode = R"(
import sys
from fontTools.ttLib import newTable
class Font:
    def getGlyphName(self, i): return str(i)
    def getGlyphNameMany(self, gids): return [str(i) for i in gids]
    def getGlyphOrder(self): return [str(i) for i in range(70000)]
    def getGlyphID(self, name): return int(name)
    lazy = False
t = newTable('cmap')
t.decompile(bytes.fromhex(open(sys.argv[1]).read()), Font())
for s in t.tables:
    s.ensureDecompiled() if hasattr(s, 'ensureDecompiled') else None
    print(s.platformID, s.platEncID, s.format, ' '.join('%x:%s' % (c, g) for c, g in sorted(s.cmap.items())))
)";

}  // namespace

TEST(GFSubsetCMap, FormatsFollowThePlatformTheCodesAndGlyphs) {
    struct Case {
        const char* name;
        uint16_t platform;
        uint16_t encoding;
        std::vector<std::pair<uint32_t, int32_t>> codes;
        uint32_t language;
        int32_t format;
    };
    const std::vector<Case> cases = {
        {"Mac Roman, small glyphs", 1, 0, {{0x41, 36}, {0x42, 37}}, 0, 0},
        {"Mac Roman, large glyphs", 1, 0, {{0x41, 300}, {0x42, 301}}, 0, 2},
        {"Mac, one- and two-byte codes apart", 1, 1, {{0x41, 36}, {0x2013, 50}}, 0, 2},
        {"Mac, a byte both single and high", 1, 1, {{0x20, 3}, {0x2013, 50}}, 0, 4},
        {"Mac, a language", 1, 0, {{0x41, 36}, {0x42, 37}}, 1, 0},
        // Unicode and Windows maps take format 4 whatever their codes.
        {"Windows Unicode, one-byte codes", 3, 1, {{0x41, 36}, {0x42, 37}}, 0, 4},
        {"Unicode BMP, one-byte codes", 0, 3, {{0x41, 36}, {0x42, 37}}, 0, 4},
        {"Windows Unicode, large glyphs", 3, 1, {{0x41, 300}, {0x42, 301}}, 0, 4},
        {"Windows Unicode, one- and two-byte codes", 3, 1, {{0x41, 36}, {0x2013, 50}}, 0, 4},
        {"two-byte runs", 3, 1, {{0x2013, 10}, {0x2014, 11}, {0x2015, 12}, {0x2020, 5}}, 0, 4},
        {"symbol codes", 3, 0, {{0xF020, 3}, {0xF021, 4}, {0xF07E, 97}}, 0, 4},
        {"Windows Shift JIS", 3, 2, {{0x41, 36}, {0x8140, 50}}, 0, 4},
        // The full repertoire and what does not fit 16 bits take format 12.
        {"Windows full repertoire", 3, 10, {{0x41, 36}, {0x42, 37}}, 0, 12},
        {"Unicode full repertoire", 0, 4, {{0x41, 36}}, 0, 12},
        {"a code above 0xFFFF", 0, 3, {{0x41, 36}, {0x1D400, 700}}, 0, 12},
        {"a wide language", 1, 0, {{0x41, 36}}, 0x10000, 12},
    };
    GArray<GFCMapSubtable> subtables;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBuffer out;
        EXPECT_EQ(GFWriteCMapSubtable(c.platform, c.encoding, Entries(c.codes), c.language, out), c.format);
        EXPECT_EQ(Be(out, 0, 2), static_cast<uint32_t>(c.format));
        subtables.Append(GFCMapSubtable{c.platform, c.encoding, out});
    }

    // Without codes only the format 4 maps are written: the closing segment
    // alone.
    for (const auto& [platform, encoding, format] : std::vector<std::tuple<uint16_t, uint16_t, int32_t>>{
             {0, 3, 4}, {3, 0, 4}, {3, 1, 4}, {1, 0, -1}, {3, 10, -1}, {0, 4, -1}}) {
        SCOPED_TRACE(std::to_string(platform) + "," + std::to_string(encoding));
        GBuffer none;
        EXPECT_EQ(GFWriteCMapSubtable(platform, encoding, GArray<GFCMapEntry>(), 0, none), format);
        if (format < 0) {
            EXPECT_EQ(none.GetLength(), 0);
            continue;
        }
        EXPECT_EQ(Hex(none), "0004001800000002000200000000ffff0000ffff00010000");
    }

    // Format 0: the byte of each code holds its glyph.
    GBuffer f0;
    GFWriteCMapSubtable(1, 0, Entries({{0x41, 36}, {0x42, 37}}), 0, f0);
    ASSERT_EQ(f0.GetLength(), 262);
    EXPECT_EQ(Be(f0, 6 + 0x41, 1), 36u);
    EXPECT_EQ(Be(f0, 6 + 0x42, 1), 37u);

    // Format 2: 0x20 points at subheader 1 for 0x2013.
    GBuffer f2;
    GFWriteCMapSubtable(1, 1, Entries({{0x41, 36}, {0x2013, 50}}), 0, f2);
    EXPECT_EQ(Be(f2, 6 + 2 * 0x20, 2), 8u);
    const int32_t sub1 = 6 + 512 + 8;
    EXPECT_EQ(Be(f2, sub1, 2), 0x13u);
    EXPECT_EQ(Be(f2, sub1 + 2, 2), 1u);
    EXPECT_EQ(Be(f2, 2, 2), static_cast<uint32_t>(f2.GetLength()));

    // Format 4: two segments and the closing one.
    GBuffer f4;
    GFWriteCMapSubtable(3, 1, Entries({{0x2013, 10}, {0x2014, 11}, {0x2015, 12}, {0x2020, 5}}), 0, f4);
    EXPECT_EQ(Be(f4, 6, 2), 6u);
    EXPECT_EQ(Be(f4, 8, 2), 4u);
    EXPECT_EQ(Be(f4, 10, 2), 1u);
    EXPECT_EQ(Be(f4, 12, 2), 2u);
    const int32_t deltas = 14 + 6 + 2 + 6;
    EXPECT_EQ(Be(f4, deltas, 2), 0xDFF7u);
    EXPECT_EQ(Be(f4, deltas + 2, 2), 0xDFE5u);
    EXPECT_EQ(Be(f4, deltas + 4, 2), 1u);

    // fontTools reads every subtable back to the same pairs.
    GBuffer table;
    GFAssembleCMapTable(subtables, table);
    EXPECT_EQ(Be(table, 2, 2), static_cast<uint32_t>(cases.size()));
    EXPECT_EQ(Be(table, 8, 4), 4u + 8u * static_cast<uint32_t>(cases.size()));
    filetest::TempFolder folder("/tmp", "cmapsubset");
    fonttest::WriteBytes(folder.Native() + "/cmap.hex", Hex(table));
    std::string out;
    if (fonttest::RunFontTools(folder.Native(), kDecode, "'" + folder.Native() + "/cmap.hex'", out)) {
        std::string expected;
        for (const Case& c : cases) {
            expected += std::to_string(c.platform) + " " + std::to_string(c.encoding) + " " +
                        std::to_string(c.format) + " ";
            std::string pairs;
            for (const auto& p : c.codes) {
                char item[32];
                std::snprintf(item, sizeof item, "%s%x:%d", pairs.empty() ? "" : " ", p.first, p.second);
                pairs += item;
            }
            expected += pairs + "\n";
        }
        EXPECT_EQ(out, expected);
    }
}

TEST(GFSubsetCMap, KeepsTheIncludedGlyphsOfEveryCharacterMap) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GFFontTrueType font{GPathName(fonttest::kDejaVuSans.c_str())};
    struct Only : GFTTSubsetInfo {
        bool IsGlyphIncluded(int32_t glyph) const override { return glyph == 36 || glyph == 131; }
    };
    struct None : GFTTSubsetInfo {
        bool IsGlyphIncluded(int32_t) const override { return false; }
    };
    GBuffer table;
    GBuffer empty;
    GBuffer whole;
    {
        const GFFontImp& imp = font.GetFontImp();
        GFFontImp::Lock lock(imp);
        FT_Face face = imp.GetFace();
        const FT_CharMap selected = face->charmap;
        BuildSubsetCMapTable(face, Only(), table);
        BuildSubsetCMapTable(face, None(), empty);
        BuildSubsetCMapTable(face, whole);
        EXPECT_EQ(face->charmap, selected);
    }
    auto records = [](const GBuffer& cmap) {
        std::vector<std::string> list;
        for (uint32_t i = 0; i < Be(cmap, 2, 2); ++i) {
            const int32_t r = 4 + 8 * static_cast<int32_t>(i);
            const uint32_t at = Be(cmap, r + 4, 4);
            list.push_back(std::to_string(Be(cmap, r, 2)) + "," + std::to_string(Be(cmap, r + 2, 2)) + ":" +
                           std::to_string(Be(cmap, static_cast<int32_t>(at), 2)));
        }
        return list;
    };
    // DejaVuSans has (0,3), (0,4), (1,0), (3,1) and (3,10): the Unicode and
    // Windows maps keep format 4, the full-repertoire ones format 12, Mac
    // Roman format 0.
    EXPECT_EQ(records(table), (std::vector<std::string>{"0,3:4", "0,4:12", "1,0:0", "3,1:4", "3,10:12"}));
    // Without any glyph the format 4 maps stay, empty.
    EXPECT_EQ(records(empty), (std::vector<std::string>{"0,3:4", "3,1:4"}));
    EXPECT_EQ(empty.GetLength(), 4 + 2 * 8 + 2 * 24);
    // The whole maps: the Mac Roman one holds glyphs above 255 (format 2),
    // the full Unicode ones supplementary codes (format 12).
    std::string formats;
    for (uint32_t i = 0; i < Be(whole, 2, 2); ++i)
        formats += std::to_string(Be(whole, static_cast<int32_t>(Be(whole, 4 + 8 * i + 4, 4)), 2)) + " ";
    EXPECT_EQ(formats, "4 12 2 4 12 ");
}
