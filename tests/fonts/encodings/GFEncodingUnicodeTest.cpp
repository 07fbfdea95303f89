#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/io/GEncoding.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFEncodingUnicode.h"
#include "fonts/encodings/GFPredefinedCMaps.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFFontTrueType.h"
#include "support/CMapTestSupport.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"

namespace {

GBuffer Units(std::initializer_list<uint16_t> units) {
    GBuffer text;
    for (uint16_t u : units) text.AppendUInt16(u);
    return text;
}

GFFont Font(const std::string& path) { return GFFont(filetest::P(path)); }

// The Noto subset's CFF with its collection renamed Adobe-Japan1-6, so that
// its CIDs are read as Adobe-Japan1 CIDs.
std::string Japan1CFF(const std::string& folder) {
    std::string out;
    const std::string file = folder + "/aj1.cff";
    if (!fonttest::RunFontTools(
            folder,
            "import io, sys\nfrom fontTools.ttLib import TTFont\n"
            "t = TTFont(sys.argv[1])\ncff = t['CFF '].cff\n"
            "cff[0].ROS = ('Adobe', 'Japan1', 6)\n"
            "b = io.BytesIO()\ncff.compile(b, t)\nopen(sys.argv[2], 'wb').write(b.getvalue())\n",
            "'" + fonttest::NotoSubset() + "' '" + file + "'", out))
        return std::string();
    return fonttest::ReadBytes(file);
}

}  // namespace

TEST(GFEncodingUnicodeTest, CodesAreNFCUnits) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    GFEncodingUnicode encoding;
    EXPECT_EQ(encoding.GetName(), GBuffer("GFEncodingUnicode"));
    EXPECT_TRUE(encoding.IsNamed(GBuffer("GFEncoding")));
    GArray<GCharCode> codes;
    struct Case {
        GBuffer text;
        std::vector<uint16_t> codes;
    } cases[] = {
        {Units({'e', 0x0301}), {0x00E9}},
        {Units({'A', 0xD835, 0xDC00}), {'A', 0xD835, 0xDC00}},
        {Units({}), {}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(encoding.SplitCharCodes(c.text, codes));
        ASSERT_EQ(codes.GetCount(), static_cast<int32_t>(c.codes.size()));
        for (size_t i = 0; i < c.codes.size(); ++i)
            EXPECT_EQ(codes[static_cast<int32_t>(i)], GCharCode(c.codes[i]));
    }
    // The text is its own Unicode, never replaced.
    GBuffer out;
    EXPECT_EQ(encoding.ConvertTo(Units({0xFFFF, 'x'}), GEncoding::GetUnicode(), out), GEncoding::kConverted);
    EXPECT_EQ(out, Units({0xFFFF, 'x'}));
    GBuffer bytes;
    encoding.AppendCodeBytes(GCharCode(static_cast<uint16_t>(0x3042)), bytes);
    EXPECT_EQ(bytes, Units({0x3042}));
    GArray<GCharCodeRange> ranges;
    encoding.GetCodeSpaceRanges(ranges);
    ASSERT_EQ(ranges.GetCount(), 1);
    EXPECT_TRUE(ranges[0] == GCharCodeRange(0x0000, 0xFFFF, 2));

    // The default code is "?" whether or not the font shows it.
    const GFFont font = Font(fonttest::kDejaVuSans);
    encoding.SetFont(font);
    GCharCode code;
    EXPECT_TRUE(encoding.GetDefaultCode(code));
    EXPECT_EQ(code, GCharCode(static_cast<uint16_t>('?')));
    int32_t gid = -1, expected = -1;
    ASSERT_TRUE(font.GetGlyphIndexFromUnicode('A', 2, expected));
    EXPECT_TRUE(encoding.CodeToGID(GCharCode(static_cast<uint16_t>('A')), gid));
    EXPECT_EQ(gid, expected);
    EXPECT_TRUE(encoding.GIDToCode(expected, code));
    EXPECT_EQ(code, GCharCode(static_cast<uint16_t>('A')));
    EXPECT_EQ(encoding.GetCodeStatus(GCharCode(static_cast<uint16_t>('A'))), GFEncoding::kCodeShowsGlyph);
    EXPECT_EQ(encoding.GetCodeStatus(GCharCode(static_cast<uint16_t>(0xD835))),
              GFEncoding::kCodeShowsNoGlyph);
    GBuffer name;
    EXPECT_TRUE(encoding.CodeToGlyphNameOwn(GCharCode(static_cast<uint16_t>(0xE9)), name));
    EXPECT_EQ(name, GBuffer("eacute"));
    encoding.GlyphNameToCodeOwn(GBuffer("eacute"), code);
    EXPECT_EQ(code, GCharCode(static_cast<uint16_t>(0xE9)));

    // Reset keeps the CID CMap and the writing mode.
    encoding.SetWritingMode(1);
    encoding.SetCIDMap(GFCMapCID(GString("Test-H")));
    encoding.Reset();
    EXPECT_FALSE(encoding.HasFont());
    EXPECT_TRUE(encoding.HasCIDMap());
    EXPECT_EQ(encoding.GetWritingMode(), 1);
}

TEST(GFEncodingUnicodeTest, VerticalFormsOfATrueTypeFont) {
    FONTTEST_REQUIRE_FONT(fonttest::kIpaexGothic);
    const GFFont font = Font(fonttest::kIpaexGothic);
    const GFFontTrueType trueType(font);
    GFEncodingUnicode vertical(1);
    vertical.SetFont(font);
    GFEncodingUnicode horizontal(0);
    horizontal.SetFont(font);
    int changed = 0;
    for (uint16_t unit : {0x3001, 0x3002, 0x300C, 0x30FC, 0xFF08, 0x0041}) {
        const GCharCode code(unit);
        int32_t h = -1, v = -1;
        ASSERT_TRUE(horizontal.CodeToGID(code, h)) << unit;
        ASSERT_TRUE(vertical.CodeToGID(code, v)) << unit;
        EXPECT_EQ(v, static_cast<int32_t>(trueType.MapCharCode(static_cast<uint32_t>(h), 1))) << unit;
        if (v == h) continue;
        ++changed;
        // The horizontal glyph is not claimed by the vertical encoding.
        GCharCode back;
        EXPECT_FALSE(vertical.GIDToCode(h, back)) << unit;
        EXPECT_TRUE(horizontal.GIDToCode(h, back)) << unit;
    }
    EXPECT_GE(changed, 4);
}

// A CID-keyed font of a known collection shows the CIDs of its UTF-16 CMap.
TEST(GFEncodingUnicodeTest, CIDKeyedFontThroughItsCollection) {
    cmaptest::PopplerCMapManager manager;
    if (!manager.IsInstalled()) TOOLTEST_ORACLE_UNAVAILABLE("poppler-data is not installed");
    filetest::TempFolder folder("/tmp", "unicodeenc");
    const std::string cff = Japan1CFF(folder.Native());
    if (cff.empty()) GTEST_SKIP() << "fontTools is missing";
    const GFFont font(std::make_unique<GBuffer>(cff.data(), static_cast<int>(cff.size())));
    GFEncodingUnicode encoding;
    SetUpUnicodeEncodingForFont(manager, font, 0, encoding);
    ASSERT_TRUE(encoding.HasCIDMap());
    GFCMapCID map;
    ASSERT_TRUE(encoding.GetCIDMap(map));
    GString name;
    map.GetCMapName(name);
    EXPECT_EQ(name, GString("UniJIS-UTF16-H"));

    // U+3042 is CID 843, past the font's glyphs here or not, as the count says.
    int32_t gid = -1;
    const bool inFont = 843 < font.GetGlyphCount();
    EXPECT_EQ(encoding.CodeToGID(GCharCode(static_cast<uint16_t>(0x3042)), gid), inFont);
    if (inFont) {
        EXPECT_EQ(gid, 843);
    }
    // Every CID of the font that the CMap reaches is the glyph of its unit.
    int checked = 0;
    for (int32_t cid = 1; cid < font.GetGlyphCount() && checked < 50; ++cid) {
        GCharCode unit;
        if (!map.GetCode(cid, unit) || unit.GetLength() != 2 || !font.GetGlyph(cid).IsLoaded()) continue;
        EXPECT_TRUE(encoding.CodeToGID(unit, gid)) << cid;
        EXPECT_EQ(gid, cid);
        GCharCode back;
        EXPECT_TRUE(encoding.GIDToCode(cid, back)) << cid;
        EXPECT_EQ(back, unit);
        ++checked;
    }
    EXPECT_GT(checked, 10);
    // A CID at or past the glyph count has no glyph.
    GFCMapCID past(GString("Past-H"));
    past.GetCIDImp().AddCodespaceRange(GCharCodeRange(0x0000, 0xFFFF, 2));
    past.GetCIDImp().AddCIDChar(GCharCode(static_cast<uint16_t>(0x41)), font.GetGlyphCount());
    encoding.SetCIDMap(past);
    EXPECT_FALSE(encoding.CodeToGID(GCharCode(static_cast<uint16_t>(0x41)), gid));
}
