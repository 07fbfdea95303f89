// Type 1 fonts: their answers against t1Lib and the URW files, their
// programs against t1utils, the embedding permission of standard family
// names.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GString.h"
#include "base/io/GInStream.h"
#include "fonts/encodings/GFMemoryInStream.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFFontType1.h"
#include "fonts/objects/GFParsedStreamFactory.h"
#include "fonts/objects/GFType1FamilyNames.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"
#include "support/MultipleMasterFont.h"

namespace {

int32_t CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const GFException& e) {
        return e.GetReportedCode();
    }
    return 0;
}

GPathName P(const std::string& path) { return filetest::P(path); }

std::string Program(const GFFontType1& font, GName& kind) {
    std::unique_ptr<GInStream> program;
    font.GetFontProgram(program, kind);
    std::string bytes;
    GBuffer chunk;
    while (program->Read(chunk, 65536) > 0) bytes.append(chunk.GetData(), chunk.GetLength());
    return bytes;
}

// The PFB file's segments joined, and their lengths by kind.
std::string JoinSegments(const std::string& pfb, int64_t lengths[3]) {
    std::string joined;
    int part = 0, previous = 0;
    lengths[0] = lengths[1] = lengths[2] = 0;
    for (size_t at = 0; at + 6 <= pfb.size() && static_cast<uint8_t>(pfb[at]) == 0x80 && pfb[at + 1] != 3;) {
        const int type = pfb[at + 1];
        const size_t length = static_cast<uint8_t>(pfb[at + 2]) | static_cast<uint8_t>(pfb[at + 3]) << 8 |
                              static_cast<uint8_t>(pfb[at + 4]) << 16 |
                              static_cast<size_t>(static_cast<uint8_t>(pfb[at + 5])) << 24;
        if (previous && type != previous && part < 2) ++part;
        previous = type;
        lengths[part] += static_cast<int64_t>(length);
        joined += pfb.substr(at + 6, length);
        at += 6 + length;
    }
    return joined;
}

TEST(GFFontType1Test, AnswersOfUrwFonts) {
    FONTTEST_REQUIRE_FONT(fonttest::kUrwType1 + "NimbusRoman-Italic.t1");
    const std::vector<std::string> names = {"NimbusRoman-Italic", "URWBookman-LightItalic",
                                            "NimbusSans-Regular", "NimbusSans-Bold",
                                            "C059-Bold",          "D050000L"};
    filetest::TempFolder folder("/tmp", "t1font");
    std::string args;
    for (const std::string& name : names) args += " '" + fonttest::kUrwType1 + name + ".t1'";
    const char* script = R"(
import sys
from fontTools import t1Lib
for path in sys.argv[1:]:
    f = t1Lib.T1Font(path); f.parse()
    p = f.font['Private']; i = f.font['FontInfo']
    print(p.get('StdHW', [0])[0], p.get('StdVW', [0])[0], int(bool(p.get('ForceBold', False))), i.get('ItalicAngle', 0))
)";
    std::string out;
    ASSERT_TRUE(fonttest::RunFontTools(folder.Native(), script, args, out)) << out;
    std::istringstream lines(out);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        double stemH, stemV, italic;
        int forceBold;
        ASSERT_TRUE(lines >> stemH >> stemV >> forceBold >> italic);
        GFFontType1 font(P(fonttest::kUrwType1 + name + ".t1"));
        EXPECT_EQ(font.GetStemH(), stemH);
        EXPECT_EQ(font.GetStemV(), stemV);
        EXPECT_EQ(font.IsForceBold(), forceBold != 0);
        EXPECT_DOUBLE_EQ(font.GetItalicAngle(), italic);
        EXPECT_TRUE(font.GetFontImp().IsKindOf(GFStreamKind::FontType1()));
        EXPECT_FALSE(font.IsCIDFont());
        EXPECT_FALSE(font.IsMultipleMaster());
        GArray<GBuffer> axes;
        GArray<int64_t> minima, maxima, coordinates;
        axes.Append(GBuffer("kept"));
        EXPECT_FALSE(font.GetMMAxes(axes, minima, maxima, coordinates));
        EXPECT_EQ(axes.GetCount(), 1);
    }
    GFFontType1 italic(P(fonttest::kUrwType1 + "NimbusRoman-Italic.t1"));
    EXPECT_EQ(italic.GetItalicAngle(), -15.5);
    GFFontType1 bookman(P(fonttest::kUrwType1 + "URWBookman-LightItalic.t1"));
    EXPECT_DOUBLE_EQ(bookman.GetItalicAngle(), -10.3);
}

TEST(GFFontType1Test, Kinds) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    EXPECT_EQ(CodeOf([] { GFFontType1 font(P(fonttest::kDejaVuSans)); }), 700024);
    GFFont trueType(P(fonttest::kDejaVuSans));
    GFFontType1 type1;
    EXPECT_TRUE(GFFontType1::IsTypeOf(type1));
    EXPECT_FALSE(GFFontType1::IsTypeOf(trueType));
    EXPECT_EQ(CodeOf([&] { type1.Assign(trueType); }), 700024);
    EXPECT_TRUE(type1.IsEmpty());
    EXPECT_EQ(CodeOf([&] { type1.IsMultipleMaster(); }), 700010);
    EXPECT_EQ(CodeOf([] { GFFontType1 font(P("/nonexistent/font.pfb")); }), 700022);
    FONTTEST_REQUIRE_FONT(fonttest::kUrwPfb + "NimbusSans-Regular.pfb");
    GFFont generic(P(fonttest::kUrwPfb + "NimbusSans-Regular.pfb"));
    type1.Assign(generic);
    EXPECT_TRUE(GFFontType1::IsTypeOf(generic));
    EXPECT_EQ(type1.GetGlyphCount(), generic.GetGlyphCount());
}

TEST(GFFontType1Test, ProgramsAndSegments) {
    const std::string pfb = fonttest::kUrwPfb + "NimbusSans-Regular.pfb";
    FONTTEST_REQUIRE_FONT(pfb);
    int64_t lengths[3];
    const std::string joined = JoinSegments(fonttest::ReadBytes(pfb), lengths);
    GName kind;
    GFFontType1 font(P(pfb));
    EXPECT_EQ(Program(font, kind), joined);
    EXPECT_EQ(kind, GFStreamKind::FontType1());
    int64_t clear, encrypted, trailer;
    GFMemoryInStream pfbStream(std::make_unique<GBuffer>(fonttest::ReadBytes(pfb).data(),
                                                         static_cast<int>(fonttest::ReadBytes(pfb).size())));
    ASSERT_TRUE(GFFontType1::GetSegmentLengths(pfbStream, clear, encrypted, trailer));
    EXPECT_EQ(clear, lengths[0]);
    EXPECT_EQ(encrypted, lengths[1]);
    EXPECT_EQ(trailer, lengths[2]);

    // A hexadecimal PFA of the same font gives the same program.
    std::string out;
    if (!tooltest::RunTool("command -v t1ascii >/dev/null", out)) {
        if (tooltest::OraclesRequired()) FAIL() << "t1utils is missing";
        return;
    }
    filetest::TempFolder folder("/tmp", "t1prog");
    const std::string pfa = folder.Native("font.pfa");
    ASSERT_TRUE(tooltest::RunTool("t1ascii '" + pfb + "' '" + pfa + "'", out)) << out;
    GFFontType1 ascii(P(pfa));
    EXPECT_EQ(Program(ascii, kind), joined);
    const std::string text = fonttest::ReadBytes(pfa);
    GFMemoryInStream pfaStream(std::make_unique<GBuffer>(text.data(), static_cast<int>(text.size())));
    ASSERT_TRUE(GFFontType1::GetSegmentLengths(pfaStream, clear, encrypted, trailer));
    EXPECT_EQ(clear, lengths[0]);
    EXPECT_EQ(text.substr(static_cast<size_t>(clear + encrypted), 3), "000");
}

TEST(GFFontType1Test, BinaryEncryptedPartRunsIntoTheTrailerZeros) {
    // The raw .t1 form: binary eexec data followed at once by the lines of
    // zeros, without a line end between.
    const std::string t1 = fonttest::kUrwType1 + "NimbusSans-Regular.t1";
    FONTTEST_REQUIRE_FONT(t1);
    const std::string text = fonttest::ReadBytes(t1);
    GFMemoryInStream stream(std::make_unique<GBuffer>(text.data(), static_cast<int>(text.size())));
    int64_t clear, encrypted, trailer;
    ASSERT_TRUE(GFFontType1::GetSegmentLengths(stream, clear, encrypted, trailer));
    EXPECT_EQ(clear + encrypted + trailer, static_cast<int64_t>(text.size()));
    std::string tail;
    for (char c : text.substr(static_cast<size_t>(clear + encrypted)))
        if (c != '\r' && c != '\n') tail += c;
    EXPECT_EQ(tail, std::string(512, '0') + "cleartomark");
}

TEST(GFFontType1Test, StandardFamilyNames) {
    struct Case {
        const char* name;
        bool found;
    } cases[] = {{"Helvetica", true},
                 {"Times", true},
                 {"ZiptyDo", true},
                 {"Helvetica-Bold", false},
                 {"helvetica", false},
                 {"Times-Roman", false},
                 {"Helvetica ", false},
                 {"", false},
                 {"ArnoldB\xc3\xb6"
                  "cklin",
                  true},
                 {"ArnoldB\xf6"
                  "cklin",
                  false}};
    for (const Case& c : cases) EXPECT_EQ(GFType1FamilyNames::Contains(GBuffer(c.name)), c.found) << c.name;
    ASSERT_TRUE(GFType1FamilyNames::GetInstalled());
    EXPECT_EQ(GFType1FamilyNames::GetInstalled()->GetCount(), 338);

    FONTTEST_REQUIRE_FONT(fonttest::kUrwType1 + "NimbusSans-Regular.t1");
    std::string out;
    if (!tooltest::RunTool("command -v t1asm >/dev/null && command -v t1disasm >/dev/null", out)) {
        if (tooltest::OraclesRequired()) FAIL() << "t1utils is missing";
        return;
    }
    filetest::TempFolder folder("/tmp", "t1fstype");
    const std::string text = folder.Native("font.txt");
    ASSERT_TRUE(
        tooltest::RunTool("t1disasm '" + fonttest::kUrwType1 + "NimbusSans-Regular.t1' '" + text + "'", out));
    for (const auto& [name, expected] :
         {std::pair<const char*, int>{"Helvetica", 4}, {"Helvetica-Bold", 0}}) {
        const std::string font = folder.Native(std::string(name) + ".t1");
        ASSERT_TRUE(tooltest::RunTool("sed -e 's|/FontName /NimbusSans-Regular|/FontName /" +
                                          std::string(name) + "|' '" + text + "' > '" + font +
                                          ".txt' && t1asm -b '" + font + ".txt' '" + font + "'",
                                      out))
            << out;
        GFFontType1 type1(P(font));
        uint16_t fsType = 99;
        EXPECT_EQ(type1.GetFSType(fsType), expected != 0) << name;
        EXPECT_EQ(fsType, expected) << name;
    }
}

}  // namespace

namespace {

TEST(GFFontType1Test, CIDKeyedFont) {
    filetest::TempFolder folder("/tmp", "t1cidfont");
    const std::string path = folder.Native("font.cid");
    std::string out;
    ASSERT_TRUE(fonttest::MakeCIDFont(folder.Native(), path, false, out)) << out;
    GFFontType1 font(filetest::P(path));
    EXPECT_TRUE(font.IsCIDFont());
    GBuffer registry, ordering;
    int64_t supplement = -1;
    ASSERT_TRUE(font.GetCIDSystemInfo(registry, ordering, supplement));
    EXPECT_EQ(std::string(registry.GetData(), registry.GetLength()), "Adobe");
    EXPECT_EQ(std::string(ordering.GetData(), ordering.GetLength()), "Identity");
    EXPECT_EQ(supplement, 0);
    // The first font dict's Private values.
    EXPECT_EQ(font.GetStemH(), 50);
    EXPECT_EQ(font.GetStemV(), 80);
    EXPECT_FALSE(font.IsForceBold());
    GName kind;
    const std::string cff = Program(font, kind);
    EXPECT_EQ(kind, GFStreamKind::FontCFF());
    EXPECT_EQ(cff.substr(0, 4), std::string("\x01\x00\x04", 3) + cff[3]);
}

}  // namespace

namespace {

TEST(GFFontType1Test, MultipleMasterInstance) {
    std::string out;
    if (!tooltest::RunTool("command -v t1asm >/dev/null", out)) {
        if (tooltest::OraclesRequired()) FAIL() << "t1utils is missing";
        GTEST_SKIP() << "t1utils missing";
    }
    filetest::TempFolder folder("/tmp", "t1mm");
    fonttest::WriteBytes(folder.Native("mm.txt"), fonttest::kMultipleMasterText);
    const std::string path = folder.Native("mm.pfb");
    ASSERT_TRUE(tooltest::RunTool("t1asm -b '" + folder.Native("mm.txt") + "' '" + path + "'", out)) << out;
    GHashMap<GBuffer, double> design;
    design.Set(GBuffer("Weight"), 300);
    GFFontType1 font(GFParsedStream(GFParsedStreamFactory::ParseInstance(filetest::P(path), design)));
    EXPECT_TRUE(font.IsMultipleMaster());
    GArray<GBuffer> names;
    GArray<int64_t> minima, maxima, coordinates;
    ASSERT_TRUE(font.GetMMAxes(names, minima, maxima, coordinates));
    ASSERT_EQ(names.GetCount(), 1);
    EXPECT_EQ(std::string(names[0].GetData(), names[0].GetLength()), "Weight");
    EXPECT_EQ(minima[0], 100);
    EXPECT_EQ(maxima[0], 900);
    EXPECT_EQ(coordinates[0], 300);
    GName kind;
    const std::string cff = Program(font, kind);
    EXPECT_EQ(kind, GFStreamKind::FontCFF());
    // FreeType's instance at the same coordinates draws what the CFF draws.
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    // FreeType's own Type 1 interpreter: the Adobe engine does not blend.
    FT_UInt engine = FT_HINTING_FREETYPE;
    FT_Property_Set(library, "type1", "hinting-engine", &engine);
    FT_Face instance, converted;
    ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &instance), 0);
    FT_Long coordinate = 300;
    ASSERT_EQ(FT_Set_MM_Design_Coordinates(instance, 1, &coordinate), 0);
    ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(cff.data()),
                                 static_cast<FT_Long>(cff.size()), 0, &converted),
              0);
    ASSERT_EQ(converted->num_glyphs, instance->num_glyphs);
    // Unscaled loads of an MM face see no blend: both are loaded at one
    // pixel per unit, unhinted.
    ASSERT_EQ(FT_Set_Pixel_Sizes(instance, 1000, 1000), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(converted, 1000, 1000), 0);
    auto outline = [](FT_Face face, FT_UInt g) {
        if (FT_Load_Glyph(face, g, FT_LOAD_NO_HINTING)) return std::string("error");
        std::string s = std::to_string(face->glyph->advance.x / 64) + ":";
        for (int i = 0; i < face->glyph->outline.n_points; ++i)
            s += std::to_string(face->glyph->outline.points[i].x / 64) + "," +
                 std::to_string(face->glyph->outline.points[i].y / 64) + " ";
        return s;
    };
    for (FT_UInt g = 0; g < static_cast<FT_UInt>(instance->num_glyphs); ++g)
        EXPECT_EQ(outline(converted, g), outline(instance, g)) << g;
    FT_Done_Face(instance);
    FT_Done_Face(converted);
    FT_Done_FreeType(library);
}

TEST(GFFontType1Test, InstancesOfALoadedMasterTakeTheirOwnCoordinates) {
    filetest::TempFolder folder("/tmp", "t1mm");
    const std::string path = fonttest::WriteMultipleMasterFont(folder.Native());
    if (path.empty()) GTEST_SKIP() << "t1utils missing";
    const GFFontType1 master{filetest::P(path)};
    struct Case {
        double weight;
        int64_t coordinate;
    };
    // Named axes take their value, within the axis; without one the default.
    for (const Case c : {Case{700, 700}, Case{100, 100}, Case{5000, 900}, Case{500, 500}, Case{-1, -1}}) {
        GHashMap<GBuffer, double> design;
        if (c.weight >= 0) design.Set(GBuffer("Weight"), c.weight);
        SCOPED_TRACE(c.weight);
        const GFFontType1 instance = master.CreateInstance(design);
        ASSERT_FALSE(instance.IsEmpty());
        GArray<GBuffer> names;
        GArray<int64_t> minima, maxima, coordinates, masterCoordinates;
        ASSERT_TRUE(instance.GetMMAxes(names, minima, maxima, coordinates));
        ASSERT_TRUE(master.GetMMAxes(names, minima, maxima, masterCoordinates));
        EXPECT_EQ(coordinates[0], c.weight >= 0 ? c.coordinate : masterCoordinates[0]) << c.weight;
    }
    // A plain Type 1 font has no instances.
    const GFFontType1 plain{filetest::P(fonttest::kUrwType1 + "NimbusSans-Regular.t1")};
    EXPECT_TRUE(plain.CreateInstance(GHashMap<GBuffer, double>()).IsEmpty());
}

}  // namespace
