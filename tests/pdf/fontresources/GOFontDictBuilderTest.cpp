/*
 * Builds font dictionaries and descriptors with GOFontDictBuilder and checks their entries, mostly
 * for real font files. Simple supplies the encoding that the dictionary functions read, and the
 * small text helpers turn PDF objects into values that can be compared. Some tests stop at the
 * objects in memory. Others pass the dictionaries to SavePage, which writes a page that uses them,
 * and then run outside tools over the saved file. Checks that depend on such a tool or on
 * fontTools are passed over when it is not available.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GRect.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "base/io/GStringFileManager.h"
#include "base/io/GWinAnsiEncoding.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "fonts/encodings/GFToUnicodeCMap.h"
#include "fonts/objects/GFFont.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/fontresources/GOFontDictBuilder.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"
#include "support/PdfDocumentTestSupport.h"
#include "support/TestPaths.h"
#include "support/ToolTestSupport.h"

namespace {

namespace B = GOFontDictBuilder;

// One design in two formats, so that tests can tell what depends on the font format from what
// depends on the design.
const std::string kNimbusT1 = fonttest::kUrwType1 + "NimbusSans-Regular.t1";
const std::string kNimbusOtf = fonttest::kUrwOpenType + "NimbusSans-Regular.otf";

// The length is passed explicitly, so bytes after an embedded zero are kept and no terminator is
// needed.
std::string S(const GBuffer& b) { return std::string(b.GetData(), size_t(b.GetLength())); }

double Num(const GADict& dict, const char* key) { return GANumber(dict.Get(GName(key))).GetValue(); }

// The bare name without its slash; ArrayText adds the slash itself.
std::string NameOf(const GAObject& value) { return S(GAName(value).GetBytes()); }

// The array as text: numbers and /names, blank-separated.
std::string ArrayText(const GAArray& array) {
    // Whatever is not a number is read as a name, so this suits arrays such as Differences that
    // hold nothing else. With %g a whole number prints without a decimal point: 65 followed by two
    // names gives "65 /A /B".
    std::string out;
    for (int32_t i = 0; i < array.GetCount(); ++i) {
        const GAObject item = array.Get(i);
        if (!out.empty()) out += ' ';
        if (item.GetType() == kGANumberType) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", GANumber(item).GetValue());
            out += text;
        } else {
            out += "/" + NameOf(item);
        }
    }
    return out;
}

// An encoding built from a base name plus overrides for single codes, with the font bound last.
// Codes must lie in 0 to 255, since the cast to uint8_t would turn 256 into 0.
GRef<GFEncodingSimple> Simple(const GFFont& font, const char* base,
                              const std::vector<std::pair<int, const char*>>& differences = {}) {
    GRef<GFEncodingSimple> e(new GFEncodingSimple);
    e->SetBaseEncodingName(GBuffer(base));
    for (const auto& [code, name] : differences) e->SetDifference(static_cast<uint8_t>(code), GBuffer(name));
    e->SetFont(font);
    return e;
}

// Adds page writing and tool running to the document and folder that PdfDocumentTest provides.
class GOFontDictBuilderTest : public PdfDocumentTest {
protected:
    GOFontDictBuilderTest() : PdfDocumentTest("vandrel-fontdict") {}

    // A page showing each (resource name, text) line; the file saved.
    std::string SavePage(const std::vector<std::pair<std::string, GADict>>& fonts,
                         const std::vector<std::pair<std::string, std::string>>& lines,
                         const std::string& name) {
        // The new page goes in at index 0 and is fetched again from there, so the page filled
        // below is the new one even if the document already has others.
        document->InsertNewPage(0, GRect{0, 0, 612, 792});
        GRef<GOPage> page = document->GetPage(0);
        GADict pageDict = page->GetDict();
        GADict resources(Doc(), kGADirect);
        GADict fontRes(Doc(), kGADirect);
        // The keys become resource names, and the content stream selects fonts by them, so each
        // line's key must also occur in fonts.
        for (const auto& [key, dict] : fonts) fontRes.Put(GName(key.c_str()), dict);
        resources.Put(GName("Font"), fontRes);
        pageDict.Put(GName("Resources"), resources);
        std::string content;
        int y = 700;
        for (const auto& [key, text] : lines) {
            // Each line is a text object of its own, because Td is relative to the line start and
            // BT resets it: the lines stand at 700, 660, 620 and so on. The text goes between the
            // parentheses unescaped, so it must not hold a backslash or an unbalanced parenthesis.
            // The page has room for 18 lines, the last at y = 20.
            content += "BT /" + key + " 18 Tf 72 " + std::to_string(y) + " Td (" + text + ") Tj ET\n";
            y -= 40;
        }
        // With an empty filter list the content is stored as plain text, which leaves the
        // operators readable in the saved file.
        const GAStream stream(Doc(), GADict(Doc(), kGADirect), GBuffer(content.c_str()), GArray<GAFilter>(),
                              false);
        pageDict.Put(GName("Contents"), stream);
        const std::string saved = folder.Native(name);
        document->Save(GADocSaveParams(0, filetest::P(saved), 0, 0));
        return saved;
    }

    // The output of a tool run over the saved file; false when it fails.
    static bool Tool(const std::string& command, std::string& out) {
        // Error output is merged into out, so a failed assertion that prints out also shows what
        // the tool complained about.
        return tooltest::RunTool(command + " 2>&1", out);
    }
};

TEST(GOFontDictBuilderRounding, HalvesGoAwayFromZero) {
    // The halves are the cases that matter: -2.5 must give -3, where rounding by floor(x + 0.5)
    // would give -2. The expected -0 is an integer zero, and doubles compare 0 and -0 as equal, so
    // the sign of a zero result is not tested.
    const std::vector<std::pair<double, double>> cases = {
        {-2.5, -3}, {2.5, 3}, {-2.4, -2}, {2.4, 2}, {-0.5, -1}, {0.5, 1}, {0, 0}, {-0.2, -0}, {727.6, 728}};
    for (const auto& [in, out] : cases) EXPECT_EQ(B::RoundMetric(in), out) << in;
}

TEST(GOFontDictBuilderNames, SubsetTagsAreStrippedOnlyFromLongerNames) {
    // A tag is exactly six capital letters and a plus sign, so a lowercase letter or a five-letter
    // prefix leaves the name alone. Tags are removed repeatedly, but not when nothing would
    // remain: "ABCDEF+GHIJKL+" loses its first tag and then stops at "GHIJKL+".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ABCDEF+Helvetica", "Helvetica"},
        {"ABCDEF+GHIJKL+Helvetica", "Helvetica"},
        {"ABCDEF+", "ABCDEF+"},
        {"ABCDEF+G", "G"},
        {"ABcDEF+Helvetica", "ABcDEF+Helvetica"},
        {"ABCDE+Helvetica", "ABCDE+Helvetica"},
        {"ABCDEF+GHIJKL+", "GHIJKL+"},
        {"Helvetica", "Helvetica"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        // StripSubsetTag edits the buffer in place, so each case starts from a new one.
        GBuffer name(in.c_str());
        B::StripSubsetTag(name);
        EXPECT_EQ(S(name), out) << in;
    }
}

// GetFontDictName returns whether a tag was removed, not whether a name was found. A Type3 font
// takes its name from Name and ignores BaseFont, and may have no name at all; for Type1 a missing
// BaseFont is an error.
TEST_F(GOFontDictBuilderTest, FontDictNamesByType) {
    struct Case {
        std::string subtype, baseFont, nameEntry;
        bool strip;
        std::string name;
        bool stripped;
    };
    const std::vector<Case> cases = {
        {"Type1", "ABCDEF+Helvetica", "", true, "Helvetica", true},
        {"Type1", "ABCDEF+Helvetica", "", false, "ABCDEF+Helvetica", false},
        {"TrueType", "abcdef+Arial", "", true, "abcdef+Arial", false},
        {"Type3", "ABCDEF+Ignored", "T3Name", true, "T3Name", false},
        {"Type3", "", "", true, "", false},
    };
    for (const Case& c : cases) {
        GADict dict(Doc(), kGADirect);
        dict.Put(GName("Subtype"), GAName(Doc(), GBuffer(c.subtype.c_str()), kGADirect));
        // An empty string in the table means that the entry is left out, so the last Type3 case
        // has neither BaseFont nor Name and must still return normally with an empty name.
        if (!c.baseFont.empty())
            dict.Put(GName("BaseFont"), GAName(Doc(), GBuffer(c.baseFont.c_str()), kGADirect));
        if (!c.nameEntry.empty())
            dict.Put(GName("Name"), GAName(Doc(), GBuffer(c.nameEntry.c_str()), kGADirect));
        GBuffer name;
        EXPECT_EQ(B::GetFontDictName(dict, name, c.strip), c.stripped) << c.baseFont;
        EXPECT_EQ(S(name), c.name) << c.baseFont;
    }
    GADict noBase(Doc(), kGADirect);
    noBase.Put(GName("Subtype"), GAName(Doc(), GBuffer("Type1"), kGADirect));
    GBuffer name;
    // Written as try and catch so that the exception's code can be checked along with its type.
    try {
        B::GetFontDictName(noBase, name, true);
        ADD_FAILURE() << "no BaseFont must throw";
    } catch (const GOSimpleException& e) {
        EXPECT_EQ(e.GetCode(), GOExceptionCode::kFontHasNoName);
    }
}

TEST(GOFontDictBuilderNames, NameBytesBecomeText) {
    // The same GString receives both names, so the second call must replace the first name and not
    // append to it.
    GString text;
    B::FontNameToText(GBuffer("Helvetica"), text);
    EXPECT_EQ(S(text.ToBuffer(GEncoding::GetUTF8())), "Helvetica");
    // A UTF-8 name with its byte-order mark.
    B::FontNameToText(GBuffer("\xEF\xBB\xBFMin\xC3\xA9"), text);
    // The three mark bytes EF BB BF only announce UTF-8 and must not appear in the text, while the
    // two bytes C3 A9 must come through as one character.
    EXPECT_EQ(S(text.ToBuffer(GEncoding::GetUTF8())), "Min\xC3\xA9");
}

// Descriptor values of the font engine's fonts, against fontTools' reading
// of the same files.
TEST_F(GOFontDictBuilderTest, DescriptorsOfTrueTypeType1AndOpenTypeFonts) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    FONTTEST_REQUIRE_FONT(kNimbusT1);
    FONTTEST_REQUIRE_FONT(kNimbusOtf);
    // The script prints six whole numbers for each font: italic angle, ascent, descent, the top of
    // "M", and the standard vertical and horizontal stems. Lengths are scaled to 1000 units per
    // em, so 1536 units in a 2048 unit font become 750. Its r rounds halves away from zero, as
    // RoundMetric does; r(-2.5) is ceil(-3.0) = -3.
    const char* script = R"(
import sys, math
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen
def r(x): return math.ceil(x - 0.5) if x < 0 else math.floor(x + 0.5)
for path in sys.argv[1:]:
    f = TTFont(path); s = 1000.0 / f['head'].unitsPerEm; gs = f.getGlyphSet()
    p = BoundsPen(gs); gs['M'].draw(p)
    angle = f['post'].italicAngle
    stemv = stemh = 0
    if 'CFF ' in f:
        priv = f['CFF '].cff.topDictIndex[0].Private
        stemv = getattr(priv, 'StdVW', 0); stemh = getattr(priv, 'StdHW', 0)
    print(r(angle), r(f['hhea'].ascent * s), r(f['hhea'].descent * s), r(p.bounds[3] * s), r(stemv * s), r(stemh * s))
# A Type 1 face's ascender and descender are its FontBBox's top and bottom.
from fontTools.t1Lib import T1Font
t = T1Font(sys.argv[-1].replace('opentype', 'type1').replace('.otf', '.t1')); t.parse()
b = t['FontBBox']; priv = t['Private']
print(r(t['FontInfo'].get('ItalicAngle', 0)), r(b[3]), r(b[1]), r(p.bounds[3] * s), r(priv['StdVW'][0]), r(priv['StdHW'][0]))
)";
    std::string out;
    // The OpenType file must come last. The script derives the Type 1 path from its last argument
    // and reuses the "M" bounds left over from the last font in its loop. Two paths therefore give
    // three lines: DejaVu Sans, OpenType and Type 1. A failed run is accepted only when no Python
    // with fontTools was found.
    ASSERT_TRUE(fonttest::RunFontTools(folder.Native(""), script,
                                       "'" + fonttest::kDejaVuSans + "' '" + kNimbusOtf + "'", out) ||
                fonttest::FontToolsPython().empty())
        << out;
    const auto lines = fonttest::NumberLines(out);

    struct Case {
        std::string path;
        int32_t flags;
        int oracleLine;  // fontTools line, -1 for none
    };
    // The last number picks the script's output line and so depends on the order of its arguments.
    // Flags of 32 is Nonsymbolic alone.
    const std::vector<Case> cases = {
        {fonttest::kDejaVuSans, 32, 0},
        {kNimbusOtf, 32, 1},
        {kNimbusT1, 32, 2},
    };
    for (const Case& c : cases) {
        const GFFont font(filetest::P(c.path));
        GADict descriptor(Doc(), kGAIndirect);
        // kDescriptorOnly asks for the metrics without a font program, which is why no FontFile
        // key may appear below.
        B::FillFontDescriptor(GString("Test"), descriptor, font, B::kDescriptorOnly, false);
        EXPECT_EQ(NameOf(descriptor.Get(GName("Type"))), "FontDescriptor");
        EXPECT_EQ(NameOf(descriptor.Get(GName("FontName"))), "Test");
        EXPECT_EQ(Num(descriptor, "Flags"), c.flags) << c.path;
        EXPECT_FALSE(descriptor.Has(GName("FontFile")) || descriptor.Has(GName("FontFile2")) ||
                     descriptor.Has(GName("FontFile3")));
        const double stemV = Num(descriptor, "StemV");
        // Compares with the engine's own stem width, so StemV is still checked for each font when
        // fontTools is absent.
        EXPECT_EQ(stemV, B::RoundMetric(font.GetStemV()));
        EXPECT_GT(Num(descriptor, "XHeight"), 0);
        // The bounds and the count of six are checked before v[0] to v[5] are read, because lines
        // is empty when the script could not run.
        if (c.oracleLine >= 0 && c.oracleLine < int(lines.size()) && lines[c.oracleLine].size() == 6) {
            const auto& v = lines[c.oracleLine];
            EXPECT_EQ(Num(descriptor, "ItalicAngle"), v[0]) << c.path;
            EXPECT_EQ(Num(descriptor, "Ascent"), v[1]) << c.path;
            EXPECT_EQ(Num(descriptor, "Descent"), v[2]) << c.path;
            EXPECT_EQ(Num(descriptor, "CapHeight"), v[3]) << c.path;
            // Type 1 fonts give StdVW and StdHW; other fonts have StemV
            // estimated from "I" and no StemH.
            if (c.path == kNimbusT1) {
                EXPECT_EQ(stemV, v[4]) << c.path;
                EXPECT_EQ(Num(descriptor, "StemH"), v[5]) << c.path;
            } else {
                EXPECT_FALSE(descriptor.Has(GName("StemH"))) << c.path;
            }
        }
    }
    // The Type 1 and OpenType forms of one design describe it alike.
    GADict t1(Doc(), kGAIndirect), otf(Doc(), kGAIndirect);
    B::FillFontDescriptor(GString("NimbusSans-Regular"), t1, GFFont(filetest::P(kNimbusT1)), 1, false);
    B::FillFontDescriptor(GString("NimbusSans-Regular"), otf, GFFont(filetest::P(kNimbusOtf)), 1, false);
    // Ascent and Descent are left out of this list: the expected values come from hhea for the
    // OpenType file but from the FontBBox for the Type 1 file, so they need not agree.
    for (const char* key : {"ItalicAngle", "CapHeight", "XHeight", "Flags"})
        EXPECT_EQ(Num(t1, key), Num(otf, key)) << key;
    EXPECT_TRUE(t1.Has(GName("FontFamily")));
    // Symbolic replaces Nonsymbolic.
    GADict symbolic(Doc(), kGAIndirect);
    B::FillFontDescriptor(GString("X"), symbolic, GFFont(filetest::P(kNimbusT1)), 1, true);
    // The last argument asked for a symbolic font: bit 4 is set and bit 32 is cleared, so the
    // value is 4 and not 36.
    EXPECT_EQ(Num(symbolic, "Flags"), 4);
}

// Embeds four programs in one file, checks the stream entries in memory first and then has
// independent readers open the result.
TEST_F(GOFontDictBuilderTest, EmbeddedProgramsPassTheOracles) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    FONTTEST_REQUIRE_FONT(kNimbusT1);
    FONTTEST_REQUIRE_FONT(kNimbusOtf);
    const GFFont dejavu(filetest::P(fonttest::kDejaVuSans));
    const GFFont nimbusT1(filetest::P(kNimbusT1));
    const GFFont nimbusOtf(filetest::P(kNimbusOtf));
    struct Case {
        std::string key;
        const GFFont* font;
        int32_t mode;
        std::string fontFile, subtype, pdffontsType;
    };
    // The format and the mode together decide the stream key. TrueType goes to FontFile2 and Type
    // 1 to FontFile. F2 and F3 use the same OpenType font and differ only in mode: one embeds the
    // CFF program as Type1C, the other supplies the OpenType form.
    const std::vector<Case> cases = {
        {"F1", &dejavu, B::kEmbedProgram, "FontFile2", "", "TrueType"},
        {"F2", &nimbusOtf, B::kEmbedProgram, "FontFile3", "Type1C", "Type 1C"},
        {"F3", &nimbusOtf, B::kEmbedAsSupplied, "FontFile3", "OpenType", "Type 1C (OT)"},
        {"F4", &nimbusT1, B::kEmbedProgram, "FontFile", "", "Type 1"},
    };
    std::vector<std::pair<std::string, GADict>> fonts;
    std::vector<std::pair<std::string, std::string>> lines;
    for (const Case& c : cases) {
        GRef<GFEncodingSimple> encoding = Simple(*c.font, "WinAnsiEncoding");
        const GString name = c.font->GetPostScriptName();
        GADict dict = B::CreateSimpleFontDict(name, *encoding, c.mode, Doc());
        ASSERT_TRUE(dict.IsValid()) << c.key;
        const GADict descriptor = dict.GetDict(GName("FontDescriptor"));
        ASSERT_TRUE(descriptor.Has(GName(c.fontFile.c_str()))) << c.key;
        const GADict streamDict = descriptor.GetStream(GName(c.fontFile.c_str())).GetDict();
        if (!c.subtype.empty()) {
            EXPECT_EQ(NameOf(streamDict.Get(GName("Subtype"))), c.subtype);
        }
        if (c.fontFile == "FontFile2") {
            // Length1 equals the size of the file on disk, so the TrueType program is expected
            // whole and not as a subset.
            EXPECT_EQ(Num(streamDict, "Length1"), double(fonttest::ReadBytes(fonttest::kDejaVuSans).size()));
        }
        if (c.fontFile == "FontFile") {
            // A Type 1 program is divided into clear text, encrypted portion and trailer, one
            // length for each. These numbers belong to one particular font file, 104001 bytes in
            // the three parts, so another release of the font may need other values.
            EXPECT_EQ(Num(streamDict, "Length1"), 896);
            EXPECT_EQ(Num(streamDict, "Length2"), 102573);
            EXPECT_EQ(Num(streamDict, "Length3"), 532);
        }
        fonts.emplace_back(c.key, dict);
        // The key is part of the text, so a search for "Hello F3" in the extracted text tells
        // whether that font's line was readable.
        lines.emplace_back(c.key, "Hello " + c.key);
    }
    const std::string saved = SavePage(fonts, lines, "programs.pdf");
    if (!tooltest::RequireTool("qpdf") || !tooltest::RequireTool("pdffonts") ||
        !tooltest::RequireTool("mutool"))
        return;
    std::string out;
    EXPECT_TRUE(Tool("qpdf --check '" + saved + "'", out)) << out;
    EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;
    ASSERT_TRUE(Tool("pdffonts '" + saved + "'", out)) << out;
    for (const Case& c : cases) {
        // F2 and F3 share a PostScript name, so a row has to match by type as well as by name. The
        // blanks around the type keep "Type 1" from matching a row that says "Type 1C".
        const std::string name = S(c.font->GetPostScriptName().GetBuffer());
        bool found = false;
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(name + " ", 0) != 0) continue;
            if (line.find(" " + c.pdffontsType + " ") == std::string::npos) continue;
            found = true;
            EXPECT_NE(line.find(" yes "), std::string::npos) << line;
        }
        EXPECT_TRUE(found) << c.key << " " << c.pdffontsType << "\n" << out;
    }
    ASSERT_TRUE(Tool("pdftotext '" + saved + "' -", out)) << out;
    for (const auto& [key, text] : lines) EXPECT_NE(out.find(text), std::string::npos) << out;
    // The extracted programs open in fontTools.
    const std::string extracted = folder.Native("extracted");
    filetest::MakeFolder(extracted);
    // mutool extract writes into the current directory, hence the cd. The path of the saved file
    // must still be valid after it.
    ASSERT_TRUE(Tool("cd '" + extracted + "' && mutool extract '" + saved + "'", out)) << out;
    // The file extension decides which fontTools reader opens each program, and the script prints
    // the file name with its glyph count. Files with other extensions are passed over without a
    // line.
    const char* script = R"(
import sys, os
from fontTools.ttLib import TTFont
from fontTools.cffLib import CFFFontSet
from fontTools.t1Lib import T1Font
for f in sorted(os.listdir(sys.argv[1])):
    p = os.path.join(sys.argv[1], f)
    if f.endswith('.ttf') or f.endswith('.otf'):
        print(f, TTFont(p)['maxp'].numGlyphs)
    elif f.endswith('.cff'):
        c = CFFFontSet(); c.decompile(open(p, 'rb'), None); print(f, len(c[c.fontNames[0]].CharStrings))
    elif f.endswith('.pfa') or f.endswith('.pfb'):
        t = T1Font(p); t.parse(); print(f, len(t['CharStrings']))
)";
    if (!fonttest::RunFontTools(folder.Native(""), script, "'" + extracted + "'", out)) {
        EXPECT_TRUE(fonttest::FontToolsPython().empty()) << out;
        return;
    }
    int opened = 0;
    std::istringstream in(out);
    std::string file;
    long glyphs = 0;
    // Reads pairs of name and count until the output ends. More than 100 glyphs shows that a full
    // program came out, not just the few glyphs on the page.
    while (in >> file >> glyphs) {
        EXPECT_GT(glyphs, 100) << file;
        ++opened;
    }
    // One program for each case: F2 and F3 come from the same font but are embedded separately.
    EXPECT_EQ(opened, 4) << out;
    std::filesystem::remove_all(extracted);
}

TEST_F(GOFontDictBuilderTest, CapitalsOnlyAndMissingGlyphs) {
    // The fuzz seed of three glyphs: ".notdef", "A" (700 high) and "x" (450
    // high), no "a" and no "M".
    const std::string tiny =
        std::string(testpaths::SourceDir()) + "/fuzz/corpus/FontDescriptorFuzz/tiny-cff.otf";
    const GFFont font(filetest::P(tiny));
    GADict descriptor(Doc(), kGAIndirect);
    B::FillFontDescriptor(GString("TinyOTF"), descriptor, font, B::kDescriptorOnly, false);
    // 65536 is the AllCap flag of a PDF descriptor. The font has "A" but no "a", so the flag is
    // added to Nonsymbolic: 32 + 65536 = 65568.
    EXPECT_EQ(Num(descriptor, "Flags"), 32 + 65536);
    const GAArray box = descriptor.GetArray(GName("FontBBox"));
    // With no "M" to measure, CapHeight falls back to the top of the font box, the fourth of its
    // numbers left, bottom, right and top.
    EXPECT_EQ(Num(descriptor, "CapHeight"), GANumber(box.Get(3)).GetValue());
    EXPECT_EQ(Num(descriptor, "XHeight"), 450);
    EXPECT_EQ(Num(descriptor, "MaxWidth"), 500);
    // DejaVuSans has "a", "A" and "M".
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    GADict dejavu(Doc(), kGAIndirect);
    B::FillFontDescriptor(GString("DejaVuSans"), dejavu, GFFont(filetest::P(fonttest::kDejaVuSans)), 1,
                          false);
    // Flags is read as a double and must become an integer before a single bit can be tested.
    // Having "a" is what keeps the all-capitals flag off.
    EXPECT_EQ(int64_t(Num(dejavu, "Flags")) & 65536, 0);
}

TEST_F(GOFontDictBuilderTest, CIDFontDescriptorsEmbedType1AsCFF) {
    FONTTEST_REQUIRE_FONT(kNimbusT1);
    GRef<GFEncodingSimple> encoding = Simple(GFFont(filetest::P(kNimbusT1)), "StandardEncoding");
    GADict descriptor(Doc(), kGAIndirect);
    // The input is a Type 1 font, but the descriptor is for a CIDFont, so the program must be
    // converted to CFF and stored under FontFile3, not under FontFile as in a simple font.
    B::FillCIDFontDescriptor(GString("NimbusSans-Regular"), descriptor, *encoding, B::kEmbedProgram);
    ASSERT_TRUE(descriptor.Has(GName("FontFile3")));
    // The CFF program of a CIDFont is a CIDFontType0C program (poppler warns
    // of a mismatch for Type1C under CIDFontType0).
    EXPECT_EQ(NameOf(descriptor.GetStream(GName("FontFile3")).GetDict().Get(GName("Subtype"))),
              "CIDFontType0C");
    EXPECT_FALSE(descriptor.Has(GName("FontFile")));
    // A second, empty descriptor is needed here, since the first already holds a FontFile3 that
    // would hide what this mode writes.
    GADict described(Doc(), kGAIndirect);
    B::FillCIDFontDescriptor(GString("NimbusSans-Regular"), described, *encoding, B::kDescriptorOnly);
    EXPECT_FALSE(described.Has(GName("FontFile3")));
}

TEST_F(GOFontDictBuilderTest, ModeOneWritesNoProgramAndAttachFollowsTheStreamDict) {
    FONTTEST_REQUIRE_FONT(kNimbusOtf);
    GADict descriptor(Doc(), kGAIndirect);
    B::FillFontDescriptor(GString("N"), descriptor, GFFont(filetest::P(kNimbusOtf)), 1, false);
    for (const char* key : {"FontFile", "FontFile2", "FontFile3"}) EXPECT_FALSE(descriptor.Has(GName(key)));
    struct Case {
        const char* entry;
        const char* expected;
    };
    // The stream dictionary alone decides the key: a Subtype means FontFile3, a Length2 means
    // FontFile, and a lone Length1 means FontFile2.
    for (const Case& c :
         {Case{"Subtype", "FontFile3"}, Case{"Length2", "FontFile"}, Case{"Length1", "FontFile2"}}) {
        GADict dict(Doc(), kGADirect);
        if (std::string(c.entry) == "Subtype")
            dict.Put(GName("Subtype"), GAName(Doc(), GBuffer("Type1C"), kGADirect));
        else
            dict.Put(GName(c.entry), GANumber(Doc(), kGADirect, 1));
        const GAStream stream(Doc(), dict, GBuffer("x"), GArray<GAFilter>(), false);
        B::AttachFontFile(descriptor, stream);
        // The descriptor is carried from one pass to the next, so a count of one also shows that
        // AttachFontFile removes the key set by the pass before. Without that removal the second
        // pass would count two.
        int keys = 0;
        for (const char* key : {"FontFile", "FontFile2", "FontFile3"}) keys += descriptor.Has(GName(key));
        EXPECT_EQ(keys, 1);
        EXPECT_TRUE(descriptor.Has(GName(c.expected))) << c.entry;
    }
}

TEST_F(GOFontDictBuilderTest, StandardFontDictionaries) {
    const GADict helvetica = B::CreateStandardFontDict(GString("Helvetica"), GWinAnsiEncoding::Get(), Doc());
    ASSERT_TRUE(helvetica.IsValid());
    EXPECT_TRUE(helvetica.IsIndirect());
    EXPECT_EQ(NameOf(helvetica.Get(GName("Type"))), "Font");
    EXPECT_EQ(NameOf(helvetica.Get(GName("Subtype"))), "Type1");
    EXPECT_EQ(NameOf(helvetica.Get(GName("BaseFont"))), "Helvetica");
    EXPECT_EQ(NameOf(helvetica.Get(GName("Encoding"))), "WinAnsiEncoding");
    // A null encoding is allowed and leaves Encoding out, so the font keeps its built-in encoding.
    const GADict bare = B::CreateStandardFontDict(GString("Times-Bold"), nullptr, Doc());
    ASSERT_TRUE(bare.IsValid());
    EXPECT_FALSE(bare.Has(GName("Encoding")));
    // A name outside the standard fonts gives an invalid dictionary instead of an exception, so
    // callers have to check IsValid.
    EXPECT_FALSE(B::CreateStandardFontDict(GString("DejaVuSans"), nullptr, Doc()).IsValid());
}

// MissingWidth stands for the codes outside FirstChar to LastChar, so the builder can drop a run
// of equal widths from one end of Widths. The longer of the leading and trailing runs is dropped.
TEST_F(GOFontDictBuilderTest, MissingWidthChoices) {
    FONTTEST_REQUIRE_FONT(kNimbusT1);
    const GFFont font(filetest::P(kNimbusT1));
    const double wide = font.GetGlyph(font.GetGlyphIndexFromName(GBuffer("M"), 0)).GetWidth();
    const double notdef = font.GetGlyph(font.GetGlyphIndexFromName(GBuffer(".notdef"), 0)).GetWidth();
    // The cases rely on "M" and .notdef having different widths; if they were equal, the leading
    // and trailing runs could not be told apart by width.
    ASSERT_NE(wide, notdef);
    // StandardEncoding leaves 0 to 31 unmapped and 33 is as wide as
    // .notdef: a leading run of 34 codes of code 0's width.
    auto run = [&](int from, int to) {
        // Maps the codes from one bound to the other, both included, to "M", which gives them one
        // shared width.
        std::vector<std::pair<int, const char*>> codes;
        for (int c = from; c <= to; ++c) codes.emplace_back(c, "M");
        return Simple(font, "StandardEncoding", codes);
    };
    // A trailing run of 6 loses, one of 56 wins, and one of all 256 is
    // written whole.
    GRef<GFEncodingSimple> leading = run(250, 255);
    GRef<GFEncodingSimple> trailing = run(200, 255);
    GRef<GFEncodingSimple> uniform = run(0, 255);

    struct Case {
        const char* label;
        // A plain pointer, so the three encodings above have to outlive the table.
        GFEncodingSimple* encoding;
        double missing;
        int first, last, count;
    };
    // With 250 to 255 as "M", the leading 34 codes beat the trailing 6, so Widths covers 34 to
    // 255, 255 - 34 + 1 = 222 entries. With 200 to 255 the trailing 56 beat 34, leaving 0 to 199,
    // 200 entries. The uniform case keeps all 256 and does not shrink to an empty array.
    const std::vector<Case> cases = {
        {"leading", leading.Get(), notdef, 34, 255, 222},
        {"trailing", trailing.Get(), wide, 0, 199, 200},
        {"uniform", uniform.Get(), wide, 0, 255, 256},
    };
    for (const Case& c : cases) {
        GADict dict = B::CreateSimpleFontDict(GString("NimbusSans-Regular"), *c.encoding, 1, Doc());
        ASSERT_TRUE(dict.IsValid());
        EXPECT_EQ(Num(dict.GetDict(GName("FontDescriptor")), "MissingWidth"), c.missing) << c.label;
        EXPECT_EQ(Num(dict, "FirstChar"), c.first) << c.label;
        EXPECT_EQ(Num(dict, "LastChar"), c.last) << c.label;
        EXPECT_EQ(dict.GetArray(GName("Widths")).GetCount(), c.count) << c.label;
    }
}

TEST_F(GOFontDictBuilderTest, EncodingsDifferencesAndToUnicode) {
    FONTTEST_REQUIRE_FONT(kNimbusT1);
    const GFFont font(filetest::P(kNimbusT1));
    // Given out of order on purpose. The array written must be sorted by code, and neighbours
    // share one starting number: 65, 66 and 67 become "65 /A /B /C", and 97 starts a new run.
    const std::vector<std::pair<int, const char*>> diffs = {{97, "a"}, {65, "A"}, {67, "C"}, {66, "B"}};
    GRef<GFEncodingSimple> standard = Simple(font, "StandardEncoding", diffs);
    GADict dict = B::CreateSimpleFontDict(GString("NimbusSans-Regular"), *standard, 1, Doc());
    ASSERT_TRUE(dict.IsValid());
    const GADict encoding = dict.GetDict(GName("Encoding"));
    // StandardEncoding is not named as the base. The differences are written even though they
    // repeat what that base already says for these codes.
    EXPECT_FALSE(encoding.Has(GName("BaseEncoding")));
    EXPECT_EQ(ArrayText(encoding.GetArray(GName("Differences"))), "65 /A /B /C 97 /a");
    EXPECT_FALSE(dict.Has(GName("ToUnicode")));

    GRef<GFEncodingSimple> winAnsi = Simple(font, "WinAnsiEncoding", {{200, "A"}});
    // From here on the same dictionary is updated again and again, so each call must also clear
    // away what the earlier encoding left behind.
    B::SetSimpleEncoding(dict, *winAnsi);
    const GADict again = dict.GetDict(GName("Encoding"));
    EXPECT_EQ(NameOf(again.Get(GName("BaseEncoding"))), "WinAnsiEncoding");
    EXPECT_EQ(ArrayText(again.GetArray(GName("Differences"))), "200 /A");

    GRef<GFEncodingSimple> plain = Simple(font, "WinAnsiEncoding");
    B::SetSimpleEncoding(dict, *plain);
    // With no differences the entry is just the base name; the encoding dictionary from the step
    // before has to go.
    EXPECT_EQ(NameOf(dict.Get(GName("Encoding"))), "WinAnsiEncoding");

    GRef<GFEncodingSimple> builtIn = Simple(font, "BuiltInEncoding");
    B::SetSimpleEncoding(dict, *builtIn);
    // A built-in encoding is expressed by having no Encoding entry, and the font then counts as
    // symbolic, so the descriptor's flags change from 32 to 4 in the same call.
    EXPECT_FALSE(dict.Has(GName("Encoding")));
    EXPECT_EQ(Num(dict.GetDict(GName("FontDescriptor")), "Flags"), 4);

    // A ToUnicode map is written, and read back by pdftotext.
    GRef<GFEncodingSimple> mapped = Simple(font, "WinAnsiEncoding");
    // The map has to exist in the encoding before the dictionary is built, since the ToUnicode
    // entry is written from it.
    ASSERT_TRUE(CreateToUnicodeCMap(*mapped));
    GADict withMap = B::CreateSimpleFontDict(GString("NimbusSans-Regular"), *mapped, 2, Doc());
    ASSERT_TRUE(withMap.Has(GName("ToUnicode")));
    const std::string saved = SavePage({{"F1", withMap}}, {{"F1", "Unicode text"}}, "tounicode.pdf");
    if (!tooltest::RequireTool("pdftotext") || !tooltest::RequireTool("qpdf")) return;
    std::string out;
    EXPECT_TRUE(Tool("qpdf --check '" + saved + "'", out)) << out;
    ASSERT_TRUE(Tool("pdftotext '" + saved + "' -", out)) << out;
    EXPECT_NE(out.find("Unicode text"), std::string::npos) << out;
    // Without a map the entry goes.
    B::SetSimpleEncoding(withMap, *plain);
    // The plain encoding was made without a map. An old ToUnicode left in place would go on
    // describing the codes of the encoding that was replaced.
    EXPECT_FALSE(withMap.Has(GName("ToUnicode")));
}

TEST_F(GOFontDictBuilderTest, SymbolicFlagsFollowTheEncoding) {
    FONTTEST_REQUIRE_FONT(kNimbusT1);
    const GFFont font(filetest::P(kNimbusT1));
    GRef<GFEncodingSimple> builtIn = Simple(font, "BuiltInEncoding");
    GRef<GFEncodingSimple> standard = Simple(font, "StandardEncoding");
    struct Case {
        double flags;
        GFEncodingSimple* encoding;
        double expected;
    };
    // Symbolic (4) and Nonsymbolic (32) exclude each other, and the encoding decides which one
    // stays. Other bits are kept: 4 + 32 + 2 = 38 with StandardEncoding loses the 4 and gives 34,
    // while 2 with the built-in encoding gains the 4 and gives 6.
    const std::vector<Case> cases = {
        {32 + 2, standard.Get(), 34},  // consistent, unchanged
        {4 + 32 + 2, standard.Get(), 34},
        {4 + 32, builtIn.Get(), 4},  // both set, repaired although symbolic
        {2, builtIn.Get(), 6},
        {4, standard.Get(), 32},
    };
    for (const Case& c : cases) {
        GADict dict(Doc(), kGADirect);
        GADict descriptor(Doc(), kGADirect);
        descriptor.Put(GName("Flags"), GANumber(Doc(), kGADirect, c.flags));
        dict.Put(GName("FontDescriptor"), descriptor);
        B::UpdateSymbolicFlag(dict, *c.encoding);
        // The descriptor is read back through the font dictionary, so the check sees what a user
        // of the dictionary would see.
        EXPECT_EQ(Num(dict.GetDict(GName("FontDescriptor")), "Flags"), c.expected) << c.flags;
    }
    // Without a descriptor, a symbolic encoding gets one.
    GADict bare(Doc(), kGADirect);
    // The order matters: StandardEncoding must leave the dictionary without a descriptor, which
    // can only be seen before the built-in encoding adds one.
    B::UpdateSymbolicFlag(bare, *standard);
    EXPECT_FALSE(bare.Has(GName("FontDescriptor")));
    B::UpdateSymbolicFlag(bare, *builtIn);
    ASSERT_TRUE(bare.Has(GName("FontDescriptor")));
    // The new descriptor starts with no other flags, so its value is the Symbolic bit alone.
    EXPECT_EQ(Num(bare.GetDict(GName("FontDescriptor")), "Flags"), 4);
}

}  // namespace
