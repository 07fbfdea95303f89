/*
 * Checks TrueType font handles from the outside: character and glyph lookups both ways, names,
 * symbol encodings, vertical forms, extracted font programs and the errors for unsuitable input.
 * In most tests a short Python script goes through Oracle to fontTools, its output is parsed into
 * maps or text, and the same question is then put to GFFontTrueType. MakeFont builds small fonts
 * for cases that installed fonts do not isolate, such as the exact limit for merging Mac Roman
 * codes. LookupDigest folds a face's lookups into one number, which is compared with recorded
 * values and between threads. Tests depend on installed fonts and tools, so many of them skip, or
 * pass over a font, when one is absent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <latch>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GInStream.h"
#include "base/io/GStreamUtils.h"
#include "fonts/encodings/GFParsedStream.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFFontCollection.h"
#include "fonts/objects/GFFontImp.h"
#include "fonts/objects/GFFontTrueType.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"

namespace {

// Ends in a slash because file names are appended to it directly.
const std::string kWineFonts = "/usr/share/wine/fonts/";
const std::string kVLGothic = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";
const std::string kZenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

std::string Str(const GString& s) { return fonttest::Text(GLocalizedString(s)); }

using fonttest::CodeOf;

// Lines of integers from a fontTools script.
std::vector<std::vector<int64_t>> Numbers(const std::string& out) { return fonttest::NumberLines(out); }

// A fontTools script over the font; false (skipped) without fontTools.
bool Oracle(const std::string& script, const std::string& args, std::string& out) {
    // Each call gets a folder object of its own, which lives until the script has finished.
    filetest::TempFolder folder("/tmp", "truetype");
    // The prelude has already imported sys and TTFont, so a script can start with its own
    // statements. The arguments are shell text: callers put single quotes around paths, and the
    // first one arrives as sys.argv[1].
    return fonttest::RunFontTools(folder.Native(),
                                  "import sys\nfrom fontTools.ttLib import TTFont\n" + script, args, out);
}

// The glyph of each code of the best Unicode cmap, as "code glyph" lines.
const char* kBestCmap =
    "t = TTFont(sys.argv[1])\n"
    "print(len(t['cmap'].tables))\n"
    "for c, n in sorted(t.getBestCmap().items()): print(c, t.getGlyphID(n))\n";

// The vertical substitutions of the first 'vrt2', else first 'vert'
// feature, as fontTools reads them.
const char* kVerticalForms =
    "t = TTFont(sys.argv[1])\n"
    "m = {}\n"
    "if 'GSUB' in t:\n"
    "  g = t['GSUB'].table\n"
    "  recs = g.FeatureList.FeatureRecord if g.FeatureList else []\n"
    "  f = next((r for r in recs if r.FeatureTag == 'vrt2'), None) or "
    "next((r for r in recs if r.FeatureTag == 'vert'), None)\n"
    "  for i in (f.Feature.LookupListIndex if f else []):\n"
    "    l = g.LookupList.Lookup[i]\n"
    "    if l.LookupType != 1: continue\n"
    "    for s in l.SubTable:\n"
    "      for a, b in s.mapping.items(): m[t.getGlyphID(a)] = t.getGlyphID(b)\n"
    "for a, b in sorted(m.items()): print(a, b)\n";

// A font of its own from fontBuilder: glyphs g0 to g<n-1> without glyph
// names in 'post', the cmap subtables given as Python code.
std::string MakeFont(const std::string& folder, const std::string& name, int glyphs,
                     const std::string& subtables, bool glyphNames = false) {
    // Receives the script's output, which serves only as the message if the build fails.
    std::string out;
    const std::string path = folder + "/" + name + ".ttf";
    // '.notdef' takes index 0, so g<i> is glyph i + 1 and the font holds n + 1 glyphs. The maps
    // given to sub() use glyph indices, not name numbers: {0x41: 1} leads to g0 and {0x43: 2} to
    // g1. The glyphs share one triangle and one width, since only the mappings and names matter
    // here. The cmap table is put in by hand after the builder's empty one, which keeps exactly
    // the subtables that the caller listed, in that order.
    const std::string script =
        "from fontTools.fontBuilder import FontBuilder\n"
        "from fontTools.pens.ttGlyphPen import TTGlyphPen\n"
        "from fontTools.ttLib import newTable\n"
        "from fontTools.ttLib.tables._c_m_a_p import CmapSubtable\n"
        "n = " +
        std::to_string(glyphs) +
        "\n"
        "names = ['.notdef'] + ['g%d' % i for i in range(n)]\n"
        "fb = FontBuilder(1000, isTTF=True)\n"
        "fb.setupGlyphOrder(names)\n"
        "fb.setupCharacterMap({})\n"
        "pen = TTGlyphPen(None); pen.moveTo((0, 0)); pen.lineTo((0, 500)); pen.lineTo((500, 0)); "
        "pen.closePath()\n"
        "fb.setupGlyf({x: pen.glyph() for x in names})\n"
        "fb.setupHorizontalMetrics({x: (500, 0) for x in names})\n"
        "fb.setupHorizontalHeader(ascent=800, descent=-200)\n"
        "fb.setupNameTable({'familyName': 'Fixture', 'styleName': 'Regular'})\n"
        "fb.setupOS2()\n"
        "fb.setupPost(keepGlyphNames=" +
        std::string(glyphNames ? "True" : "False") +
        ")\n"
        "def sub(fmt, p, e, m):\n"
        "  s = CmapSubtable.newSubtable(fmt); s.platformID = p; s.platEncID = e; s.language = 0\n"
        "  s.cmap = {c: names[g] for c, g in m.items()}; return s\n"
        "cmap = newTable('cmap'); cmap.tableVersion = 0\n"
        "cmap.tables = [" +
        subtables +
        "]\n"
        "fb.font['cmap'] = cmap\n"
        "fb.save(sys.argv[1])\n";
    // A failed script is reported without ending the test, and the path is returned all the same.
    // Callers therefore ask HaveFont before they open it.
    EXPECT_TRUE(Oracle(script, "'" + path + "'", out)) << out;
    return path;
}

}  // namespace

// Compares the forward lookup with the best cmap in the three modes, then goes back from glyph to
// code, and ends with names and the range check on glyph indices.
TEST(GFFontTrueTypeTest, DejaVuUnicodeTablesEqualFontTools) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    std::string out;
    if (!Oracle(kBestCmap, "'" + fonttest::kDejaVuSans + "'", out)) GTEST_SKIP() << "no fontTools";
    const GFFontTrueType font{GPathName(fonttest::kDejaVuSans.c_str())};
    std::map<int64_t, int64_t> cmap;
    // The value -1 cannot be a real count, so a missing count line makes the later comparison
    // fail.
    int64_t subtables = -1;
    for (const auto& line : Numbers(out)) {
        // The script prints the subtable count alone on a line and the mappings as pairs, so the
        // number of integers tells the two apart.
        if (line.size() == 2) cmap[line[0]] = line[1];
        if (line.size() == 1) subtables = line[0];
    }
    // Guards the rest of the test: an empty or cut-off script output would make the loops below
    // pass without checking much, and rbegin() needs a map that is not empty.
    ASSERT_GT(cmap.size(), 5000u);
    // The lookups above U+FFFF further down need a font that has such codes.
    EXPECT_GT(cmap.rbegin()->first, 0xFFFF);
    for (int32_t mode = 0; mode <= 2; ++mode) {
        // Mismatches are counted, so a broken table gives one failure per mode instead of
        // thousands.
        int32_t wrong = 0;
        for (const auto& [code, glyph] : cmap) {
            int32_t ours = -1;
            if (!font.GetGlyphIndexFromUnicode(static_cast<uint32_t>(code), mode, ours) || ours != glyph)
                ++wrong;
        }
        EXPECT_EQ(wrong, 0) << mode;
        // Every glyph of the cmap answers one of its own codes.
        for (const auto& [code, glyph] : cmap) {
            uint32_t value = 0;
            // Several codes can share a glyph, so the value returned need not be the code of this
            // loop step. It is enough that it leads to the same glyph. The ASSERT stops at the
            // first glyph without a value.
            ASSERT_TRUE(font.GetFontImp().GetGlyphUnicodes(static_cast<int32_t>(glyph), mode, value));
            EXPECT_EQ(cmap[value], glyph) << code;
        }
    }
    // Above U+FFFF: the glyph of the highest code and back.
    const auto highest = static_cast<uint32_t>(cmap.rbegin()->first);
    int32_t high = -1;
    ASSERT_TRUE(font.GetGlyphIndexFromUnicode(highest, 0, high));
    uint32_t value = 0;
    EXPECT_TRUE(font.GetGlyphUnicodes(high, 0, value));
    EXPECT_EQ(value, highest);
    EXPECT_EQ(font.GetSymbolicState(), 1);  // a (1, 0) subtable beside (3, 1)
    EXPECT_EQ(font.GetCMapTableCount(), subtables);
    EXPECT_TRUE(font.HasCharMap(3, 1));
    EXPECT_FALSE(font.HasCharMap(3, 0));
    EXPECT_TRUE(font.GetTrueTypeImp().HasGlyphNames());
    // The name of the Unicode value before the 'post' name; by name back.
    GBuffer name;
    int32_t a = -1;
    ASSERT_TRUE(font.GetGlyphIndexFromUnicode(0x41, 0, a));
    EXPECT_TRUE(font.GetGlyphName(a, 0, name));
    EXPECT_EQ(name, GBuffer("A"));
    EXPECT_EQ(font.GetGlyphIndexFromName(GBuffer("A"), 2), a);
    // Room for 'u', at most six hexadecimal digits of a Unicode code and the closing zero.
    char highName[16];
    std::snprintf(highName, sizeof highName, "u%X", highest);
    EXPECT_EQ(font.GetGlyphIndexFromName(GBuffer(highName), 0), high);
    // Valid indices end at count - 1, so the count itself is the first one to be refused.
    EXPECT_EQ(CodeOf([&] { font.GetGlyphName(font.GetGlyphCount(), 0, name); }), 700050);
}

// Pins the limit from both sides: 25 disagreeing glyphs still let the Mac Roman codes into the
// primary tables, 26 keep them out.
TEST(GFFontTrueTypeTest, MacRomanSetApartAbove25Disagreements) {
    filetest::TempFolder folder("/tmp", "macroman");
    // Glyph i: U+0041 + i in (0, 3); byte 0x41 + i in (1, 0), or 0x61 + i
    // for the first k glyphs, which then disagree.
    struct Case {
        // How many glyphs have a Mac Roman code that differs from their Unicode code.
        int disagreements;
        // Whether the Mac Roman codes are expected outside the primary tables.
        bool apart;
    } cases[] = {{25, false}, {26, true}};
    for (const Case& c : cases) {
        const std::string k = std::to_string(c.disagreements);
        // The Unicode subtable covers U+0041 to U+005E, so 0x61 can be found only through the Mac
        // Roman one. With k = 25 the bytes are 0x61 to 0x79 for glyphs 1 to 25 and 0x5A to 0x5E
        // for glyphs 26 to 30. The two ranges do not meet, so no byte is given to two glyphs.
        const std::string path = MakeFont(folder.Native(), "mac" + k, 30,
                                          "sub(4, 0, 3, {0x41 + i: i + 1 for i in range(30)}), "
                                          "sub(0, 1, 0, {(0x61 + i if i < " +
                                              k + " else 0x41 + i): i + 1 for i in range(30)})");
        if (!fonttest::HaveFont(path)) continue;
        SCOPED_TRACE(c.disagreements);
        const GFFontTrueType font{GPathName(path.c_str())};
        int32_t glyph = -1;
        uint32_t value = 0;
        // Lookup mode 1 always finds the Mac Roman view.
        EXPECT_TRUE(font.GetGlyphIndexFromUnicode(0x61, 1, glyph));
        EXPECT_EQ(glyph, 1);
        // Mode 0 sees Mac Roman only when it went into the primary tables.
        EXPECT_EQ(font.GetGlyphIndexFromUnicode(0x61, 0, glyph), !c.apart);
        EXPECT_TRUE(font.GetGlyphUnicodes(1, 0, value));
        // Glyph 1 is U+0041 in one subtable and 0x61 in the other. Once merged, the Mac Roman
        // value is the one returned; set apart, the Unicode value stays.
        EXPECT_EQ(value, c.apart ? 0x41u : 0x61u);
        EXPECT_TRUE(font.GetGlyphUnicodes(1, 1, value));
        EXPECT_EQ(value, 0x61u);
        // Mode 2 falls back on the secondary tables.
        EXPECT_TRUE(font.GetGlyphIndexFromUnicode(0x61, 2, glyph));
        EXPECT_EQ(glyph, 1);
        // The state does not depend on the limit: a (1, 0) subtable beside a Unicode one gives 1
        // in both cases.
        EXPECT_EQ(font.GetSymbolicState(), 1);
    }
}

// Where a glyph has several candidates for its value or its name, these checks fix which one wins.
// The second half does the same for the codes of a symbol font.
TEST(GFFontTrueTypeTest, PreferencesBetweenValues) {
    filetest::TempFolder folder("/tmp", "prefer");
    // Glyph 1 has U+E000 and U+0042 in (3, 1); glyph 2 is named "g1" in
    // 'post' but has U+0043 in the cmap; glyph 3 has only its name.
    const std::string path =
        MakeFont(folder.Native(), "prefer", 3, "sub(4, 3, 1, {0xE000: 1, 0x42: 1, 0x43: 2})", true);
    if (!fonttest::HaveFont(path)) return;
    const GFFontTrueType font{GPathName(path.c_str())};
    uint32_t value = 0;
    EXPECT_TRUE(font.GetGlyphUnicodes(1, 0, value));
    // An ordinary character is preferred to the private use value U+E000, although both lead to
    // glyph 1.
    EXPECT_EQ(value, 0x42u);
    EXPECT_TRUE(font.GetGlyphUnicodes(2, 0, value));
    EXPECT_EQ(value, 0x43u);
    GBuffer name;
    EXPECT_TRUE(font.GetGlyphName(2, 0, name));
    // The cmap value U+0043 gives the name "C" and outranks the 'post' name "g1".
    EXPECT_EQ(name, GBuffer("C"));
    EXPECT_TRUE(font.GetGlyphName(3, 0, name));
    // Without a cmap value the 'post' name is what remains. Glyph 3 is called g2 because '.notdef'
    // shifts the indices by one.
    EXPECT_EQ(name, GBuffer("g2"));
    // With a (3, 1) subtable and no (1, 0) beside it the state is 0, and such a font has no
    // built-in encoding.
    EXPECT_EQ(font.GetSymbolicState(), 0);
    GArray<int32_t> table;
    EXPECT_FALSE(font.GetBuiltInEncoding(table));
    // A symbol font with only (3, 0) and (1, 0): the 0xF0xx codes make the
    // built-in encoding, a code 0x41 is not one of them.
    const std::string symbol =
        MakeFont(folder.Native(), "symbol", 4,
                 "sub(4, 3, 0, {0xF020: 1, 0xF0FF: 2, 0x41: 3}), sub(0, 1, 0, {0x20: 1})");
    if (!fonttest::HaveFont(symbol)) return;
    const GFFontTrueType symbolic{GPathName(symbol.c_str())};
    EXPECT_EQ(symbolic.GetSymbolicState(), 2);
    ASSERT_TRUE(symbolic.GetBuiltInEncoding(table));
    ASSERT_EQ(table.GetCount(), 256);
    // The low byte of a 0xF0xx code is the index: 0xF020 puts glyph 1 at 0x20 and 0xF0FF puts
    // glyph 2 at 0xFF. The other entries stay -1, including 0x41, whose glyph 3 was mapped from
    // the plain code.
    for (int32_t c = 0; c < 256; ++c) EXPECT_EQ(table[c], c == 0x20 ? 1 : c == 0xFF ? 2 : -1) << c;
    // The Mac Roman pairs are set apart: mode 1 finds the space.
    int32_t glyph = -1;
    // There is a single Mac Roman pair, so the limit of 25 disagreements cannot be what keeps it
    // out of mode 0 here.
    EXPECT_FALSE(symbolic.GetGlyphIndexFromUnicode(0x20, 0, glyph));
    EXPECT_TRUE(symbolic.GetGlyphIndexFromUnicode(0x20, 1, glyph));
    EXPECT_EQ(glyph, 1);
}

// Repeats the check of the built-in encoding on real symbol fonts, with the expected table taken
// from their (3, 0) subtable.
TEST(GFFontTrueTypeTest, WineSymbolFontsAgainstFontTools) {
    for (const char* file : {"wingding.ttf", "marlett.ttf"}) {
        std::string path = kWineFonts + file;
        FONTTEST_REQUIRE_FONT(path);
        SCOPED_TRACE(file);
        std::string out;
        // Keeps the codes 0xF000 to 0xF0FF and prints their low byte, so 0xF041 becomes 65. The
        // first number of a line is thus a valid index into the 256 entries below.
        if (!Oracle("t = TTFont(sys.argv[1])\n"
                    "s = t['cmap'].getcmap(3, 0)\n"
                    "for c, n in sorted(s.cmap.items()):\n"
                    "  if c >> 8 == 0xF0: print(c & 0xFF, t.getGlyphID(n))\n",
                    "'" + path + "'", out))
            GTEST_SKIP() << "no fontTools";
        // Codes that the script does not print must come back as -1, the mark for an unused code.
        std::vector<int32_t> expected(256, -1);
        for (const auto& line : Numbers(out)) {
            if (line.size() == 2) expected[static_cast<size_t>(line[0])] = static_cast<int32_t>(line[1]);
        }
        const GFFontTrueType font{GPathName(path.c_str())};
        EXPECT_EQ(font.GetSymbolicState(), 2);
        GArray<int32_t> table;
        ASSERT_TRUE(font.GetBuiltInEncoding(table));
        ASSERT_EQ(table.GetCount(), 256);
        for (int32_t c = 0; c < 256; ++c) EXPECT_EQ(table[c], expected[static_cast<size_t>(c)]) << c;
    }
}

// Both sides are written as the same five lines of text and compared as a whole: the names,
// manufacturer, designer, notice and italic angle. The order of the lines must match between the
// script and the code that builds them.
TEST(GFFontTrueTypeTest, NamesAndStylesEqualFontTools) {
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    struct Case {
        std::string file;
        // The expected answer of IsSerif.
        bool serif;
    } cases[] = {{"DejaVuSans.ttf", false},          {"DejaVuSerif.ttf", true},
                 {"DejaVuSans-Oblique.ttf", false},  {"DejaVuSerif-BoldItalic.ttf", true},
                 {"DejaVuSansMono-Bold.ttf", false}, {"DejaVuSerifCondensed-Italic.ttf", true}};
    // The first convertible record of each name ID, the full names in order
    // and once each, and the 'post' italic angle.
    const char* script =
        "t = TTFont(sys.argv[1])\n"
        "ok = lambda r: (r.platformID, r.platEncID) in ((0, 3), (0, 4), (3, 1), (1, 0))\n"
        "first = lambda i: next((r.toUnicode().replace('\\n', '|') for r in t['name'].names "
        "if r.nameID == i and ok(r)), '-')\n"
        "full = []\n"
        "for r in t['name'].names:\n"
        "  if r.nameID in (4, 20) and ok(r) and r.toUnicode() not in full: full.append(r.toUnicode())\n"
        "print('|'.join([t['name'].getDebugName(6)] + full))\n"
        "print(first(8)); print(first(9)); print(first(0))\n"
        "print(t['post'].italicAngle)\n";
    for (const Case& c : cases) {
        const std::string path = dejavu + c.file;
        FONTTEST_REQUIRE_FONT(path);
        SCOPED_TRACE(c.file);
        std::string out;
        if (!Oracle(script, "'" + path + "'", out)) GTEST_SKIP() << "no fontTools";
        const GFFontTrueType font{GPathName(path.c_str())};
        GArray<GString> names;
        font.GetNames(names);
        std::string ours;
        // The PostScript name is expected first, followed by the full names, joined with '|' as in
        // the script.
        for (int32_t i = 0; i < names.GetCount(); ++i) ours += (i ? "|" : "") + Str(names[i]);
        GString text;
        // The getter runs as the argument, before the body, so text is already filled when it is
        // read. A missing value becomes "-", and line breaks inside a value become '|', which
        // keeps each value on one line as the script does.
        auto or_dash = [&](bool found) {
            std::string line = found ? Str(text) : std::string("-");
            std::replace(line.begin(), line.end(), '\n', '|');
            return line;
        };
        ours += "\n" + or_dash(font.GetManufacturer(text));
        ours += "\n" + or_dash(font.GetDesigner(text));
        ours += "\n" + or_dash(font.GetNotice(text));
        std::ostringstream angle;
        // The angle goes through a stream on both sides, because Python writes 0.0 where a stream
        // writes 0. Comparing the raw texts would fail on equal numbers.
        angle << font.GetItalicAngle();
        ours += "\n" + angle.str() + "\n";
        std::istringstream theirs(out);
        std::string line, expected;
        // The first four lines are taken over as they are; the fifth is the angle and is converted
        // below.
        for (int i = 0; i < 4 && std::getline(theirs, line); ++i) expected += line + "\n";
        std::getline(theirs, line);
        std::ostringstream angleTheirs;
        angleTheirs << std::stod(line);
        expected += angleTheirs.str() + "\n";
        EXPECT_EQ(ours, expected);
        EXPECT_EQ(font.IsSerif(), c.serif);
        EXPECT_FALSE(font.IsScript());
        EXPECT_FALSE(font.IsSmallCap());
        EXPECT_FALSE(font.GetVendorName(text));  // the vendor registry is empty
    }
}

// Writes each member of a collection out as a font file and opens it again, both with
// GFFontTrueType and with fontTools, to show that the extracted program needs nothing from the
// collection.
TEST(GFFontTrueTypeTest, CollectionMemberProgramsStandAlone) {
    FONTTEST_REQUIRE_FONT(kZenHei);
    const GFFontCollection collection{GPathName(kZenHei.c_str())};
    // A collection with a single face would not show that members are told apart.
    ASSERT_GT(collection.GetFaceCount(), 1);
    filetest::TempFolder folder("/tmp", "members");
    for (int32_t i = 0; i < collection.GetFaceCount(); ++i) {
        SCOPED_TRACE(i);
        const GFFontTrueType member(collection.GetMember(i));
        // The caller owns the stream that GetFontProgram puts here.
        std::unique_ptr<GInStream> program;
        GName kind;
        member.GetFontProgram(program, kind);
        EXPECT_EQ(kind, GFStreamKind::FontTrueType());
        GBuffer bytes;
        GStreamUtils::ReadAll(*program, bytes);
        const std::string file = folder.Native() + "/member" + std::to_string(i) + ".ttf";
        // The length is passed along because font data contains zero bytes, at which a plain C
        // string would end.
        fonttest::WriteBytes(file, std::string(bytes.GetData(), bytes.GetLength()));
        // FreeType opens it as a font of its own, with the member's glyphs.
        const GFFontTrueType alone{GPathName(file.c_str())};
        EXPECT_EQ(alone.GetGlyphCount(), member.GetGlyphCount());
        EXPECT_EQ(Str(alone.GetPostScriptName()), Str(member.GetPostScriptName()));
        // fontTools reads the member's tables in it; only head's
        // checkSumAdjustment is new.
        std::string out;
        // With checkChecksums=2 fontTools raises an error on a wrong table checksum, so the script
        // fails instead of printing. The raw function cuts bytes 8 to 11 out of 'head', where the
        // adjustment lies, and leaves the other tables whole.
        if (!Oracle("from fontTools.ttLib import TTCollection\n"
                    "a = TTFont(sys.argv[1], checkChecksums=2)\n"
                    "b = TTCollection(sys.argv[2]).fonts[int(sys.argv[3])]\n"
                    "raw = lambda f, k: f.reader[k][:8] + f.reader[k][12:] if k == 'head' else f.reader[k]\n"
                    "print(sorted(a.reader.keys()) == sorted(b.reader.keys()), "
                    "[k for k in b.reader.keys() if raw(a, k) != raw(b, k)])\n",
                    "'" + file + "' '" + kZenHei + "' " + std::to_string(i), out))
            GTEST_SKIP() << "no fontTools";
        // True means both have the same set of tables; the empty list means none of them differs
        // in its bytes.
        EXPECT_EQ(out, "True []\n");
    }
    // A file holding one plain font is refused as a collection.
    EXPECT_EQ(CodeOf([] { GFFontCollection none{GPathName(fonttest::kDejaVuSans.c_str())}; }), 700029);
}

// Checks the mapping of glyphs to their vertical forms for the whole font, then how those forms
// take part in the Unicode lookups.
TEST(GFFontTrueTypeTest, VerticalFormsEqualFontTools) {
    struct Case {
        std::string path;
        // The number of substitutions expected in the font. It keeps an empty script result from
        // agreeing with a font that maps nothing.
        size_t pairs;
    } cases[] = {{fonttest::kIpaexGothic, 212}, {kVLGothic, 35}};
    for (const Case& c : cases) {
        FONTTEST_REQUIRE_FONT(c.path);
        SCOPED_TRACE(c.path);
        std::string out;
        if (!Oracle(kVerticalForms, "'" + c.path + "'", out)) GTEST_SKIP() << "no fontTools";
        std::map<int64_t, int64_t> forms;
        for (const auto& line : Numbers(out)) {
            if (line.size() == 2) forms[line[0]] = line[1];
        }
        EXPECT_EQ(forms.size(), c.pairs);
        const GFFontTrueType font{GPathName(c.path.c_str())};
        EXPECT_TRUE(font.HasVerticalGlyphs(1));
        // The argument is the writing direction: 1 looks for vertical forms, while 0 has none and
        // leaves glyphs unchanged.
        EXPECT_FALSE(font.HasVerticalGlyphs(0));
        const int32_t count = font.GetGlyphCount();
        for (int32_t g = 0; g < count; ++g) {
            auto found = forms.find(g);
            // A glyph without a substitution maps to itself.
            const uint32_t expected = found == forms.end() ? static_cast<uint32_t>(g) : found->second;
            // These are fatal checks, so a wrong table stops at the first glyph instead of
            // reporting thousands.
            ASSERT_EQ(font.MapCharCode(static_cast<uint32_t>(g), 1), expected) << g;
            ASSERT_EQ(font.MapCharCode(static_cast<uint32_t>(g), 0), static_cast<uint32_t>(g));
        }
        // A vertical form without a cmap entry of its own takes the value
        // of its horizontal glyph; the value still leads to the horizontal.
        for (const auto& [horizontal, vertical] : forms) {
            uint32_t h = 0, v = 0;
            // A horizontal glyph without a Unicode value has none to pass on to its vertical form,
            // so the pair says nothing here.
            if (!font.GetGlyphUnicodes(static_cast<int32_t>(horizontal), 0, h)) continue;
            EXPECT_TRUE(font.GetGlyphUnicodes(static_cast<int32_t>(vertical), 0, v));
            int32_t back = -1;
            EXPECT_TRUE(font.GetGlyphIndexFromUnicode(h, 0, back));
            // Both glyphs may share the value h, but the forward lookup must not end at the
            // vertical one, or horizontal text would show vertical forms.
            EXPECT_NE(back, vertical);
        }
    }
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GFFontTrueType sans{GPathName(fonttest::kDejaVuSans.c_str())};
    EXPECT_FALSE(sans.HasVerticalGlyphs(1));
    // Without vertical forms, asking for direction 1 still works and changes nothing.
    EXPECT_EQ(sans.MapCharCode(36, 1), 36u);
}

// Compares only whether a font has vertical forms, with otfinfo as a second source beside
// fontTools.
TEST(GFFontTrueTypeTest, VerticalMapsWhereOtfinfoListsTheFeature) {
    std::vector<std::string> files = {fonttest::kDejaVuSans,
                                      fonttest::kIpaexGothic,
                                      kVLGothic,
                                      "/usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf",
                                      "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                                      kWineFonts + "wingding.ttf",
                                      kWineFonts + "tahoma.ttf",
                                      kWineFonts + "courier.ttf"};
    for (const std::string& path : files) {
        if (!fonttest::HaveFont(path)) continue;
        // The features of every script and language system.
        std::string out;
        // The first otfinfo call lists the scripts, of which cut keeps the tag column. The loop
        // then asks for the features of each, and the last call asks without a script. Asking only
        // once could miss a feature that is registered under another script.
        if (!tooltest::RunTool("for s in $(otfinfo -s '" + path +
                                   "' | cut -f1); do otfinfo --script=$s -f '" + path +
                                   "'; done 2>/dev/null; otfinfo -f '" + path + "'",
                               out)) {
            TOOLTEST_ORACLE_UNAVAILABLE("otfinfo (lcdf-typetools) not available");
        }
        // The tab after the tag ties the match to the tag column, so a description containing the
        // word does not count.
        const bool listed =
            out.find("vert\t") != std::string::npos || out.find("vrt2\t") != std::string::npos;
        const GFFontTrueType font{GPathName(path.c_str())};
        EXPECT_EQ(font.HasVerticalGlyphs(1), listed) << path << "\n" << out;
    }
}

// A digest of a face's lookups both ways and its glyph names, in every
// lookup mode.
uint64_t LookupDigest(const GFFontTrueType& font) {
    uint64_t digest = 14695981039346656037ull;
    // Xor followed by multiplication makes the result depend on the order of the values as well as
    // on the values. The arithmetic is unsigned and wraps. Changing what is mixed in, or its
    // order, makes the recorded digests below useless.
    auto mix = [&](uint64_t v) { digest = (digest ^ v) * 1099511628211ull; };
    for (int32_t mode = 0; mode < 3; ++mode) {
        for (int32_t g = 0; g < font.GetGlyphCount(); ++g) {
            uint32_t unicode = 0;
            // A failed lookup is mixed in as a value that is no Unicode code, so a lost mapping
            // changes the digest too.
            mix(font.GetGlyphUnicodes(g, mode, unicode) ? unicode : 0xFFFFFFFFu);
            GBuffer name;
            // Bytes are widened as unsigned, which gives the same digest whether char is signed or
            // not.
            if (font.GetGlyphName(g, mode, name))
                for (int32_t i = 0; i < name.GetLength(); ++i) mix(static_cast<uint8_t>(name.GetData()[i]));
            // Closes each glyph's name, so the names "A" and "B" differ from "AB" and an empty
            // one. It is mixed in for glyphs without a name as well.
            mix(0xFFFFFFFEu);
        }
        // Goes through each code up to U+FFFF, then takes every 97th from U+10000 on. That leaves
        // about 10800 probes above the 16-bit range instead of a million, which keeps the digest
        // affordable.
        for (uint32_t u = 0; u <= 0x10FFFF; u += u < 0x10000 ? 1 : 97) {
            int32_t glyph = -1;
            mix(font.GetGlyphIndexFromUnicode(u, mode, glyph) ? static_cast<uint32_t>(glyph) : 0xFFFFFFFFu);
        }
    }
    return digest;
}

// The installed faces' lookups answer as they did when the tables were first
// built: any change to how the tables are made keeps these digests.
TEST(GFFontTrueTypeTest, InstalledFaceLookupsKeepTheirAnswers) {
    // Some pairs share a digest, such as DejaVuSans and DejaVuSansCondensed. That is expected:
    // only mappings and names go into it, not outlines or widths. The values hold for the font
    // files they were taken from, so a font with other mappings or names needs new ones.
    const std::map<std::string, uint64_t> recorded = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf", 15253158571996568461ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 3466240100136141412ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf", 3938060543915331564ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf", 18099397784776958945ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf", 10580388510413252623ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 6594515369154404049ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf", 3466240100136141412ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-BoldOblique.ttf", 3938060543915331564ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Oblique.ttf", 10580388510413252623ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf", 6594515369154404049ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf", 11097059217139148332ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono-BoldOblique.ttf", 12104066002369595293ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Oblique.ttf", 4651191943730051765ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 475236716759954927ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", 7129744005767784789ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-BoldItalic.ttf", 15554575254729185012ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf", 17972160737766441567ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", 14648985783000520516ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-Bold.ttf", 7129744005767784789ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-BoldItalic.ttf", 15554575254729185012ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-Italic.ttf", 17972160737766441567ull},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed.ttf", 14648985783000520516ull},
        {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", 15265750424714308094ull},
        {"/usr/share/fonts/truetype/noto/NotoMono-Regular.ttf", 8258096541346004178ull},
        {"/usr/share/fonts/truetype/noto/NotoSansMono-Bold.ttf", 10240209100682577117ull},
        {"/usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf", 10240209100682577117ull},
        {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 11288839822179606082ull},
        {"/usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf", 3664174996912262838ull},
        {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 13894085260931872484ull},
        {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 11836409368149316267ull},
    };
    // Counts the fonts compared, so a run that found none is reported as skipped and not as
    // passed.
    int32_t checked = 0;
    for (const auto& [path, expected] : recorded) {
        if (!fonttest::HaveFont(path)) continue;
        uint64_t digest = 0;
        const GPathName name(path.c_str());
        if (path.ends_with(".ttc")) {
            const GFFontCollection collection(name);
            // Folds the faces together in order: two faces with digests a and b give a * 31 + b,
            // so swapping them shows.
            for (int32_t i = 0; i < collection.GetFaceCount(); ++i)
                digest = digest * 31 + LookupDigest(GFFontTrueType(collection.GetMember(i)));
        } else {
            digest = LookupDigest(GFFontTrueType(name));
        }
        EXPECT_EQ(digest, expected) << path;
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "none of the recorded fonts is installed";
}

// Threads asking one shared face for its tables at once build them once and
// all get the answers a face of its own gives.
TEST(GFFontTrueTypeConcurrentTest, SharedFaceTablesAnswerAlike) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GFFontTrueType shared{GPathName(fonttest::kDejaVuSans.c_str())};
    constexpr int kThreads = 4;
    // Holds the threads until all four have their copy, so that their first lookups overlap.
    // Without it one thread could finish before the next one starts.
    std::latch start(kThreads);
    // Sized beforehand and not resized later: each thread writes only its own element, which needs
    // no lock.
    std::vector<uint64_t> digests(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop changes it while threads run. The rest
        // is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            const GFFontTrueType mine = shared;
            start.arrive_and_wait();
            digests[t] = LookupDigest(mine);
        });
    }
    // The digests may be read only after the joins.
    for (std::thread& thread : threads) thread.join();
    const uint64_t alone = LookupDigest(GFFontTrueType(GPathName(fonttest::kDejaVuSans.c_str())));
    for (uint64_t digest : digests) EXPECT_EQ(digest, alone);
}

// Fixes which inputs a TrueType handle accepts and the error code for each refusal, both when
// constructing and when assigning.
TEST(GFFontTrueTypeTest, OnlyTrueTypeFontsMakeHandles) {
    const std::string otf = fonttest::kUrwOpenType + "NimbusSans-Regular.otf";
    const std::string pfb = fonttest::kUrwPfb + "NimbusSans-Regular.pfb";
    FONTTEST_REQUIRE_FONT(pfb);
    EXPECT_EQ(CodeOf([&] { GFFontTrueType t1{GPathName(pfb.c_str())}; }), 700025);
    // The OpenType font with CFF outlines is an extra case; its absence does not skip the test.
    if (fonttest::HaveFont(otf)) {
        EXPECT_EQ(CodeOf([&] { GFFontTrueType cff{GPathName(otf.c_str())}; }), 700025);
    }
    // Bytes that are no font give a different code from a readable font of another type.
    EXPECT_EQ(CodeOf([] { GFFontTrueType junk{std::make_unique<GBuffer>("junk")}; }), 700022);
    // The general handle opens the Type 1 font, so the refusals around it come from the TrueType
    // handle.
    const GFFont type1{GPathName(pfb.c_str())};
    EXPECT_FALSE(GFFontTrueType::IsTypeOf(type1));
    GFFontTrueType font;
    EXPECT_EQ(CodeOf([&] { font.Assign(type1); }), 700025);
    // The handle is still empty after the refused assignment. It counts as TrueType by its type,
    // but using it fails, as the next check shows.
    EXPECT_TRUE(GFFontTrueType::IsTypeOf(font));
    EXPECT_EQ(CodeOf([&] { font.MapCharCode(1, 1); }), 700010);
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GFFont sans{GPathName(fonttest::kDejaVuSans.c_str())};
    EXPECT_TRUE(GFFontTrueType::IsTypeOf(sans));
    // A general handle is accepted once the font behind it is TrueType.
    font = GFFontTrueType(sans);
    EXPECT_EQ(font.GetType(), GFStreamKind::FontTrueType());
    EXPECT_TRUE(font.GetImplementation()->IsKindOf(GFStreamKind::Font()));
    // This count belongs to the installed DejaVu Sans and changes with another release of the
    // font.
    EXPECT_EQ(font.GetGlyphCount(), 6253);
}

namespace {

// Whether each glyph exists, answered from the tables, agrees with loading
// it: glyphs outside 'glyf' and empty ones load, a composite naming a glyph
// past the font's does not, nor one that reaches itself, directly or through
// others; one nested deeply does, also through a component met before.
TEST(GFFontTrueTypeTest, GlyphExistenceFromTheTablesAgreesWithLoading) {
    const std::string broken =
        std::string(testpaths::SourceDir()) + "/tests/fonts/fixtures/tt-composite-bad-component.ttf";
    const std::string loops =
        std::string(testpaths::SourceDir()) + "/tests/fonts/fixtures/tt-composite-loops.ttf";
    struct Case {
        std::string path;
        // Glyph indices that must not exist, in ascending order, because the loop below collects
        // them that way.
        std::vector<int32_t> missing;
    };
    const std::vector<Case> cases = {
        {broken, {3}},
        {loops, {2, 3, 4, 5}},
        {std::string(testpaths::SourceDir()) + "/tests/fonts/fixtures/tt-empty-glyphs.ttf", {}},
        {fonttest::kDejaVuSans, {}},
        {"/usr/share/fonts/truetype/noto/NotoMono-Regular.ttf", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (!fonttest::HaveFont(c.path)) continue;
        const GFFontTrueType font{GPathName(c.path.c_str())};
        // A second handle does the loading, so that the first one can be shown to have loaded
        // nothing.
        const GFFontTrueType loaded{GPathName(c.path.c_str())};
        std::vector<int32_t> missing;
        for (int32_t g = 0; g < font.GetGlyphCount(); ++g) {
            const bool exists = font.HasGlyph(g);
            EXPECT_EQ(exists, loaded.GetGlyph(g).IsLoaded()) << g;
            if (!exists) missing.push_back(g);
        }
        EXPECT_EQ(missing, c.missing);
        // HasGlyph must answer from the tables alone; a count above zero would mean that it loaded
        // glyphs to find out.
        EXPECT_EQ(font.GetFontImp().GetLoadedGlyphCount(), 0);
        // Indices just outside both ends are answered with false and do not raise an error.
        EXPECT_FALSE(font.HasGlyph(-1));
        EXPECT_FALSE(font.HasGlyph(font.GetGlyphCount()));
    }
}

}  // namespace
