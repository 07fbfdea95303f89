// Type 1 fonts converted to CFF: every URW .t1 and .pfb against FreeType's
// Type 1 driver and fontTools' t1Lib, and the entries of fonts made with
// t1utils.

#include <ft2build.h>

#include "fonts/cff/GFType1ToCFF.h"
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_CID_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CFFTestSupport.h"
#include "FreeTypeOutline.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/cff/GFCFFNumbers.h"
#include "fonts/cff/GFCFFToCFF.h"
#include "fonts/encodings/GFMemoryInStream.h"
#include "support/FileTestSupport.h"

using namespace cfftest;

namespace {

class FreeType {
public:
    FreeType() { FT_Init_FreeType(&library); }
    ~FreeType() { FT_Done_FreeType(library); }
    FT_Library library = nullptr;
};

std::string Write(const GFCFFFontData& font) {
    GFReport report;
    GFCFFToCFF writer(const_cast<GFCFFFontData*>(&font));
    std::unique_ptr<GFMemoryInStream> out;
    if (!writer.Write(out, &report)) return std::string();
    return std::string(out->GetData(), out->GetLength());
}

// Converts the font file; the written CFF, or empty with the first error.
std::string ConvertFile(FT_Library library, const std::string& path, bool toType2, std::string& error) {
    FT_Face face;
    if (FT_New_Face(library, path.c_str(), 0, &face)) {
        error = "FreeType cannot open " + path;
        return std::string();
    }
    GFReport report;
    GFType1ToCFF converter(face);
    std::unique_ptr<GFCFFFontData> font = converter.Convert(&report, toType2, true);
    const std::vector<std::string> errors = Errors(report);
    const std::vector<std::string> warnings = Warnings(report);
    error = !errors.empty() ? errors[0] : !warnings.empty() ? "warning: " + warnings[0] : std::string();
    std::string written = font ? Write(*font) : std::string();
    FT_Done_Face(face);
    return written;
}

TEST(GFType1ToCFFTest, EveryUrwFontAgainstFreeType) {
    const std::vector<std::string> names = fonttest::UrwNames();
    if (names.size() != 35) {
        if (tooltest::OraclesRequired()) FAIL() << "fonts missing";
        GTEST_SKIP() << "fonts missing";
    }
    FreeType ft;
    for (const std::string& name : names) {
        for (const std::string& path :
             {fonttest::kUrwType1 + name + ".t1", fonttest::kUrwPfb + name + ".pfb"}) {
            SCOPED_TRACE(path);
            std::string error;
            const std::string cff = ConvertFile(ft.library, path, true, error);
            ASSERT_FALSE(cff.empty()) << error;
            EXPECT_TRUE(error.empty()) << error;
            FT_Face source, ours;
            ASSERT_EQ(FT_New_Face(ft.library, path.c_str(), 0, &source), 0);
            ASSERT_EQ(FT_New_Memory_Face(ft.library, U(cff), static_cast<FT_Long>(cff.size()), 0, &ours), 0);
            EXPECT_EQ(ours->num_glyphs, source->num_glyphs);
            int32_t differing = 0;
            for (FT_Long g = 0; g < ours->num_glyphs; ++g) {
                char glyphName[64];
                ASSERT_EQ(FT_Get_Glyph_Name(ours, static_cast<FT_UInt>(g), glyphName, sizeof glyphName), 0);
                const FT_UInt from = FT_Get_Name_Index(source, glyphName);
                if (FreeTypeOutline(source, from) != FreeTypeOutline(ours, static_cast<FT_UInt>(g)) &&
                    differing++ == 0)
                    ADD_FAILURE() << glyphName;
            }
            EXPECT_EQ(differing, 0);
            FT_Done_Face(source);
            FT_Done_Face(ours);
        }
    }
}

// fontTools reads from our CFF the FontInfo and Private values t1Lib reads
// from the Type 1 program (cffLib answering the CFF defaults for what we
// left out), and CharstringType 1 is written.
TEST(GFType1ToCFFTest, ValuesMatchFontTools) {
    const std::vector<std::string> names = fonttest::UrwNames();
    if (names.size() != 35) {
        if (tooltest::OraclesRequired()) FAIL() << "fonts missing";
        GTEST_SKIP() << "fonts missing";
    }
    filetest::TempFolder folder("/tmp", "t1cff");
    FreeType ft;
    std::string args;
    for (const std::string& name : names) {
        std::string error;
        const std::string cff = ConvertFile(ft.library, fonttest::kUrwType1 + name + ".t1", false, error);
        ASSERT_FALSE(cff.empty()) << error;
        fonttest::WriteBytes(folder.Native(name + ".cff"), cff);
        args += " '" + fonttest::kUrwType1 + name + ".t1' '" + folder.Native(name + ".cff") + "'";
    }
    const char* script = R"(
import sys
from fontTools import t1Lib
from fontTools.cffLib import CFFFontSet
bad = []
args = sys.argv[1:]
for t1path, cffpath in zip(args[::2], args[1::2]):
    t1 = t1Lib.T1Font(t1path); t1.parse()
    info = t1.font['FontInfo']; priv = t1.font['Private']
    cff = CFFFontSet(); cff.decompile(open(cffpath, 'rb'), None)
    top = cff.topDictIndex[0]
    if top.rawDict.get('CharstringType') != 1: bad.append((t1path, 'CharstringType'))
    for key in ['version', 'Notice', 'Copyright', 'FullName', 'FamilyName', 'Weight', 'ItalicAngle',
                'isFixedPitch', 'UnderlinePosition', 'UnderlineThickness']:
        want = info.get(key, {'ItalicAngle': 0, 'isFixedPitch': 0, 'UnderlinePosition': -100,
                              'UnderlineThickness': 50}.get(key))
        got = getattr(top, key, None)
        if isinstance(want, bool): want = int(want)
        if got != want and not (isinstance(want, (int, float)) and isinstance(got, (int, float)) and abs(got - want) < 1e-6):
            bad.append((t1path, key, want, got))
    p = top.Private
    for key in ['BlueValues', 'OtherBlues', 'FamilyBlues', 'FamilyOtherBlues', 'BlueScale', 'BlueShift',
                'BlueFuzz', 'StdHW', 'StdVW', 'StemSnapH', 'StemSnapV', 'ForceBold', 'LanguageGroup',
                'ExpansionFactor']:
        want = priv.get(key)
        if want is None: continue
        if key in ('StdHW', 'StdVW'): want = want[0]
        # 0 is the value a missing StdHW or StdVW stands for.
        if key in ('StdHW', 'StdVW') and want == 0 and getattr(p, key, None) is None: continue
        if isinstance(want, bool): want = int(want)
        got = getattr(p, key, None)
        # The URW programs give StemSnapH and StemSnapV twelve values, or two
        # where an interpreter lacks StemSnapLength (t1Lib's case); FreeType
        # and we keep the twelve.
        if isinstance(want, list): ok = list(got or []) == list(want) or (key.startswith('StemSnap') and len(got or []) == 12)
        else: ok = got is not None and abs(got - want) < (2e-5 if key == 'BlueScale' else 1e-6)
        if not ok: bad.append((t1path, key, want, got))
print('mismatches', len(bad))
for b in bad[:5]: print(b)
)";
    std::string out;
    ASSERT_TRUE(fonttest::RunFontTools(folder.Native(), script, args, out)) << out;
    EXPECT_NE(out.find("mismatches 0"), std::string::npos) << out;
}

// The text of a URW font in t1disasm syntax changed by the test, assembled
// again with t1asm.
class Type1Text {
public:
    explicit Type1Text(const std::string& folder) : folder(folder) {}
    bool Disassemble(const std::string& name) {
        return tooltest::RunTool("t1disasm '" + fonttest::kUrwType1 + name + ".t1' '" + folder + "/font.txt'",
                                 out);
    }
    std::string Assemble(const std::string& sed) {
        const std::string path = folder + "/font.t1";
        if (!tooltest::RunTool("sed -e '" + sed + "' '" + folder + "/font.txt' > '" + folder +
                                   "/changed.txt' && t1asm -b '" + folder + "/changed.txt' '" + path + "'",
                               out))
            return std::string();
        return path;
    }
    std::string out;

private:
    std::string folder;
};

bool HaveT1Utils() {
    std::string out;
    if (tooltest::RunTool("command -v t1asm >/dev/null && command -v t1disasm >/dev/null", out)) return true;
    if (tooltest::OraclesRequired()) ADD_FAILURE() << "t1utils is missing (run scripts/install-deps.sh)";
    return false;
}

const GFCFFDict* Top(const GFCFFFontData& font) { return font.GetTopDictIndex().GetAt(0); }

std::string StringOf(const GFCFFFontData& font, const GFCFFDict& dict, uint16_t op) {
    const auto* data = static_cast<const GFCFFData*>(dict.FindByOperator(op));
    int32_t sid;
    if (!data || !GFCFFGetInteger(data->GetBuffer(), sid) || sid < 391) return std::string();
    GBuffer text;
    font.GetStringIndex().GetItem(sid - 391, text);
    return std::string(text.GetData(), text.GetLength());
}

TEST(GFType1ToCFFTest, EntriesOfChangedFonts) {
    FONTTEST_REQUIRE_FONT(fonttest::kUrwType1 + "NimbusSans-Regular.t1");
    if (!HaveT1Utils()) GTEST_SKIP() << "t1utils missing";
    filetest::TempFolder folder("/tmp", "t1entries");
    Type1Text text(folder.Native());
    ASSERT_TRUE(text.Disassemble("NimbusSans-Regular")) << text.out;
    struct Case {
        const char* name;
        std::string sed;
        uint16_t op;
        std::string expected;
    } cases[] = {
        {"fsType", "s|/FontInfo [0-9]* dict dup begin|&\\n/FSType 8 def|", 3093, "/FSType 8 def"},
        {"underline", "s|/UnderlinePosition -[0-9]* def|/UnderlinePosition -120 def|", 3075, "-120"},
        {"font matrix",
         "s|/FontMatrix \\[0.001 0.0 0.0 0.001 0.0 0.0\\]|/FontMatrix [0.001 0 0 0.001 0.01 0]|", 3079,
         "0.001 0 0 0.001 0.01 0"},
        {"two codes",
         "s|/Encoding StandardEncoding def|/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for dup "
         "65 /A "
         "put dup 66 /A put dup 67 /B put readonly def|",
         16, "A"},
    };
    FreeType ft;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = text.Assemble(c.sed);
        ASSERT_FALSE(path.empty()) << text.out;
        FT_Face face;
        ASSERT_EQ(FT_New_Face(ft.library, path.c_str(), 0, &face), 0);
        GFReport report;
        GFType1ToCFF converter(face);
        std::unique_ptr<GFCFFFontData> font = converter.Convert(&report, false, false);
        ASSERT_TRUE(font) << Errors(report)[0];
        const GFCFFDict& top = *Top(*font);
        if (c.op == 3093) {
            EXPECT_EQ(StringOf(*font, top, c.op), c.expected);
        } else if (c.op == 16) {
            // Both codes of glyph A survive: 65 in the codes, 66 as a
            // supplement naming A.
            const std::string cff = Write(*font);
            FT_Face ours;
            ASSERT_EQ(FT_New_Memory_Face(ft.library, U(cff), static_cast<FT_Long>(cff.size()), 0, &ours), 0);
            FT_CharMap custom = nullptr;
            for (FT_Int i = 0; i < ours->num_charmaps; ++i) {
                if (ours->charmaps[i]->encoding == FT_ENCODING_ADOBE_CUSTOM) custom = ours->charmaps[i];
            }
            ASSERT_TRUE(custom);
            FT_Set_Charmap(ours, custom);
            const FT_UInt a = FT_Get_Name_Index(ours, const_cast<char*>("A"));
            EXPECT_EQ(FT_Get_Char_Index(ours, 65), a);
            EXPECT_EQ(FT_Get_Char_Index(ours, 66), a);
            EXPECT_EQ(FT_Get_Char_Index(ours, 67), FT_Get_Name_Index(ours, const_cast<char*>("B")));
            FT_Done_Face(ours);
        } else {
            const auto* data = static_cast<const GFCFFData*>(top.FindByOperator(c.op));
            ASSERT_TRUE(data);
            std::string values;
            const GBuffer& b = data->GetBuffer();
            for (int32_t at = 0; at < b.GetLength();) {
                double v;
                const int32_t n =
                    GFCFFDecodeOperand(U(std::string(b.GetData(), b.GetLength())) + at,
                                       U(std::string(b.GetData(), b.GetLength())) + b.GetLength(), v);
                if (n <= 0) break;
                values += (values.empty() ? "" : " ") + std::string(GBuffer(v).GetCString());
                at += n;
            }
            EXPECT_EQ(values, c.expected);
        }
        FT_Done_Face(face);
    }
}

TEST(GFType1ToCFFTest, ItalicAngleKeepsItsFraction) {
    FONTTEST_REQUIRE_FONT(fonttest::kUrwType1 + "NimbusRoman-Italic.t1");
    FreeType ft;
    for (const auto& [name, angle] : {std::pair<const char*, double>{"NimbusRoman-Italic", -15.5},
                                      {"URWBookman-LightItalic", -10.3},
                                      {"NimbusSans-Regular", 0}}) {
        FT_Face face;
        ASSERT_EQ(FT_New_Face(ft.library, (fonttest::kUrwType1 + name + ".t1").c_str(), 0, &face), 0);
        GFType1ToCFF converter(face);
        GFReport report;
        std::unique_ptr<GFCFFFontData> font = converter.Convert(&report, false, false);
        ASSERT_TRUE(font);
        const auto* data = static_cast<const GFCFFData*>(Top(*font)->FindByOperator(3074));
        double value = 0;
        if (data) {
            ASSERT_TRUE(GFCFFGetReal(data->GetBuffer(), value));
        }
        EXPECT_NEAR(value, angle, 1e-9) << name;
        FT_Done_Face(face);
    }
}

}  // namespace

namespace {

TEST(GFType1ToCFFTest, CIDKeyedFonts) {
    filetest::TempFolder folder("/tmp", "t1cid");
    std::string out;
    const std::string good = folder.Native("good.cid"), past = folder.Native("past.cid");
    ASSERT_TRUE(fonttest::MakeCIDFont(folder.Native(), good, false, out)) << out;
    ASSERT_TRUE(fonttest::MakeCIDFont(folder.Native(), past, true, out)) << out;
    FreeType ft;
    FT_Face face;
    ASSERT_EQ(FT_New_Face(ft.library, good.c_str(), 0, &face), 0);
    ASSERT_EQ(face->num_glyphs, 4);
    GFReport report;
    GFType1ToCFF converter(face);
    std::unique_ptr<GFCFFFontData> font = converter.Convert(&report, true, true);
    ASSERT_TRUE(font) << Errors(report)[0];
    EXPECT_TRUE(Errors(report).empty()) << Errors(report)[0];
    EXPECT_TRUE(Warnings(report).empty()) << Warnings(report)[0];
    const GFCFFDict& top = *Top(*font);
    EXPECT_EQ(top.GetOperator(0), 3102);
    const auto* fdArray = static_cast<const GFCFFDictIndex*>(top.FindByOperator(3108));
    ASSERT_TRUE(fdArray);
    EXPECT_EQ(fdArray->GetCount(), 2);
    const auto* fdSelect = static_cast<const GFCFFData*>(top.FindByOperator(3109));
    ASSERT_TRUE(fdSelect);
    EXPECT_EQ(Hex(fdSelect->GetBuffer()), "00 00 00 01 00");
    EXPECT_EQ(StringOf(*font, top, 3110), "Test-CID");
    const std::string cff = Write(*font);
    FT_Face ours;
    ASSERT_EQ(FT_New_Memory_Face(ft.library, U(cff), static_cast<FT_Long>(cff.size()), 0, &ours), 0);
    ASSERT_EQ(ours->num_glyphs, 4);
    for (FT_UInt g = 0; g < 4; ++g) {
        FT_UInt cid = 99;
        EXPECT_EQ(FT_Get_CID_From_Glyph_Index(ours, g, &cid), 0);
        EXPECT_EQ(cid, g);
        EXPECT_EQ(FreeTypeOutline(ours, g), FreeTypeOutline(face, g)) << g;
    }
    FT_Done_Face(ours);
    FT_Done_Face(face);

    // A CIDMap entry past the data.
    ASSERT_EQ(FT_New_Face(ft.library, past.c_str(), 0, &face), 0);
    GFReport bad;
    GFType1ToCFF pastConverter(face);
    EXPECT_FALSE(pastConverter.Convert(&bad, true, false));
    ASSERT_FALSE(Errors(bad).empty());
    EXPECT_NE(Errors(bad)[0].find("could not read CID data"), std::string::npos) << Errors(bad)[0];
    FT_Done_Face(face);
}

}  // namespace
