// Type 1 charstrings rewritten as Type 2: one-glyph fonts for the number,
// stem, mask, flex and convertor rules, and the URW fonts against fontTools'
// Type 1 drawing and FreeType's Type 1 driver.

#include <ft2build.h>

#include "fonts/cff/GFCFFCharStringToType2.h"
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../fuzz/CharStringFuzzEntries.h"
#include "CFFTestSupport.h"
#include "FreeTypeOutline.h"
#include "fonts/cff/GFCFFCharStringOperators.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/cff/GFCFFReader.h"
#include "fonts/cff/GFCFFToCFF.h"
#include "fonts/encodings/GFMemoryInStream.h"
#include "support/FileTestSupport.h"
#include "support/TestPaths.h"

using namespace cfftest;
using vandrelfuzz::CharStringFont;

namespace {

// A Type 1 number.
std::string N(int v) {
    if (v >= -107 && v <= 107) return B({v + 139});
    if (v >= 108 && v <= 1131) return B({(v - 108) / 256 + 247, (v - 108) % 256});
    if (v <= -108 && v >= -1131) return B({(-v - 108) / 256 + 251, (-v - 108) % 256});
    return B({255}) + Be(static_cast<uint32_t>(v), 4);
}

std::string Op(int code) { return code >= 3072 ? B({12, code - 3072}) : B({code}); }

std::string S(const GBuffer& b) { return std::string(b.GetData(), b.GetLength()); }

std::string Hsbw(int sb, int w) { return N(sb) + N(w) + Op(13); }

// A Type 2 charstring as text: numbers, operator names, masks in hex.
std::string Disassemble(const GBuffer& bytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.GetData());
    const uint8_t* end = p + bytes.GetLength();
    std::string out;
    int stems = 0, operands = 0;
    auto word = [&](const std::string& w) { out += (out.empty() ? "" : " ") + w; };
    while (p < end) {
        const int b = *p;
        if (b == 28) {
            word(std::to_string(static_cast<int16_t>(p[1] << 8 | p[2])));
            p += 3;
            ++operands;
        } else if (b >= 32 && b <= 246) {
            word(std::to_string(b - 139));
            p += 1;
            ++operands;
        } else if (b >= 247 && b <= 254) {
            word(std::to_string(b <= 250 ? (b - 247) * 256 + p[1] + 108 : -(b - 251) * 256 - p[1] - 108));
            p += 2;
            ++operands;
        } else if (b == 255) {
            const int32_t v =
                static_cast<int32_t>(uint32_t{p[1]} << 24 | uint32_t{p[2]} << 16 | p[3] << 8 | p[4]);
            word(S(GBuffer(v / 65536.0)));
            p += 5;
            ++operands;
        } else {
            const int code = b == 12 ? 3072 + p[1] : b;
            p += b == 12 ? 2 : 1;
            GBuffer name;
            GFCFFGetOperatorName(static_cast<uint16_t>(code), name);
            if (code == 1 || code == 3 || code == 18 || code == 23) stems += operands / 2;
            if (code == 19 || code == 20) {
                stems += operands / 2;
                std::string mask;
                for (int i = 0; i < (stems + 7) / 8; ++i)
                    mask += Hex(GBuffer(reinterpret_cast<const char*>(p++), 1));
                word(S(name) + ":" + mask);
            } else {
                word(S(name));
            }
            operands = 0;
        }
    }
    return out;
}

struct Converted {
    bool ok = false;
    std::string glyph;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::unique_ptr<GFCFFFontData> font;
};

Converted Convert(CharStringFont f, int32_t glyph = 0, bool check = true) {
    f.charStringType = 1;
    Converted c;
    GFReport read;
    c.font = vandrelfuzz::ReadCharStringFont(vandrelfuzz::BuildCharStringFont(f), read);
    if (!c.font) return c;
    GFCFFCharStringToType2 converter(c.font.get());
    GFReport report;
    c.ok = converter.ConvertAll(&report, check);
    c.errors = Errors(report);
    c.warnings = Warnings(report);
    const auto* charStrings =
        static_cast<const GFCFFIndex*>(c.font->GetTopDictIndex().GetAt(0)->FindByOperator(17));
    GBuffer bytes;
    charStrings->GetItem(glyph, bytes);
    c.glyph = Disassemble(bytes);
    return c;
}

CharStringFont One(const std::string& charString, const std::vector<std::string>& subrs = {}) {
    CharStringFont f;
    f.glyphs = {charString};
    f.localSubrs = subrs;
    return f;
}

TEST(GFCFFCharStringToType2Test, Numbers) {
    const std::pair<double, std::string> cases[] = {
        {0, "8b"},
        {107, "f6"},
        {-107, "20"},
        {108, "f7 00"},
        {-108, "fb 00"},
        {1131, "fa ff"},
        {-1131, "fe ff"},
        {1132, "1c 04 6c"},
        {-1132, "1c fb 94"},
        {32767, "1c 7f ff"},
        {-32768, "1c 80 00"},
        {32768, ""},
        {0.5, "ff 00 00 80 00"},
        {-0.5, "ff ff ff 80 00"},
        {1.0 / 3, "ff 00 00 55 55"},
        {-32768.5, ""},
        {32767.5, "ff 7f ff 80 00"},
        {1e300, ""},
    };
    for (const auto& [value, hex] : cases) {
        GBuffer out("x");
        EXPECT_EQ(GFCFFCharStringToType2::WriteNumber(value, out), !hex.empty()) << value;
        EXPECT_EQ(Hex(out.Mid(1, out.GetLength() - 1)), hex) << value;
    }
    const std::pair<double, const char*> texts[] = {{40000, "40000"}, {0.5, "0.5"}, {-2.25, "-2.25"},
                                                    {1e6, "1000000"}, {0, "0"},     {1.0 / 3, "0.333333"}};
    for (const auto& [value, text] : texts) EXPECT_EQ(S(GFCFFCharStringToType2::StringFromReal(value)), text);
}

TEST(GFCFFCharStringToType2Test, Glyphs) {
    std::string elevenStems;
    for (int i = 0; i < 11; ++i) elevenStems += N(10 * i) + N(5) + Op(1);
    std::string flex = N(0) + N(1) + Op(3088);
    const int moves[7][2] = {{10, 0}, {20, 30}, {30, 10}, {40, -40}, {20, -10}, {30, 10}, {10, 0}};
    for (const auto& m : moves) flex += N(m[0]) + N(m[1]) + Op(21) + N(0) + N(2) + Op(3088);
    const std::string flexEnd =
        N(50) + N(165) + N(5) + N(3) + N(0) + Op(3088) + Op(3089) + Op(3089) + Op(3105);
    struct Case {
        const char* name;
        CharStringFont font;
        std::string expected;
    } cases[] = {
        {"side bearing and width",
         One(Hsbw(50, 600) + N(10) + N(20) + Op(21) + N(5) + N(0) + Op(5) + Op(9) + Op(14)),
         "600 60 20 rmoveto 5 0 rlineto endchar"},
        {"hmoveto", One(Hsbw(0, 500) + N(25) + Op(22) + N(5) + Op(6) + Op(14)),
         "500 25 hmoveto 5 hlineto endchar"},
        {"vmoveto after a side bearing", One(Hsbw(30, 500) + N(40) + Op(4) + N(5) + Op(6) + Op(14)),
         "500 30 40 rmoveto 5 hlineto endchar"},
        {"line splitting",
         One(Hsbw(0, 500) + N(0) + N(5) + Op(3105) + N(10) + N(20) + N(30) + Op(6) + N(7) + Op(6) + Op(14)),
         "500 10 5 rlineto 20 30 vlineto 7 hlineto endchar"},
        {"sorted stems",
         One(Hsbw(7, 500) + N(100) + N(20) + Op(1) + N(50) + N(10) + Op(1) + N(30) + N(40) + Op(3) + N(100) +
             N(20) + Op(1) + N(0) + N(0) + Op(21) + N(5) + Op(6) + Op(14)),
         "500 50 10 40 20 hstem 37 40 vstem 7 hmoveto 5 hlineto endchar"},
        {"eleven stems", One(Hsbw(0, 500) + elevenStems + N(5) + Op(6) + Op(14)),
         "500 0 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 hstem 100 5 hstem 5 hlineto endchar"},
        {"hint replacement",
         One(Hsbw(0, 500) + N(100) + N(20) + Op(1) + N(5) + Op(6) + N(0) + N(1) + N(3) + Op(3088) + Op(3089) +
                 Op(10) + N(6) + Op(7) + Op(14),
             {N(200) + N(20) + Op(1) + N(30) + N(10) + Op(3) + Op(11)}),
         "500 100 20 80 20 hstemhm 30 10 vstemhm hintmask:80 5 hlineto hintmask:60 6 vlineto endchar"},
        {"stems replaced before drawing",
         One(Hsbw(0, 500) + N(100) + N(20) + Op(1) + N(0) + N(1) + N(3) + Op(3088) + Op(3089) + Op(10) +
                 N(6) + Op(7) + Op(14),
             {N(200) + N(20) + Op(1) + Op(11)}),
         "500 200 20 hstem 6 vlineto endchar"},
        {"counter control",
         One(Hsbw(0, 500) + N(1) + N(10) + N(20) + N(30) + N(-40) + N(0) + N(6) + N(13) + Op(3088) + N(5) +
             Op(6) + Op(14)),
         "500 10 20 70 40 hstemhm cntrmask:c0 hintmask:00 5 hlineto endchar"},
        {"hstem3",
         One(Hsbw(0, 500) + N(100) + N(20) + N(200) + N(20) + N(300) + N(20) + Op(3074) + N(5) + Op(6) +
             Op(14)),
         "500 100 20 80 20 80 20 hstem 5 hlineto endchar"},
        {"flex", One(Hsbw(0, 500) + N(5) + N(5) + Op(21) + flex + flexEnd + N(5) + Op(6) + Op(14)),
         "500 5 5 rmoveto 30 30 30 10 40 -40 20 -10 30 10 10 0 50 flex 5 hlineto endchar"},
        {"zero move",
         One(Hsbw(0, 500) + N(0) + N(0) + Op(21) + N(10) + N(0) + Op(5) + N(3) + N(3) + Op(21) + Op(14)),
         "500 0 hmoveto 10 0 rlineto endchar"},
        {"moves merge",
         One(Hsbw(0, 0) + N(1) + N(2) + Op(21) + N(3) + Op(22) + N(4) + Op(4) + N(1) + Op(6) + Op(14)),
         "4 6 rmoveto 1 hlineto endchar"},
        {"width 16.16", One(N(0) + N(1001) + N(2) + Op(3084) + Op(13) + N(1) + Op(6) + Op(14)),
         "500.5 1 hlineto endchar"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Converted r = Convert(c.font);
        EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        EXPECT_EQ(r.glyph, c.expected);
        EXPECT_TRUE(r.warnings.empty()) << r.warnings[0];
    }
}

TEST(GFCFFCharStringToType2Test, AccentsAreMerged) {
    CharStringFont f;
    for (int g = 0; g < 40; ++g) f.glyphs.push_back(Hsbw(0, 100) + Op(14));
    f.glyphs[34] = Hsbw(10, 500) + N(0) + N(0) + Op(21) + N(100) + N(0) + Op(5) + Op(9) + Op(14);
    f.glyphs[35] = Hsbw(20, 300) + N(0) + N(0) + Op(21) + N(0) + N(50) + Op(5) + Op(9) + Op(14);
    f.glyphs[1] = Hsbw(0, 600) + N(0) + N(100) + N(50) + N(65) + N(66) + Op(3078);
    const Converted r = Convert(f, 1);
    EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_EQ(r.glyph, "600 10 hmoveto 100 0 rlineto 10 50 rmoveto 0 50 rlineto endchar");
}

TEST(GFCFFCharStringToType2Test, FailedGlyphsLeaveTheFontAlone) {
    struct Case {
        const char* name;
        std::string charString;
        const char* error;
    } cases[] = {
        {"uninitialised get", Hsbw(0, 500) + N(3) + Op(3093) + N(10) + Op(5) + Op(14), "corrupt char string"},
        {"random in a split line", Hsbw(0, 500) + N(0) + N(5) + Op(3105) + Op(3095) + N(3) + Op(6) + Op(14),
         "corrupt char string"},
        {"flex delta",
         Hsbw(0, 500) + N(0) + N(1) + Op(3088) + N(40000) + N(0) + Op(21) + N(0) + N(2) + Op(3088) +
             [] {
                 std::string s;
                 for (int i = 0; i < 6; ++i) s += N(10) + N(0) + Op(21) + N(0) + N(2) + Op(3088);
                 return s;
             }() +
             N(50) + N(0) + N(0) + N(3) + N(0) + Op(3088) + Op(14),
         "40010 is not a valid number in a Type 2 charstring"},
        {"path operand", Hsbw(0, 500) + N(40000) + Op(6) + Op(14), "40000 is not a valid number"},
        {"pending move", Hsbw(0, 500) + N(40000) + Op(22) + N(1) + Op(6) + Op(14),
         "40000 is not a valid number"},
        {"width", Hsbw(0, 40000) + Op(14), "40000 is not a valid number"},
        {"stem", Hsbw(0, 500) + N(40000) + N(10) + Op(1) + N(1) + Op(6) + Op(14),
         "40000 is not a valid number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharStringFont f;
        f.glyphs = {Hsbw(0, 500) + N(1) + Op(6) + Op(14), c.charString};
        const Converted r = Convert(f, 0);
        EXPECT_FALSE(r.ok);
        bool found = false;
        for (const std::string& e : r.errors) found = found || e.find(c.error) != std::string::npos;
        EXPECT_TRUE(found) << (r.errors.empty() ? "none" : r.errors[0]);
        // Glyph 0 converted, yet nothing was rewritten.
        GBuffer first;
        static_cast<const GFCFFIndex*>(r.font->GetTopDictIndex().GetAt(0)->FindByOperator(17))
            ->GetItem(0, first);
        EXPECT_EQ(std::string(first.GetData(), first.GetLength()), Hsbw(0, 500) + N(1) + Op(6) + Op(14));
        EXPECT_GE(r.font->GetTopDictIndex().GetAt(0)->IndexOf(3078), 0);
    }
}

TEST(GFCFFCharStringToType2Test, WhatAConvertedFontKeeps) {
    CharStringFont f = One(Hsbw(0, 500) + N(0) + Op(10) + Op(14), {N(5) + Op(6) + Op(11)});
    f.globalSubrs = {Op(11)};
    Converted r = Convert(f);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.glyph, "500 5 hlineto endchar");
    const GFCFFDict* top = r.font->GetTopDictIndex().GetAt(0);
    EXPECT_LT(top->IndexOf(3078), 0);
    EXPECT_LT(static_cast<const GFCFFDict*>(top->FindByOperator(18))->IndexOf(19), 0);
    EXPECT_EQ(r.font->GetGlobalSubrIndex().GetIndexCount(), 0);
    // A sbw with a vertical advance: the warning, and only the horizontal
    // width written.
    r = Convert(One(N(0) + N(0) + N(500) + N(5) + Op(3079) + N(1) + Op(6) + Op(14)));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.glyph, "500 1 hlineto endchar");
    ASSERT_FALSE(r.warnings.empty());
    EXPECT_NE(r.warnings[0].find("vertical advancement component ignored"), std::string::npos);
}

// The bare CFF program of a converted fixture.
std::string Fixture(const std::string& name) {
    return fonttest::ReadBytes(std::string(testpaths::SourceDir()) + "/tests/fonts/fixtures/" + name +
                               "-T1.cff");
}

std::string ConvertAndWrite(const std::string& cff, std::vector<std::string>& errors,
                            std::vector<std::string>& warnings) {
    GFReport report;
    GFCFFReader reader(U(cff), U(cff) + cff.size(), true, -1);
    std::unique_ptr<GFCFFFontData> font = reader.ReadFont(&report);
    if (!font) return std::string();
    GFCFFCharStringToType2 converter(font.get());
    const bool ok = converter.ConvertAll(&report, true);
    errors = Errors(report);
    warnings = Warnings(report);
    if (!ok) return std::string();
    GFCFFToCFF writer(font.get());
    std::unique_ptr<GFMemoryInStream> out;
    if (!writer.Write(out, &report)) return std::string();
    return std::string(out->GetData(), out->GetLength());
}

TEST(GFCFFCharStringToType2Test, UrwFontsAgainstFontToolsAndFreeType) {
    FONTTEST_REQUIRE_FONT(fonttest::kUrwType1 + "NimbusSans-Regular.t1");
    filetest::TempFolder folder("/tmp", "t1tot2");
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const std::string name : {"NimbusSans-Regular", "NimbusRoman-Regular"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> errors, warnings;
        const std::string written = ConvertAndWrite(Fixture(name), errors, warnings);
        ASSERT_FALSE(written.empty()) << (errors.empty() ? "" : errors[0]);
        EXPECT_TRUE(errors.empty()) << errors[0];
        EXPECT_TRUE(warnings.empty()) << warnings[0];
        const std::string ours = folder.Native(name + ".cff");
        fonttest::WriteBytes(ours, written);

        // fontTools: the Type 1 original and our Type 2 charstring draw the
        // same outline.
        const char* script = R"(
import sys
from fontTools import t1Lib
from fontTools.cffLib import CFFFontSet
from fontTools.pens.recordingPen import RecordingPen
t1 = t1Lib.T1Font(sys.argv[1]); t1.parse()
glyphs = t1.getGlyphSet()
cff = CFFFontSet(); cff.decompile(open(sys.argv[2], 'rb'), None)
top = cff.topDictIndex[0]
bad = 0
for name in top.charset:
    a = RecordingPen(); glyphs[name].draw(a)
    b = RecordingPen(); top.CharStrings[name].draw(b)
    ops_a = [op for op, _ in a.value]; ops_b = [op for op, _ in b.value]
    pts_a = [p for _, args in a.value for p in args]; pts_b = [p for _, args in b.value for p in args]
    if ops_a != ops_b or len(pts_a) != len(pts_b) or any(abs(p[0] - q[0]) > 1/65536 or abs(p[1] - q[1]) > 1/65536 for p, q in zip(pts_a, pts_b)):
        bad += 1
        if bad < 3: print(name, a.value[:6], b.value[:6])
print('glyphs', len(top.charset), 'differing', bad)
)";
        std::string out;
        ASSERT_TRUE(fonttest::RunFontTools(folder.Native(), script,
                                           "'" + fonttest::kUrwType1 + name + ".t1' '" + ours + "'", out))
            << out;
        EXPECT_NE(out.find("differing 0"), std::string::npos) << out;

        // FreeType: its Type 1 driver on the original and its CFF driver on
        // ours give the same unhinted outlines and advances.
        FT_Face type1, cff;
        ASSERT_EQ(FT_New_Face(library, (fonttest::kUrwType1 + name + ".t1").c_str(), 0, &type1), 0);
        ASSERT_EQ(FT_New_Memory_Face(library, U(written), static_cast<FT_Long>(written.size()), 0, &cff), 0);
        ASSERT_EQ(cff->num_glyphs, type1->num_glyphs);
        int32_t differing = 0, compared = 0;
        for (FT_Long g = 0; g < cff->num_glyphs; ++g) {
            char glyphName[64];
            ASSERT_EQ(FT_Get_Glyph_Name(cff, static_cast<FT_UInt>(g), glyphName, sizeof glyphName), 0);
            const FT_UInt t1Glyph = FT_Get_Name_Index(type1, glyphName);
            if (FreeTypeOutline(type1, t1Glyph) != FreeTypeOutline(cff, static_cast<FT_UInt>(g))) {
                if (differing++ < 2)
                    ADD_FAILURE() << glyphName << "\n"
                                  << FreeTypeOutline(type1, t1Glyph) << "\n"
                                  << FreeTypeOutline(cff, static_cast<FT_UInt>(g));
            }
            ++compared;
        }
        EXPECT_EQ(differing, 0) << "of " << compared;
        FT_Done_Face(type1);
        FT_Done_Face(cff);
    }
    FT_Done_FreeType(library);
}

}  // namespace

namespace {

// Hint replacement whose stems all go unused: no masks of no stem after the
// width (which would read back as a lone operand before hintmask).
TEST(GFCFFCharStringToType2Test, ReplacementWithoutStemsWritesNoMasks) {
    const Converted r = Convert(One(Hsbw(0, 500) + N(5) + Op(6) + N(10) + N(20) + Op(1) + N(0) + N(1) + N(3) +
                                        Op(3088) + Op(3089) + Op(10) + N(6) + Op(7) + Op(14),
                                    {Op(11)}));
    EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_EQ(r.glyph, "500 5 hlineto 6 vlineto endchar");
}

}  // namespace
