#include <ft2build.h>

#include "fonts/objects/GFFont.h"
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <latch>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GString.h"
#include "base/io/GFileInStream.h"
#include "base/io/GStreamUtils.h"
#include "fonts/encodings/GFFreeTypeException.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFFontImp.h"
#include "fonts/objects/GFFreeTypeFace.h"
#include "fonts/objects/GFParsedStreamFactory.h"
#include "fonts/objects/GFSfntNames.h"
#include "fonts/objects/GFSuspendedUnicodeFonts.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"

namespace {

std::string Str(const GString& s) { return fonttest::Text(GLocalizedString(s)); }

using fonttest::CodeOf;

// TrueType faces made with the base implementation for a scope, so that the
// base slots are tested over DejaVuSans.
class BaseTrueTypeScope {
public:
    BaseTrueTypeScope() : saved(GFParsedStreamFactory::GetFontMaker("TrueType")) {
        GFParsedStreamFactory::SetFontMaker("TrueType", [](std::unique_ptr<GFFreeTypeFace> face) {
            return GRef<GFParsedStreamImp>(new GFFontImp(std::move(face)));
        });
    }
    ~BaseTrueTypeScope() { GFParsedStreamFactory::SetFontMaker("TrueType", saved); }
    BaseTrueTypeScope(const BaseTrueTypeScope&) = delete;
    BaseTrueTypeScope& operator=(const BaseTrueTypeScope&) = delete;

private:
    GFParsedStreamFactory::FontMaker saved;
};

std::unique_ptr<GBuffer> Bytes(const std::string& s) {
    return std::make_unique<GBuffer>(s.data(), static_cast<int>(s.size()));
}

// The same font from its path, from a stream and from bytes in memory.
std::vector<GFFont> ThreeWays(const std::string& path) {
    std::vector<GFFont> fonts;
    fonts.emplace_back(GPathName(path.c_str()));
    GFileInStream stream{GPathName(path.c_str())};
    fonts.emplace_back(stream);
    fonts.emplace_back(Bytes(fonttest::ReadBytes(path)));
    return fonts;
}

TEST(GFFontTest, HandlesFromPathsStreamsAndMemory) {
    BaseTrueTypeScope base;
    struct Case {
        std::string path;
        int32_t glyphs;
        const char* name;
        const char* format;
        GName kind;
    } cases[] = {
        {fonttest::kDejaVuSans, 6253, "DejaVuSans", "TrueType", GFStreamKind::Font()},
        {fonttest::kUrwPfb + "NimbusSans-Regular.pfb", 855, "NimbusSans-Regular", "Type 1",
         GFStreamKind::FontType1()},
        {fonttest::kUrwType1 + "NimbusSans-Regular.t1", 855, "NimbusSans-Regular", "Type 1",
         GFStreamKind::FontType1()},
    };
    // A PFB file's program is its segments without their headers.
    auto program = [](const std::string& file) {
        if (file.empty() || static_cast<uint8_t>(file[0]) != 0x80) return file;
        std::string joined;
        for (size_t at = 0; at + 6 <= file.size() && file[at + 1] != 3;) {
            const size_t length = static_cast<uint8_t>(file[at + 2]) |
                                  static_cast<uint8_t>(file[at + 3]) << 8 |
                                  static_cast<uint8_t>(file[at + 4]) << 16 |
                                  static_cast<size_t>(static_cast<uint8_t>(file[at + 5])) << 24;
            joined += file.substr(at + 6, length);
            at += 6 + length;
        }
        return joined;
    };
    for (const Case& c : cases) {
        FONTTEST_REQUIRE_FONT(c.path);
        for (const GFFont& font : ThreeWays(c.path)) {
            SCOPED_TRACE(c.path);
            EXPECT_EQ(font.GetGlyphCount(), c.glyphs);
            EXPECT_EQ(Str(font.GetPostScriptName()), c.name);
            EXPECT_EQ(font.GetType(), c.kind);
            EXPECT_EQ(std::string(FT_Get_Font_Format(font.GetFontImp().GetFace())), c.format);
            GArray<GString> names;
            font.GetNames(names);
            ASSERT_EQ(names.GetCount(), 1);
            EXPECT_EQ(Str(names[0]), c.name);
            const GFGlyph first = font.GetGlyph(3);
            EXPECT_TRUE(first == font.GetGlyph(3));
            EXPECT_TRUE(first.IsLoaded());
            EXPECT_EQ(CodeOf([&] { font.GetGlyph(-1); }), 700050);
            EXPECT_EQ(CodeOf([&] { font.GetGlyph(c.glyphs); }), 700050);
            // The font program reads back as the file's bytes (a PFB file's
            // without its segment headers).
            std::unique_ptr<GInStream> stream;
            GName kind;
            font.GetFontProgram(stream, kind);
            EXPECT_EQ(kind, c.kind);
            GBuffer bytes;
            GStreamUtils::ReadAll(*stream, bytes);
            EXPECT_TRUE(std::string(bytes.GetData(), bytes.GetLength()) ==
                        program(fonttest::ReadBytes(c.path)));
        }
    }
    // The glyph counts and names are fontTools'.
    filetest::TempFolder folder("/tmp", "fontnames");
    std::string out;
    if (fonttest::RunFontTools(
            folder.Native(),
            "import sys\nfrom fontTools.ttLib import TTFont\nfrom fontTools.t1Lib import T1Font\n"
            "t = TTFont(sys.argv[1])\nprint(t['maxp'].numGlyphs, t['name'].getDebugName(6))\n"
            "f = T1Font(sys.argv[2]); f.parse()\n"
            "print(len(f.font['CharStrings']), f.font['FontName'])\n",
            "'" + fonttest::kDejaVuSans + "' '" + cases[2].path + "'", out)) {
        EXPECT_EQ(out, "6253 DejaVuSans\n855 NimbusSans-Regular\n");
    }
}

TEST(GFFontTest, EmptyAndForeignHandles) {
    GFFont empty;
    EXPECT_EQ(CodeOf([&] { empty.GetGlyphCount(); }), 700010);
    EXPECT_EQ(CodeOf([&] { empty.GetFontImp(); }), 700010);
    EXPECT_EQ(CodeOf([&] { empty.GetGlyph(0); }), 700010);
    // A stream that is no font: a missing file, bytes of no font. An
    // OpenType CFF font is a font of its own kind.
    EXPECT_EQ(CodeOf([] { GFFont missing{GPathName("/no/such/font.ttf")}; }), 700022);
    EXPECT_EQ(CodeOf([] { GFFont junk{Bytes("junk")}; }), 700022);
    const std::string otf = fonttest::kUrwOpenType + "NimbusSans-Regular.otf";
    if (fonttest::HaveFont(otf)) {
        EXPECT_EQ(GFFont(GPathName(otf.c_str())).GetType(), GFStreamKind::FontOTFCFF());
    }
    GFParsedStream unknown{GPathName("/no/such/font.ttf")};
    GFFont font;
    EXPECT_EQ(CodeOf([&] { font.Assign(unknown); }), 700022);
    EXPECT_EQ(CodeOf([&] { GFFont shared(unknown); }), 700022);
    EXPECT_EQ(CodeOf([&] { font = GFFont(GFParsedStream()); }), 0);
    EXPECT_TRUE(font.IsEmpty());
    // A handle that holds something other than a font refuses every call.
    GFParsedStream* base = &font;
    base->SetImplementation(unknown.GetImplementationRef());
    EXPECT_EQ(CodeOf([&] { font.GetGlyphCount(); }), 700022);
    // A multiple-master instance of a font without masters: FreeType's error.
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    GHashMap<GBuffer, double> design;
    design.Set(GBuffer("Weight"), 400);
    EXPECT_THROW(GFParsedStreamFactory::ParseInstance(GPathName(fonttest::kDejaVuSans.c_str()), design),
                 GFFreeTypeException);
}

TEST(GFFontTest, UnicodeLookupsAndSuspension) {
    BaseTrueTypeScope base;
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const std::string pfb = fonttest::kUrwPfb + "NimbusSans-Regular.pfb";
    FONTTEST_REQUIRE_FONT(pfb);
    for (const std::string& path : {fonttest::kDejaVuSans, pfb}) {
        GFFont font{GPathName(path.c_str())};
        const int32_t a = font.GetGlyphIndexFromName(GBuffer("A"), 0);
        ASSERT_GT(a, 0) << path;
        int32_t glyph = -1;
        EXPECT_TRUE(font.GetGlyphIndexFromUnicode(0x41, 0, glyph));
        EXPECT_EQ(glyph, a);
        uint32_t unicode = 0;
        EXPECT_TRUE(font.GetGlyphUnicodes(a, 0, unicode));
        EXPECT_EQ(unicode, 0x41u);
        GBuffer name;
        EXPECT_TRUE(font.GetGlyphName(a, 0, name));
        EXPECT_EQ(name, GBuffer("A"));
        EXPECT_EQ(font.GetGlyphIndexFromName(GBuffer(".notdef"), 0), 0);
        EXPECT_EQ(font.GetGlyphIndexFromName(GBuffer("no-such-glyph"), 0), -1);
        {
            GFSuspendedUnicodeFonts::Guard outer(font.GetFontImp());
            { GFSuspendedUnicodeFonts::Guard inner(font.GetFontImp()); }
            // The inner guard's end leaves the outer one in force.
            EXPECT_FALSE(font.GetFontImp().GetGlyphIndexFromUnicode(0x41, 0, glyph));
            EXPECT_FALSE(font.GetFontImp().GetGlyphUnicodes(a, 0, unicode));
            // The handle falls back on the glyph's name.
            unicode = 0;
            EXPECT_TRUE(font.GetGlyphUnicodes(a, 0, unicode));
            EXPECT_EQ(unicode, 0x41u);
        }
        EXPECT_TRUE(font.GetGlyphIndexFromUnicode(0x41, 0, glyph));
    }
    // A guard keeps its font alive: the address is never reused while it is
    // suspended.
    std::unique_ptr<GFSuspendedUnicodeFonts::Guard> guard;
    const GFFontImp* held = nullptr;
    {
        GFFont font{GPathName(fonttest::kDejaVuSans.c_str())};
        held = &font.GetFontImp();
        guard = std::make_unique<GFSuspendedUnicodeFonts::Guard>(font.GetFontImp());
    }
    EXPECT_TRUE(GFSuspendedUnicodeFonts::IsSuspended(*held));
    guard.reset();
}

TEST(GFFontTest, BaseSlotsAndNames) {
    BaseTrueTypeScope base;
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const std::string pfb = fonttest::kUrwPfb + "NimbusSans-Regular.pfb";
    FONTTEST_REQUIRE_FONT(pfb);
    GFFont sans{GPathName(fonttest::kDejaVuSans.c_str())};
    GFFont nimbus{GPathName(pfb.c_str())};
    GString text;
    EXPECT_TRUE(nimbus.GetNotice(text));
    EXPECT_EQ(Str(text), "(URW)++,Copyright 2014 by (URW)++ Design & Development");
    EXPECT_FALSE(sans.GetNotice(text));
    // NimbusSans' I is a bar of 93 units, its StdVW.
    EXPECT_NEAR(nimbus.GetStemV(), 93, 1);
    EXPECT_EQ(sans.GetStemH(), 0);
    EXPECT_EQ(sans.GetSymbolicState(), 0);
    EXPECT_EQ(sans.GetItalicAngle(), 0);
    EXPECT_FALSE(sans.IsSerif() || sans.IsScript() || sans.IsSmallCap() || sans.IsForceBold());
    EXPECT_FALSE(sans.GetVendorName(text) || sans.GetManufacturer(text) || sans.GetDesigner(text));
    GArray<int32_t> table;
    EXPECT_FALSE(sans.GetBuiltInEncoding(table));
    uint16_t fsType = 7;
    EXPECT_FALSE(sans.GetFSType(fsType));
    // The helpers over the sfnt tables.
    FT_Face face = sans.GetFontImp().GetFace();
    GArray<GString> names;
    GFSfnt::AddSfntFullNames(face, names);
    ASSERT_EQ(names.GetCount(), 1);
    EXPECT_EQ(Str(names[0]), "DejaVu Sans");
    double angle = 5;
    EXPECT_TRUE(GFSfnt::GetSfntItalicAngle(face, angle));
    EXPECT_EQ(angle, 0);
    bool answer = true;
    // PANOSE 2 11 6 ...: family kind 2 with serif style 11 is sans serif.
    EXPECT_TRUE(GFSfnt::IsSfntSerif(face, answer));
    EXPECT_FALSE(answer);
    EXPECT_FALSE(GFSfnt::IsSfntScript(face, answer));
    EXPECT_FALSE(GFSfnt::IsSfntSmallCap(face, answer));
    EXPECT_FALSE(GFSfnt::GetSfntVendorName(face, text));
    FT_Face type1 = nimbus.GetFontImp().GetFace();
    GFFontImp::FillBuiltInEncoding(type1, table);
    ASSERT_EQ(table.GetCount(), 256);
    EXPECT_EQ(table[0x41], nimbus.GetGlyphIndexFromName(GBuffer("A"), 0));
    EXPECT_FALSE(GFSfnt::GetSfntItalicAngle(type1, angle));
}

// Copies of DejaVu Sans with PANOSE, PCLT, post and OS/2 fields set by
// fontTools, for the style tests and embedding rights.
class EditedFonts : public testing::Test {
protected:
    void SetUp() override {
        if (!fonttest::HaveFont(fonttest::kDejaVuSans)) GTEST_SKIP() << "DejaVuSans missing";
        const std::string script =
            "import sys\nfrom fontTools.ttLib import TTFont, newTable\n"
            "out = sys.argv[2]\n"
            "def edit(name, change):\n"
            "    f = TTFont(sys.argv[1], lazy=False)\n"
            "    change(f)\n"
            "    f.save(out + '/' + name + '.ttf')\n"
            "for fs in (0, 2, 4, 8, 6, 0x100, 0x200, 0x108):\n"
            "    edit('fs%d' % fs, lambda f: setattr(f['OS/2'], 'fsType', fs))\n"
            "def panose(kind, serif, sixth, tenth):\n"
            "    def change(f):\n"
            "        p = f['OS/2'].panose\n"
            "        p.bFamilyType, p.bSerifStyle, p.bStrokeVariation, p.bXHeight = kind, serif, sixth, "
            "tenth\n"
            "    return change\n"
            "edit('serif', panose(2, 2, 0, 0))\n"
            "edit('script', panose(3, 0, 0, 0))\n"
            "edit('smallcap', panose(4, 0, 12, 5))\n"
            "edit('decorative-serif', panose(4, 0, 5, 0))\n"
            "def pclt(style):\n"
            "    def change(f):\n"
            "        f['OS/2'].panose.bFamilyType = 0\n"
            "        t = newTable('PCLT')\n"
            "        t.data = b'\\x00\\x01\\x00\\x00' + bytes(48) + bytes([style, 0])\n"
            "        f['PCLT'] = t\n"
            "    return change\n"
            "edit('pclt-script', pclt(10))\n"
            "edit('pclt-sans', pclt(0x40 | 3))\n"
            "edit('pclt-serif', pclt(4))\n"
            "def oblique(f):\n"
            "    f['post'].italicAngle = -12.5\n"
            "edit('oblique', oblique)\n";
        std::string out;
        if (!fonttest::RunFontTools(folder.Native(), script,
                                    "'" + fonttest::kDejaVuSans + "' '" + folder.Native() + "'", out))
            TOOLTEST_ORACLE_UNAVAILABLE("fontTools: " + out);
    }
    GFFont Font(const std::string& name) { return GFFont{folder.Path(name + ".ttf")}; }

    filetest::TempFolder folder{"/tmp", "edited"};
};

TEST_F(EditedFonts, EmbeddingFollowsFSType) {
    struct Case {
        uint16_t fsType;
        bool uses[5];
    } cases[] = {
        {0, {true, true, true, true, true}},         {2, {true, false, false, false, false}},
        {4, {true, true, false, true, false}},       {8, {true, true, true, true, false}},
        {6, {true, true, false, false, false}},      {0x100, {true, true, true, false, false}},
        {0x200, {true, false, false, false, false}}, {0x108, {true, true, true, false, false}},
    };
    for (const Case& c : cases) {
        GFFont font = Font("fs" + std::to_string(c.fsType));
        uint16_t fsType = 0;
        EXPECT_EQ(font.GetFSType(fsType), c.fsType != 0);
        if (c.fsType) {
            EXPECT_EQ(fsType, c.fsType);
        }
        for (int32_t use = 0; use <= 4; ++use) {
            EXPECT_EQ(font.IsEmbeddingAllowed(use), c.uses[use]) << c.fsType << " use " << use;
            EXPECT_EQ(GFFont::FSTypeAllows(c.fsType, use), c.uses[use]);
        }
        EXPECT_FALSE(font.IsEmbeddingAllowed(5));
        // While the engine applies no permissions, every use passes.
        GFFont::SetEmbeddingPermissionsApplied(false);
        for (int32_t use = 0; use <= 4; ++use) EXPECT_TRUE(font.IsEmbeddingAllowed(use));
        GFFont::SetEmbeddingPermissionsApplied(true);
    }
}

TEST_F(EditedFonts, StyleTests) {
    struct Case {
        const char* name;
        int serif, script, smallCap;  // -1 undecided
    } cases[] = {
        {"serif", 1, -1, -1},      {"script", -1, 1, -1},
        {"smallcap", 0, -1, 1},    {"decorative-serif", 1, -1, -1},
        {"pclt-script", 0, 1, -1}, {"pclt-sans", 0, 0, -1},
        {"pclt-serif", 1, 0, -1},
    };
    for (const Case& c : cases) {
        GFFont font = Font(c.name);
        FT_Face face = font.GetFontImp().GetFace();
        bool answer = false;
        const bool serif = GFSfnt::IsSfntSerif(face, answer);
        EXPECT_EQ(serif ? answer : -1, c.serif) << c.name;
        const bool script = GFSfnt::IsSfntScript(face, answer);
        EXPECT_EQ(script ? answer : -1, c.script) << c.name;
        const bool smallCap = GFSfnt::IsSfntSmallCap(face, answer);
        EXPECT_EQ(smallCap ? answer : -1, c.smallCap) << c.name;
    }
    double angle = 0;
    EXPECT_TRUE(GFSfnt::GetSfntItalicAngle(Font("oblique").GetFontImp().GetFace(), angle));
    EXPECT_EQ(angle, -12.5);
}

// A font opened from a file keeps its bytes after the file is gone: glyphs
// load and the program reads back as the file was.
TEST(GFFontTest, OpenFontOutlivesItsFile) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    filetest::TempFolder folder("/tmp", "gone");
    const std::string original = fonttest::ReadBytes(fonttest::kDejaVuSans);
    const std::string path = folder.Native() + "/copy.ttf";
    filetest::WriteFile(path, original);
    GFFont font{GPathName(path.c_str())};
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_TRUE(font.GetGlyph(36).IsLoaded());
    int32_t glyph = -1;
    EXPECT_TRUE(font.GetGlyphIndexFromUnicode(0x41, 0, glyph));
    EXPECT_EQ(glyph, 36);
    std::unique_ptr<GInStream> stream;
    GName kind;
    font.GetFontProgram(stream, kind);
    GBuffer bytes;
    GStreamUtils::ReadAll(*stream, bytes);
    EXPECT_TRUE(std::string(bytes.GetData(), bytes.GetLength()) == original);
}

// Documents on several threads share an installed font: its glyphs and
// tables are made once, whoever asks first.
TEST(GFFontConcurrentTest, GlyphsOfASharedFont) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    GFFont font{GPathName(fonttest::kDejaVuSans.c_str())};
    constexpr int kThreads = 4;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    std::vector<std::vector<GFGlyph>> seen(kThreads);
    std::atomic<int> misses{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            GFFont mine = font;
            start.arrive_and_wait();
            for (int32_t g = 0; g < 400; ++g) seen[t].push_back(mine.GetGlyph((g * 7 + t) % 400));
            int32_t glyph;
            if (!mine.GetGlyphIndexFromUnicode(0x41, 0, glyph)) ++misses;
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(misses.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        for (int32_t i = 0; i < 400; ++i) EXPECT_TRUE(seen[t][i] == font.GetGlyph((i * 7 + t) % 400));
    }
}

// Fonts opened from one path on several threads at once are equal handles
// with the same glyphs.
TEST(GFFontConcurrentTest, OpenOnePathOnManyThreads) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    constexpr int kThreads = 4;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    std::vector<GFFont> fonts(kThreads);
    std::vector<double> widths(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < 5; ++round) {
                fonts[t] = GFFont(GPathName(fonttest::kDejaVuSans.c_str()));
                widths[t] = fonts[t].GetGlyph(36).GetWidth();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    const GFFont reference{GPathName(fonttest::kDejaVuSans.c_str())};
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(fonts[t].GetGlyphCount(), reference.GetGlyphCount());
        EXPECT_EQ(widths[t], reference.GetGlyph(36).GetWidth());
    }
}

}  // namespace
