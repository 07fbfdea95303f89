#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../cff/CFFTestSupport.h"
#include "../cff/FreeTypeOutline.h"
#include "base/core/GBuffer.h"
#include "base/core/GMD4.h"
#include "base/core/GName.h"
#include "base/io/GInStream.h"
#include "base/io/GStreamUtils.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/cff/GFCFFReader.h"
#include "fonts/encodings/GFReport.h"
#include "fonts/encodings/GFSubsetterCFF.h"
#include "fonts/objects/GFFontCFF.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"
#include "support/SubsetEncodingStub.h"

using cfftest::Be;
using cfftest::I5;
using cfftest::Index;

namespace {

std::string ReadAll(GInStream& stream) {
    GBuffer bytes;
    GStreamUtils::ReadAll(stream, bytes);
    return std::string(bytes.GetData(), bytes.GetLength());
}

std::string Write(GFSubsetterCFF& subsetter, GFReport& report) {
    GName kind;
    std::unique_ptr<GInStream> out = subsetter.WriteSubset(GBuffer("ABCDEF+Test"), kind, report);
    EXPECT_EQ(kind, GName("FontCFF"));
    return out ? ReadAll(*out) : std::string();
}

std::unique_ptr<GFCFFFontData> Parse(const std::string& bytes) {
    GFCFFReader reader(cfftest::U(bytes), cfftest::U(bytes) + bytes.size(), true, 0);
    GFReport report;
    return reader.ReadFont(&report);
}

// A Type 2 number in its three-byte form.
std::string N(int32_t v) { return "\x1c" + Be(static_cast<uint32_t>(v), 2); }

int32_t Bias(size_t count) { return count < 1240 ? 107 : count < 33900 ? 1131 : 32768; }

// A name-keyed CFF font with the charstrings, local subroutines and extra
// top DICT bytes before CharStrings and Private (predefined charset).
std::string MakeCFF(const std::vector<std::string>& glyphs, const std::vector<std::string>& subrs,
                    const std::string& extraTop = "", const std::vector<std::string>& strings = {}) {
    const std::string topSize = extraTop + I5(0) + "\x11" + I5(0) + I5(0) + "\x12";
    const size_t start = 4 + Index({"Test"}).size() + Index({topSize}).size() + Index(strings).size() + 2;
    const std::string charStrings = Index(glyphs);
    const size_t privateAt = start + charStrings.size();
    const std::string priv = subrs.empty() ? std::string("\x8b\x14") : I5(6) + "\x13";
    const std::string top = extraTop + I5(static_cast<int32_t>(start)) + "\x11" +
                            I5(static_cast<int32_t>(priv.size())) + I5(static_cast<int32_t>(privateAt)) +
                            "\x12";
    return cfftest::Header() + Index({"Test"}) + Index({top}) + Index(strings) + Index({}) + charStrings +
           priv + (subrs.empty() ? std::string() : Index(subrs));
}

std::vector<std::string> Errors(const GFReport& r) { return cfftest::Errors(r); }
std::vector<std::string> Warnings(const GFReport& r) { return cfftest::Warnings(r); }

// Reads a CFF file with fontTools: glyph order, charset format, Encoding,
// the count of local subroutines of the top DICT and FDSelect.
const char* kOracle = R"(
import sys
from fontTools.cffLib import CFFFontSet
c = CFFFontSet()
c.decompile(open(sys.argv[1], 'rb'), None)
t = c[c.fontNames[0]]
print(c.fontNames[0], ' '.join(t.charset))
p = t.Private if hasattr(t, 'Private') else None
print(len(t.CharStrings), 'Subrs', len(p.Subrs) if p is not None and hasattr(p, 'Subrs') else 0,
      'Encoding', getattr(t, 'Encoding', None) if isinstance(getattr(t, 'Encoding', None), str) else 'custom',
      'FDSelect', list(t.FDSelect) if hasattr(t, 'FDSelect') else None)
if hasattr(t, 'PostScript'): print('PostScript', repr(t.PostScript))
)";

std::string Oracle(const std::string& folder, const std::string& cff) {
    fonttest::WriteBytes(folder + "/subset.cff", cff);
    std::string out;
    if (!fonttest::RunFontTools(folder, kOracle, "'" + folder + "/subset.cff'", out)) return "failed: " + out;
    return out;
}

GFFontCFF OpenCFF(const char* path) { return GFFontCFF(GFFont(GPathName(path))); }

struct FreeTypeLibrary {
    FT_Library library = nullptr;
    FreeTypeLibrary() { FT_Init_FreeType(&library); }
    ~FreeTypeLibrary() { FT_Done_FreeType(library); }
};

}  // namespace

TEST(GFSubsetterCFF, OpenTypeFontsKeepTheGlyphsOfTheText) {
    const std::string path = fonttest::kUrwOpenType + "NimbusSans-Regular.otf";
    FONTTEST_REQUIRE_FONT(path);
    filetest::TempFolder folder("/tmp", "cffsubset");
    FreeTypeLibrary ft;
    struct Case {
        int32_t kind;
        std::string charset;
        std::string counts;
    };
    // A simple encoding renumbers the glyphs; a composite one keeps them at
    // their indexes, the unused ones as endchar with SID 0.
    for (const Case& c : std::vector<Case>{
             {GFSubsetEncoding::kSimple, "ABCDEF+Test .notdef dollar", "2 Subrs"},
             {GFSubsetEncoding::kComposite,
              "ABCDEF+Test .notdef .notdef#1 .notdef#2 .notdef#3 .notdef#4 dollar", "6 Subrs"}}) {
        const GFFontCFF font = OpenCFF(path.c_str());
        GFReport report;
        GFSubsetterCFF subsetter(font, report);
        EXPECT_FALSE(report.HasErrors()) << ::testing::PrintToString(Errors(report));
        EXPECT_TRUE(subsetter.IsFromOpenType());
        subsettest::EncodingStub encoding(&font, c.kind, 2);
        ASSERT_TRUE(subsetter.AddGlyphs(subsettest::TwoByteText({5}), encoding, report));
        EXPECT_TRUE(subsetter.ContainsGlyph(5));
        EXPECT_TRUE(subsetter.ContainsGlyph(0));
        EXPECT_FALSE(subsetter.ContainsGlyph(6));
        const std::string cff = Write(subsetter, report);
        ASSERT_FALSE(cff.empty()) << ::testing::PrintToString(Errors(report));
        const std::string out = Oracle(folder.Native(), cff);
        EXPECT_EQ(out.substr(0, out.find('\n')), c.charset);
        EXPECT_NE(out.find(c.counts), std::string::npos) << out;
        // fsType 4 comes into the PostScript string.
        EXPECT_NE(out.find("/FSType 4 def"), std::string::npos) << out;

        FT_Face a = nullptr;
        FT_Face b = nullptr;
        ASSERT_EQ(FT_New_Face(ft.library, path.c_str(), 0, &a), 0);
        ASSERT_EQ(FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(cff.data()),
                                     static_cast<FT_Long>(cff.size()), 0, &b),
                  0);
        const FT_UInt newIndex = c.kind == GFSubsetEncoding::kSimple ? 1 : 5;
        EXPECT_EQ(cfftest::FreeTypeOutline(a, 5), cfftest::FreeTypeOutline(b, newIndex));
        FT_Done_Face(a);
        FT_Done_Face(b);
    }
}

TEST(GFSubsetterCFF, EveryUrwFontSubsetsAndLoads) {
    if (fonttest::UrwNames().empty()) GTEST_SKIP() << "fonts-urw-base35 missing";
    FreeTypeLibrary ft;
    for (const std::string& name : fonttest::UrwNames()) {
        SCOPED_TRACE(name);
        const GFFontCFF font = OpenCFF((fonttest::kUrwOpenType + name + ".otf").c_str());
        GFReport report;
        GFSubsetterCFF subsetter(font, report);
        subsettest::EncodingStub encoding(&font, GFSubsetEncoding::kSimple, 1);
        ASSERT_TRUE(subsetter.AddGlyphs(GBuffer("\x01\x05\x24\x30\x44"), encoding, report));
        const std::string cff = Write(subsetter, report);
        ASSERT_FALSE(cff.empty()) << ::testing::PrintToString(Errors(report));
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(cff.data()),
                                     static_cast<FT_Long>(cff.size()), 0, &face),
                  0);
        EXPECT_EQ(face->num_glyphs, 6);
        for (FT_UInt g = 0; g < 6; ++g) EXPECT_NE(cfftest::FreeTypeOutline(face, g), "error");
        FT_Done_Face(face);
    }
}

TEST(GFSubsetterCFF, CIDKeyedOpenTypeKeepsGlyphIndexesAsCIDs) {
    FONTTEST_REQUIRE_FONT(fonttest::NotoSubset());
    const GFFontCFF font = OpenCFF(fonttest::NotoSubset().c_str());
    GFReport report;
    GFSubsetterCFF subsetter(font, report);
    EXPECT_TRUE(subsetter.IsCIDFont());
    subsettest::EncodingStub encoding(&font, GFSubsetEncoding::kComposite, 2);
    ASSERT_TRUE(subsetter.AddGlyphs(subsettest::TwoByteText({3, 200}), encoding, report));
    EXPECT_FALSE(subsetter.KeepsGlyphIndexes());
    const std::string cff = Write(subsetter, report);
    ASSERT_FALSE(cff.empty()) << ::testing::PrintToString(Errors(report));
    filetest::TempFolder folder("/tmp", "cidsubset");
    const std::string out = Oracle(folder.Native(), cff);
    EXPECT_EQ(out.substr(0, out.find('\n')), "ABCDEF+Test .notdef cid00003 cid00200") << out;
    EXPECT_NE(out.find("3 Subrs"), std::string::npos) << out;
    EXPECT_NE(out.find("FDSelect ["), std::string::npos) << out;
    FreeTypeLibrary ft;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(cff.data()),
                                 static_cast<FT_Long>(cff.size()), 0, &face),
              0);
    FT_Face original = nullptr;
    ASSERT_EQ(FT_New_Face(ft.library, fonttest::NotoSubset().c_str(), 0, &original), 0);
    // FreeType loads a CID-keyed font by CID: the glyph's index in the font.
    EXPECT_EQ(cfftest::FreeTypeOutline(face, 200), cfftest::FreeTypeOutline(original, 200));
    EXPECT_EQ(cfftest::FreeTypeOutline(face, 3), cfftest::FreeTypeOutline(original, 3));
    FT_Done_Face(face);
    FT_Done_Face(original);
}

TEST(GFSubsetterCFF, SubroutineIndexesKeepTheirBias) {
    struct Case {
        size_t count;
        int32_t kept;
    };
    for (const Case& c : std::vector<Case>{{1000, 4}, {1500, 1240}, {40000, 33900}}) {
        SCOPED_TRACE(c.count);
        const std::vector<std::string> subrs(c.count, "\x0b");
        const std::string glyph1 = N(3 - Bias(c.count)) + "\x0a\x0e";
        std::unique_ptr<GFCFFFontData> data = Parse(MakeCFF({"\x0e", glyph1, "\x0e"}, subrs));
        ASSERT_TRUE(data);
        const GFFont none;
        GFReport report;
        GFSubsetterCFF subsetter(none, std::move(data), report);
        subsettest::EncodingStub encoding(&none, GFSubsetEncoding::kSimple, 1);
        ASSERT_TRUE(subsetter.AddGlyphs(GBuffer("\x01"), encoding, report));
        const std::string cff = Write(subsetter, report);
        ASSERT_FALSE(cff.empty()) << ::testing::PrintToString(Errors(report));
        std::unique_ptr<GFCFFFontData> out = Parse(cff);
        ASSERT_TRUE(out);
        const GFCFFDict* top = out->GetTopDictIndex().GetAt(0);
        const auto* priv = static_cast<const GFCFFDict*>(top->FindByOperator(18));
        ASSERT_TRUE(priv);
        const auto* kept = static_cast<const GFCFFIndex*>(priv->FindByOperator(19));
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->GetIndexCount(), c.kept);
        for (int32_t i = 0; i < kept->GetIndexCount(); ++i) {
            GBuffer item;
            kept->GetItem(i, item);
            EXPECT_EQ(item.GetLength(), i == 3 ? 1 : 0) << i;
        }
        EXPECT_EQ(static_cast<const GFCFFIndex*>(top->FindByOperator(17))->GetIndexCount(), 2);
    }

    // Subroutines no kept glyph calls leave with their Subrs entry.
    std::unique_ptr<GFCFFFontData> data = Parse(MakeCFF({"\x0e", N(3 - 107) + "\x0a\x0e", "\x0e"}, {"\x0b"}));
    ASSERT_TRUE(data);
    const GFFont none;
    GFReport report;
    GFSubsetterCFF subsetter(none, std::move(data), report);
    subsettest::EncodingStub encoding(&none, GFSubsetEncoding::kSimple, 1);
    ASSERT_TRUE(subsetter.AddGlyphs(GBuffer("\x02"), encoding, report));
    std::unique_ptr<GFCFFFontData> out = Parse(Write(subsetter, report));
    ASSERT_TRUE(out);
    const auto* priv = static_cast<const GFCFFDict*>(out->GetTopDictIndex().GetAt(0)->FindByOperator(18));
    ASSERT_TRUE(priv);
    EXPECT_EQ(priv->IndexOf(19), -1);
}

TEST(GFSubsetterCFF, ChecksAndRepairsTheFont) {
    const GFFont none;
    {
        // A broken glyph 0 becomes endchar, kept but not valid.
        std::unique_ptr<GFCFFFontData> data = Parse(MakeCFF({"\x0a", "\x0e"}, {}));
        ASSERT_TRUE(data);
        GFReport report;
        GFSubsetterCFF subsetter(none, std::move(data), report);
        EXPECT_FALSE(report.HasErrors());
        EXPECT_FALSE(subsetter.ContainsGlyph(0));
        GBuffer item;
        const auto* charStrings = static_cast<const GFCFFIndex*>(
            subsetter.GetFontData()->GetTopDictIndex().GetAt(0)->FindByOperator(17));
        charStrings->GetItem(0, item);
        EXPECT_EQ(item, GBuffer("\x0e"));
        GMD4 digest;
        subsetter.AddFingerprint(digest);
        GMD4 expected;
        expected.Update("GID\0\0\0\0", 7);
        uint8_t a[16];
        uint8_t b[16];
        digest.Final(a);
        expected.Final(b);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(a), 16), std::string(reinterpret_cast<char*>(b), 16));
    }
    {
        // CID keys in a name-keyed font are removed with a warning each.
        const std::string extra = I5(1) + "\x0c\x23" + I5(7) + "\x0c\x22";
        std::unique_ptr<GFCFFFontData> data = Parse(MakeCFF({"\x0e", "\x0e"}, {}, extra));
        ASSERT_TRUE(data);
        GFReport report;
        GFSubsetterCFF subsetter(none, std::move(data), report);
        EXPECT_FALSE(report.HasErrors());
        EXPECT_EQ(Warnings(report).size(), 2u);
        for (const std::string& w : Warnings(report))
            EXPECT_NE(w.find("removed invalid key (not a CID font)"), std::string::npos) << w;
        const GFCFFDict* top = subsetter.GetFontData()->GetTopDictIndex().GetAt(0);
        EXPECT_EQ(top->IndexOf(3072 + 35), -1);
        EXPECT_EQ(top->IndexOf(3072 + 34), -1);
    }
    {
        // A CID-keyed font with ROS second and no FDArray.
        const std::string extra = I5(0) + "\x0c\x1f" + I5(391) + I5(392) + I5(0) + "\x0c\x1e";
        std::unique_ptr<GFCFFFontData> data = Parse(MakeCFF({"\x0e", "\x0e"}, {}, extra));
        ASSERT_TRUE(data);
        GFReport report;
        GFSubsetterCFF subsetter(none, std::move(data), report);
        EXPECT_EQ(Errors(report), std::vector<std::string>{"FDArray not defined"});
        ASSERT_EQ(Warnings(report).size(), 1u);
        EXPECT_NE(Warnings(report)[0].find("made ROS the first operator"), std::string::npos);
        EXPECT_EQ(subsetter.GetFontData()->GetTopDictIndex().GetAt(0)->GetOperator(0), 3072 + 30);
        subsettest::EncodingStub encoding(&none, GFSubsetEncoding::kSimple, 1);
        GFReport more;
        EXPECT_FALSE(subsetter.AddGlyphs(GBuffer("\x01"), encoding, more));
        GName kind;
        EXPECT_EQ(subsetter.WriteSubset(GBuffer("X"), kind, more), nullptr);
    }
    {
        // A text that does not split.
        std::unique_ptr<GFCFFFontData> data = Parse(MakeCFF({"\x0e", "\x0e"}, {}));
        GFReport report;
        GFSubsetterCFF subsetter(none, std::move(data), report);
        subsettest::EncodingStub encoding(&none, GFSubsetEncoding::kSimple, 2);
        EXPECT_FALSE(subsetter.AddGlyphs(GBuffer("\x00\x01\x00", 3), encoding, report));
        EXPECT_EQ(Errors(report), std::vector<std::string>{"could not convert charstring to char codes"});
        EXPECT_TRUE(subsetter.ContainsGlyph(1));
    }
}

TEST(GFSubsetterCFF, BuiltInEncodingsComeBackForTheKeptGlyphs) {
    const std::string path = fonttest::kUrwOpenType + "D050000L.otf";
    FONTTEST_REQUIRE_FONT(path);
    const GFFontCFF font = OpenCFF(path.c_str());
    filetest::TempFolder folder("/tmp", "cffbuiltin");
    struct Case {
        bool builtIn;
        std::string encoding;
    };
    for (const Case& c : std::vector<Case>{{false, "Encoding StandardEncoding"}, {true, "Encoding custom"}}) {
        GFReport report;
        GFSubsetterCFF subsetter(font, report);
        subsettest::EncodingStub encoding(&font, GFSubsetEncoding::kSimple, 1);
        encoding.builtIn = c.builtIn;
        ASSERT_TRUE(subsetter.AddGlyphs(GBuffer("\x02\x05"), encoding, report));
        const std::string cff = Write(subsetter, report);
        ASSERT_FALSE(cff.empty());
        const std::string out = Oracle(folder.Native(), cff);
        EXPECT_NE(out.find(c.encoding), std::string::npos) << out;
        if (!c.builtIn) continue;
        // The codes reach the same outlines as in the font.
        FreeTypeLibrary ft;
        FT_Face a = nullptr;
        FT_Face b = nullptr;
        ASSERT_EQ(FT_New_Face(ft.library, path.c_str(), 0, &a), 0);
        ASSERT_EQ(FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(cff.data()),
                                     static_cast<FT_Long>(cff.size()), 0, &b),
                  0);
        FT_Select_Charmap(b, FT_ENCODING_ADOBE_CUSTOM);
        for (FT_ULong code : {0x21ul, 0x24ul}) {
            const FT_UInt glyph = FT_Get_Char_Index(b, code);
            EXPECT_NE(glyph, 0u) << code;
            EXPECT_EQ(cfftest::FreeTypeOutline(b, glyph), cfftest::FreeTypeOutline(a, code == 0x21 ? 2 : 5));
        }
        FT_Done_Face(a);
        FT_Done_Face(b);
    }
}

TEST(GFSubsetterCFF, FSTypeJoinsThePostScriptStringWithoutLosingIt) {
    struct Case {
        std::string before;
        std::string after;
    };
    // FreeType reads the fsType of a bare CFF font from its PostScript
    // string; the subset sets it there again and keeps the rest.
    for (const Case& c : std::vector<Case>{
             {"/OrigFontType /Type1 def\n/FSType 8 def", "/OrigFontType /Type1 def\n/FSType 8 def"},
             {"/FSType  8  def /Other 1 def", "/FSType 8 def /Other 1 def"}}) {
        const std::string bytes = MakeCFF({"\x0e", "\x0e"}, {}, I5(391) + "\x0c\x15", {c.before});
        const GFFontCFF font{GFFont(std::make_unique<GBuffer>(bytes.data(), static_cast<int>(bytes.size())))};
        uint16_t fsType = 0;
        ASSERT_TRUE(font.GetFSType(fsType));
        EXPECT_EQ(fsType, 8);
        GFReport report;
        GFSubsetterCFF subsetter(font, report);
        EXPECT_FALSE(report.HasErrors()) << ::testing::PrintToString(Errors(report));
        GBuffer text;
        subsetter.GetFontData()->GetStringIndex().GetItem(0, text);
        EXPECT_EQ(std::string(text.GetData(), text.GetLength()), c.after);
        EXPECT_EQ(subsetter.GetFontData()->GetStringIndex().GetIndexCount(), 1);
    }
}

TEST(GFSubsetterCFF, EncodingCodesFollowTheGlyphsToTheirNewPlaces) {
    // Glyph 1 (space) has no code; glyph 2 (exclam) gets code 0x41 through
    // a supplement. The subset keeps glyphs 0, 1 and 2, and the code must
    // reach glyph 2 there too, not the codeless glyph before it.
    const std::string encoding = std::string("\x80\x00\x01\x41\x00\x02", 6);
    const std::string probe = MakeCFF({"\x0e", "\x0e", "\x0e"}, {}, I5(0) + "\x10");
    const std::string bytes =
        MakeCFF({"\x0e", "\x0e", "\x0e"}, {}, I5(static_cast<int32_t>(probe.size())) + "\x10") + encoding;
    std::unique_ptr<GFCFFFontData> data = Parse(bytes);
    ASSERT_TRUE(data);
    const GFFont none;
    GFReport report;
    GFSubsetterCFF subsetter(none, std::move(data), report);
    subsettest::EncodingStub text(&none, GFSubsetEncoding::kSimple, 1);
    text.builtIn = true;
    ASSERT_TRUE(subsetter.AddGlyphs(GBuffer("\x01\x02"), text, report));
    const std::string cff = Write(subsetter, report);
    ASSERT_FALSE(cff.empty()) << ::testing::PrintToString(Errors(report));
    FreeTypeLibrary ft;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(cff.data()),
                                 static_cast<FT_Long>(cff.size()), 0, &face),
              0);
    EXPECT_EQ(face->num_glyphs, 3);
    ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_ADOBE_CUSTOM), 0);
    EXPECT_EQ(FT_Get_Char_Index(face, 0x41), 2u);
    FT_Done_Face(face);
}

namespace {

// A FreeType face over the bytes, which must outlive it; null when FreeType
// refuses them.
FT_Face MemoryFace(const FreeTypeLibrary& ft, const std::string& bytes) {
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                           static_cast<FT_Long>(bytes.size()), 0, &face))
        return nullptr;
    return face;
}

// Compares a subset with its font through fontTools: glyph names and
// drawings (glyph for glyph, the subset's glyph i being the font's glyph i),
// then wraps the subset as an OpenType font for ots-sanitize. Prints the
// glyph count and "same", or what differs.
const char* kSameGlyphsScript = R"(
import io, sys
from fontTools.cffLib import CFFFontSet
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib.tables.DefaultTable import DefaultTable
def read(path):
    data = open(path, 'rb').read()
    cff = CFFFontSet()
    cff.decompile(io.BytesIO(data), None)
    return data, cff[cff.fontNames[0]]
_, font = read(sys.argv[1])
data, subset = read(sys.argv[2])
names = list(subset.charset)
faults = []
if names != list(font.charset): faults.append('names %s' % names)
# fontTools draws no glyph of a font DICT without a Private DICT.
def draw(top, name):
    pen = RecordingPen()
    try:
        top.CharStrings[name].draw(pen)
    except AttributeError as e:
        return 'no ' + str(e)
    return pen.value
# The subset gives such font DICTs an empty Private DICT: its glyphs draw.
for name in names:
    a = draw(font, name)
    b = draw(subset, name)
    if isinstance(b, str) or (a != b and not isinstance(a, str)):
        faults.append('%s: %s / %s' % (name, a, b))
fb = FontBuilder(1000, isTTF=False)
fb.font.recalcBBoxes = False
fb.setupGlyphOrder(names)
fb.setupCharacterMap({0xE000 + i: name for i, name in enumerate(names[1:])})
fb.setupHorizontalMetrics({name: (500, 0) for name in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({'familyName': 'Test', 'styleName': 'Regular'})
fb.setupOS2()
fb.setupPost()
fb.setupMaxp()
table = DefaultTable('CFF ')
table.data = data
fb.font['CFF '] = table
fb.save(sys.argv[3])
print(len(names), '; '.join(faults) if faults else 'same')
)";

}  // namespace

// Fonts that bend the format's rules where FreeType and fontTools do not
// mind (lines and curves without operands, font DICTs without operators, a
// charset of its format byte alone) subset with every glyph of the text,
// and the subset draws as the font does.
TEST(GFSubsetterCFF, FontsOtherReadersAcceptSubsetWhole) {
    struct Case {
        const char* name;
        vandrelfuzz::CharStringFont font;
        int32_t glyphs;
        bool cid;
        // ots-sanitize refuses every CID-keyed font of one glyph, fontTools'
        // own compilation of this one too.
        bool ots;
    };
    for (const Case& c :
         std::vector<Case>{{"argument-less paths", cfftest::ArgumentlessPathFont(), 12, false, true},
                           {"empty font DICTs", cfftest::EmptyFontDictFont(), 20, true, true},
                           {"one-byte charset", cfftest::NotdefOnlyFont(), 1, true, false}}) {
        SCOPED_TRACE(c.name);
        const std::string bytes = vandrelfuzz::BuildCharStringFont(c.font);
        const GFFontCFF font{GFFont(std::make_unique<GBuffer>(bytes.data(), static_cast<int>(bytes.size())))};
        GFReport report;
        GFSubsetterCFF subsetter(font, report);
        EXPECT_EQ(Errors(report), std::vector<std::string>{});
        EXPECT_EQ(subsetter.IsCIDFont(), c.cid);
        // Every glyph, glyph 0 last: a CID-keyed font is asked by CID,
        // which here is the glyph index.
        std::vector<int32_t> codes;
        for (int32_t g = 1; g < c.glyphs; ++g) codes.push_back(g);
        codes.push_back(0);
        subsettest::EncodingStub encoding(
            &font, c.cid ? GFSubsetEncoding::kComposite : GFSubsetEncoding::kSimple, 2);
        EXPECT_TRUE(subsetter.AddGlyphs(subsettest::TwoByteText(codes), encoding, report));
        for (int32_t g = 0; g < c.glyphs; ++g) EXPECT_TRUE(subsetter.ContainsGlyph(g)) << g;
        const std::string cff = Write(subsetter, report);
        ASSERT_FALSE(cff.empty()) << ::testing::PrintToString(Errors(report));
        EXPECT_EQ(Errors(report), std::vector<std::string>{});

        FreeTypeLibrary ft;
        FT_Face a = MemoryFace(ft, bytes);
        FT_Face b = MemoryFace(ft, cff);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(b->num_glyphs, c.glyphs);
        for (FT_UInt g = 0; g < static_cast<FT_UInt>(c.glyphs); ++g) {
            EXPECT_NE(cfftest::FreeTypeOutline(b, g), "error") << g;
            EXPECT_EQ(cfftest::FreeTypeOutline(a, g), cfftest::FreeTypeOutline(b, g)) << g;
        }
        FT_Done_Face(a);
        FT_Done_Face(b);

        filetest::TempFolder folder("/tmp", "cffwhole");
        fonttest::WriteBytes(folder.Native("font.cff"), bytes);
        fonttest::WriteBytes(folder.Native("subset.cff"), cff);
        std::string out;
        if (!fonttest::RunFontTools(folder.Native(), kSameGlyphsScript,
                                    "'" + folder.Native("font.cff") + "' '" + folder.Native("subset.cff") +
                                        "' '" + folder.Native("subset.otf") + "'",
                                    out)) {
            if (!fonttest::FontToolsPython().empty()) ADD_FAILURE() << "fontTools: " << out;
            continue;
        }
        EXPECT_EQ(out, std::to_string(c.glyphs) + " same\n");
        if (c.ots && tooltest::RequireTool("ots-sanitize")) {
            std::string sanitized;
            EXPECT_TRUE(
                tooltest::RunTool("ots-sanitize '" + folder.Native("subset.otf") + "' 2>&1", sanitized))
                << sanitized;
        }
    }
}
