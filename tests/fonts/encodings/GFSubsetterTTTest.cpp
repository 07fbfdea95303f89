/*
 * Tests TrueType subsetting from glyph selection to the finished font bytes. A subsetter is built
 * from a font and a report, takes glyph indexes either directly or as two-byte text read through a
 * stub encoding, and then writes a stream that the helpers turn into a string. That string is
 * examined by reading its big-endian table directory here and by passing it to fontTools,
 * ots-sanitize and FreeType. Chosen glyphs accumulate in a subsetter, so cases that expect
 * different glyph sets build separate ones. Damaged fonts are made by changing bytes in a copy of
 * a good one, or come from fixtures, and the last stream test feeds hand-made tables straight to
 * the writer.
 */
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../cff/FreeTypeOutline.h"
#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/io/GInStream.h"
#include "base/io/GStreamUtils.h"
#include "fonts/encodings/GFReport.h"
#include "fonts/encodings/GFSubsetterTT.h"
#include "fonts/encodings/GFTTStream.h"
#include "fonts/objects/GFFontTrueType.h"
#include "fonts/objects/GFMessages.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"
#include "support/SmallStack.h"
#include "support/SubsetEncodingStub.h"
#include "support/ToolTestSupport.h"

namespace {

// These are fixed system paths, so the first test asks HaveFont about a path and passes over the
// case when the font is not installed.
const std::string kNotoMono = "/usr/share/fonts/truetype/noto/NotoMono-Regular.ttf";
const std::string kDroid = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// Reads from the stream's current position to its end. The string is built with an explicit length
// because font data is full of zero bytes, which would otherwise cut it short. A second read of
// the same stream needs a Reset first.
std::string ReadAll(GInStream& stream) {
    GBuffer bytes;
    GStreamUtils::ReadAll(stream, bytes);
    return std::string(bytes.GetData(), bytes.GetLength());
}

// Writes the subset under the given name and returns its bytes, or an empty string when no stream
// comes back. The report used for writing is local and dropped, so a test that cares about
// messages from WriteSubset has to call it directly.
std::string Subset(GFSubsetterTT& subsetter, const std::string& name = "ABCDEF+Sans") {
    GFReport report;
    GName kind;
    std::unique_ptr<GInStream> out = subsetter.WriteSubset(GBuffer(name.c_str()), kind, report);
    EXPECT_EQ(kind, GName("FontTrueType"));
    return out ? ReadAll(*out) : std::string();
}

// Reads n bytes from offset at as a big-endian number, for n up to 4. Bytes past the end count as
// 0, so a field of a truncated or empty table reads as 0 instead of indexing outside the string.
// The bytes 01 02 give 0x0102, or 258.
uint32_t Be(const std::string& s, size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | static_cast<uint8_t>(at + i < s.size() ? s[at + i] : 0);
    return v;
}

// The byte range of a glyph in the file, from 'head' and 'loca'.
std::pair<size_t, size_t> GlyphRange(const std::string& file, int glyph) {
    // Searches the sfnt directory, which starts after a 12-byte header and has 16 bytes per table:
    // tag, checksum, offset and length, 4 bytes apiece. The table count is at file offset 4. The
    // result is the offset and length, or two zeros when the tag is absent.
    auto record = [&](const char* tag) -> std::pair<uint32_t, uint32_t> {
        for (uint32_t i = 0; i < Be(file, 4, 2); ++i) {
            if (file.compare(12 + 16 * i, 4, tag, 4) == 0)
                return {Be(file, 12 + 16 * i + 8, 4), Be(file, 12 + 16 * i + 12, 4)};
        }
        return {0, 0};
    };
    const auto head = record("head");
    const auto loca = record("loca");
    const auto glyf = record("glyf");
    // The 16-bit field at offset 50 of 'head' tells the form of 'loca': 0 means 16-bit entries,
    // anything else is read here as 32-bit ones.
    const bool shortLoca = Be(file, head.first + 50, 2) == 0;
    auto at = [&](int g) {
        // Short entries hold half the real offset, so a stored 13 means byte 26 of 'glyf'. Long
        // entries hold the offset itself.
        return shortLoca ? 2 * Be(file, loca.first + 2 * g, 2) : Be(file, loca.first + 4 * g, 4);
    };
    // A glyph ends where the next one starts, which is why 'loca' has one entry more than there
    // are glyphs. Equal ends mean a glyph without data.
    return {glyf.first + at(glyph), glyf.first + at(glyph + 1)};
}

// Keeps the order of the messages. The tests compare the whole list with the expected one, so an
// extra, missing or reordered message fails as well as a wrong text.
std::vector<std::string> Texts(const std::vector<GLocalizedString>& messages) {
    std::vector<std::string> texts;
    for (const GLocalizedString& m : messages) texts.push_back(fonttest::Text(m));
    return texts;
}

std::vector<std::string> Errors(const GFReport& r) {
    return Texts(std::vector<GLocalizedString>(r.GetErrors().begin(), r.GetErrors().end()));
}

std::vector<std::string> Warnings(const GFReport& r) {
    return Texts(std::vector<GLocalizedString>(r.GetWarnings().begin(), r.GetWarnings().end()));
}

// Checks a subset with fontTools: checksums (fontTools' own check and the
// whole-file sum), glyph order and loca kept, outlines only for the kept
// glyphs and byte-equal to the font's, the name records. Prints the kept
// glyph indexes.
const char* kOracle = R"(
import sys, struct
from fontTools.ttLib import TTFont
src, sub = sys.argv[1], sys.argv[2]
data = open(sub, 'rb').read()
total = sum(struct.unpack('>%dI' % (len(data) // 4), data[:len(data) // 4 * 4])) & 0xFFFFFFFF
assert total == 0xB1B0AFBA, hex(total)
a = TTFont(src)
b = TTFont(sub, checkChecksums=2)
assert len(a.getGlyphOrder()) == len(b.getGlyphOrder())
assert a['head'].indexToLocFormat == b['head'].indexToLocFormat
la, lb = list(a['loca']), list(b['loca'])
assert len(la) == len(lb)
ra, rb = a.reader['glyf'], b.reader['glyf']
kept = []
for i in range(len(lb) - 1):
    raw = rb[lb[i]:lb[i + 1]]
    if raw:
        kept.append(i)
        orig = ra[la[i]:la[i + 1]]
        assert raw == orig or (raw[:-1] == orig and raw[-1:] == b'\0'), i
b['glyf']
names = [(r.platformID, r.platEncID, r.langID, r.nameID) for r in b['name'].names]
assert (1, 0, 1, 6) in names and (3, 1, 0x409, 6) in names, names
print(' '.join(map(str, kept)), 'cmap' in b, 'post' in b, len(b['loca']))
)";

// Python that makes fonts of squares with fontTools: squares(names, sizes,
// cmap, family) gives the font builder, set up but not saved.
const char* kSquares = R"(import sys, struct
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.sfnt import SFNTWriter
def squares(names, sizes, cmap, family):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    def square(size):
        pen = TTGlyphPen(None)
        pen.moveTo((0, 0)); pen.lineTo((size, 0)); pen.lineTo((size, size)); pen.closePath()
        return pen.glyph()
    fb.setupGlyf({k: square(size) for k, size in zip(names, sizes)})
    fb.setupHorizontalMetrics({k: (500, 0) for k in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupCharacterMap(cmap)
    fb.setupNameTable({'familyName': family, 'styleName': 'Regular'})
    fb.setupOS2(); fb.setupPost()
    return fb
)";

// Glyph 0 and the last glyph are copies of the simple .notdef outline; those between are 16-byte
// records. A record has contour count -1, a bounding box, flag 0x0002 for x/y offsets, the next
// index and two zero offsets. With no flag for more components, the record ends there. The new
// offsets are written as 32-bit 'loca' entries, so the format field at byte 50 of 'head' is set to
// 1 to match.
const char* kChainFont = R"(
# A font whose glyph i (1 to n - 2) is a composite of glyph i + 1 only.
n = int(sys.argv[2])
names = ['.notdef'] + ['g%d' % i for i in range(1, n)]
fb = squares(names, [100] * n, {0x41: 'g1'}, 'Chain')
fb.save(sys.argv[1] + '.base')
base = TTFont(sys.argv[1] + '.base')
simple = base.reader['glyf'][:base['loca'][1]]
glyf = bytearray(); loca = []
for i in range(n):
    loca.append(len(glyf))
    if 1 <= i <= n - 2:
        glyf += struct.pack('>hhhhhHHbb', -1, 0, 0, 100, 100, 0x0002, i + 1, 0, 0)
    else:
        glyf += simple
        if len(glyf) % 4: glyf += b'\0' * (4 - len(glyf) % 4)
loca.append(len(glyf))
tags = sorted(base.reader.keys())
with open(sys.argv[1], 'wb') as f:
    w = SFNTWriter(f, len(tags))
    for tag in tags:
        data = base.reader[tag]
        if tag == 'glyf': data = bytes(glyf)
        if tag == 'loca': data = b''.join(struct.pack('>I', o) for o in loca)
        if tag == 'head': data = data[:50] + struct.pack('>h', 1) + data[52:]
        w[tag] = data
    w.close()
)";

// The font with its 'hmtx' reaching past the end of the data; empty when
// FreeType refuses it.
GFFontTrueType WithHmtxOutside(const std::string& original) {
    // Damages a copy and leaves the original string alone, since the tests go on using it. Callers
    // must look at IsEmpty before they rely on the returned font.
    std::string outside = original;
    for (uint32_t i = 0; i < Be(original, 4, 2); ++i) {
        // Byte 12 of a directory record is the high byte of the table's length. Setting it to 0x7F
        // makes the length about 2 GB, far past the end of the file, yet still positive as a
        // signed 32-bit number.
        if (original.compare(12 + 16 * i, 4, "hmtx") == 0) outside[12 + 16 * i + 12] = 0x7F;
    }
    try {
        return GFFontTrueType(std::make_unique<GBuffer>(outside.data(), static_cast<int>(outside.size())));
    } catch (const GFException&) {
    }
    return GFFontTrueType();
}

// Writes a font with a fontTools script given the file and the arguments;
// false without fontTools, and a failure when the script fails.
bool MakeFont(const std::string& folder, const char* script, const std::string& file,
              const std::string& args) {
    std::string out;
    // The shared squares helper goes in front of the script, which can therefore call squares
    // without importing it. The file becomes argv[1]. The extra arguments are appended as they
    // stand and must begin with a space, as " 30000" does, to become argv[2].
    if (fonttest::RunFontTools(folder, std::string(kSquares) + script, "'" + file + "'" + args, out))
        return true;
    // An empty interpreter path separates a machine without fontTools, where callers just return,
    // from a script that ran and failed, whose output is worth showing.
    if (!fonttest::FontToolsPython().empty()) ADD_FAILURE() << out;
    return false;
}

// ots-sanitize accepts the font file.
void ExpectSanitized(const std::string& file) {
    // A missing tool counts as a failure only where the oracles are required; elsewhere the check
    // is passed over. Standard error is folded into the output so that the sanitizer's complaint
    // appears in the failure text.
    std::string out;
    if (tooltest::HaveTool("ots-sanitize")) {
        EXPECT_TRUE(tooltest::RunTool("ots-sanitize '" + file + "' 2>&1", out)) << out;
    } else if (tooltest::OraclesRequired()) {
        ADD_FAILURE() << "ots-sanitize is missing";
    }
}

// A font of .notdef, A and B with Unicode (0,3) and Windows (3,1) maps in
// format 4, as font makers write them.
const char* kSmallFont = R"(
fb = squares(['.notdef', 'A', 'B'], [100, 150, 200], {0x41: 'A', 0x42: 'B'}, 'Small')
fb.save(sys.argv[1])
)";

// The subtables of a font's 'cmap' as fontTools reads them, a line each:
// platform, encoding, format and the codes with their glyphs.
const char* kCmapOracle = R"(import sys
from fontTools.ttLib import TTFont
for t in TTFont(sys.argv[1])['cmap'].tables:
    print(t.platformID, t.platEncID, t.format, ' '.join('%x:%s' % (c, g) for c, g in sorted(t.cmap.items())))
)";

// Ties the library to a scope. FT_Done_FreeType also closes faces that are still open, so an
// ASSERT that leaves a test between opening and closing a face does not leak it.
struct FreeTypeLibrary {
    FT_Library library = nullptr;
    FreeTypeLibrary() { FT_Init_FreeType(&library); }
    ~FreeTypeLibrary() { FT_Done_FreeType(library); }
};

}  // namespace

TEST(GFSubsetterTT, KeepsCompositeComponentsAtTheirIndexesAndPassesTheOracles) {
    struct Case {
        std::string path;
        std::vector<int32_t> glyphs;
        // The indexes as the fontTools script prints them: ascending, and only glyphs that have
        // bytes in 'glyf'. Glyph 3 is requested in the second case but has no outline, so it is
        // absent from the list, while 0, 36 and 5923 appear without being requested.
        std::string kept;
        // The expected number of 'loca' entries, one more than the glyph count, so 6254 stands for
        // 6253 glyphs. A value of 0 leaves the count unchecked.
        int32_t locations;
    };
    // DejaVuSans: Aacute (131) is A (36) with the acute (5923), long 'loca';
    // NotoMono has a short 'loca'; DroidSansFallbackFull is large. The
    // subsets whose codes all fit a byte keep their Windows maps in format 4
    // too, which sanitizers ask for.
    const std::vector<Case> cases = {
        {fonttest::kDejaVuSans, {131}, "0 36 131 5923", 6254},
        {fonttest::kDejaVuSans, {3, 131, 2806}, "0 36 131 2806 5923", 6254},
        {kNotoMono, {36, 37}, "0 36 37", 898},
        {kDroid, {100, 30000}, "0 100 30000", 0},
    };
    filetest::TempFolder folder("/tmp", "ttsubset");
    FreeTypeLibrary ft;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (!fonttest::HaveFont(c.path)) continue;
        const std::string original = fonttest::ReadBytes(c.path);
        const GFFontTrueType font{
            std::make_unique<GBuffer>(original.data(), static_cast<int>(original.size()))};
        GFReport report;
        GFSubsetterTT subsetter(font, report);
        subsettest::EncodingStub encoding(&font, GFSubsetEncoding::kSimple, 2);
        // Asking for 131 alone must bring in its components 36 and 5923 as well as .notdef. ASSERT
        // ends the test here because the checks below would mean nothing without the glyphs.
        ASSERT_TRUE(subsetter.AddGlyphs(subsettest::TwoByteText(c.glyphs), encoding, report));
        EXPECT_FALSE(report.HasErrors());
        EXPECT_TRUE(subsetter.IncludesCmapAndPost());
        if (c.locations) {
            EXPECT_EQ(subsetter.GetLocationCount(), c.locations);
        }
        const std::string sub = Subset(subsetter);

        // The source font's bytes are unchanged.
        std::unique_ptr<GInStream> program;
        GName kind;
        font.GetFontProgram(program, kind);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole fonts.
        EXPECT_TRUE(ReadAll(*program) == original);

        const std::string file = folder.Native() + "/subset.ttf";
        fonttest::WriteBytes(file, sub);
        std::string out;
        if (fonttest::RunFontTools(folder.Native(), kOracle, "'" + c.path + "' '" + file + "'", out)) {
            // The script prints the indexes, then whether 'cmap' and 'post' are there, then the
            // 'loca' count, as in "0 36 37 True True 898". Cutting at the first " True" leaves the
            // indexes; the next check covers the two flags.
            EXPECT_EQ(out.substr(0, out.find(" True")), c.kept);
            EXPECT_NE(out.find("True True"), std::string::npos) << out;
        } else {
            ADD_FAILURE() << out;
        }
        ExpectSanitized(file);

        // FreeType draws the kept glyphs as in the font.
        FT_Face a = nullptr;
        FT_Face b = nullptr;
        // FT_New_Memory_Face reads from the caller's memory and does not copy it, so original and
        // sub have to stay unchanged until both faces are closed.
        ASSERT_EQ(FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(original.data()),
                                     static_cast<FT_Long>(original.size()), 0, &a),
                  0);
        ASSERT_EQ(FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(sub.data()),
                                     static_cast<FT_Long>(sub.size()), 0, &b),
                  0);
        for (const int32_t g : c.glyphs) {
            // The same index is loaded from both faces because a subset keeps glyph numbering. For
            // a composite such as 131 the outlines agree only if its components are also in place.
            EXPECT_EQ(cfftest::FreeTypeOutline(a, g), cfftest::FreeTypeOutline(b, g)) << g;
        }
        FT_Done_Face(a);
        FT_Done_Face(b);
    }
}

TEST(GFSubsetterTT, SubsetsWithOneByteCodesKeepFormat4MapsThatSanitizersAccept) {
    filetest::TempFolder folder("/tmp", "ttsmall");
    const std::string source = folder.Native() + "/small.ttf";
    if (!MakeFont(folder.Native(), kSmallFont, source, "")) return;
    std::string out;
    ExpectSanitized(source);
    const GFFontTrueType font{GPathName(source.c_str())};
    ASSERT_EQ(font.GetGlyphCount(), 3);
    struct Case {
        std::vector<int32_t> glyphs;
        std::string kept;
        // The text after the format number on a 'cmap' line, with its leading space. When no code
        // is kept the script still prints a separator before an empty list, hence the single space
        // in the case for glyph 0.
        std::string codes;
    };
    // Without a code kept the maps stay, empty.
    for (const Case& c : std::vector<Case>{{{1}, "0 1", " 41:A"},
                                           {{2}, "0 2", " 42:B"},
                                           {{1, 2}, "0 1 2", " 41:A 42:B"},
                                           {{0}, "0", " "}}) {
        SCOPED_TRACE(c.kept);
        GFReport report;
        GFSubsetterTT subsetter(font, report);
        subsettest::EncodingStub encoding(&font, GFSubsetEncoding::kSimple, 2);
        // The text is made of two-byte codes, but the maps expected below list the font's own
        // character codes: glyph 1 comes out as 41:A and glyph 2 as 42:B.
        ASSERT_TRUE(subsetter.AddGlyphs(subsettest::TwoByteText(c.glyphs), encoding, report));
        const std::string file = folder.Native() + "/subset.ttf";
        fonttest::WriteBytes(file, Subset(subsetter));
        ExpectSanitized(file);
        if (fonttest::RunFontTools(folder.Native(), kOracle, "'" + source + "' '" + file + "'", out)) {
            // The 4 is the number of 'loca' entries for three glyphs. It stays the same for a
            // subset of one glyph, since dropped glyphs keep an empty place.
            EXPECT_EQ(out, c.kept + " True True 4\n");
        } else {
            ADD_FAILURE() << out;
        }
        if (fonttest::RunFontTools(folder.Native(), kCmapOracle, "'" + file + "'", out)) {
            // Both the Unicode (0,3) and Windows (3,1) subtables must survive in format 4 with the
            // same codes. For glyph 1 the full text is "0 3 4 41:A" and then "3 1 4 41:A".
            EXPECT_EQ(out, "0 3 4" + c.codes + "\n3 1 4" + c.codes + "\n");
        } else {
            ADD_FAILURE() << out;
        }
    }
}

// Confirms from an independent tool that Aacute needs glyphs 36 and 5923, the set the first test
// expects. The subsetter itself is not run here.
TEST(GFSubsetterTT, AgreesWithHarfBuzzOnTheGlyphClosure) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    if (!tooltest::HaveTool("hb-subset")) {
        // The failure is recorded before the skip, and GoogleTest reports a test with a failure as
        // failed even when it is then skipped.
        if (tooltest::OraclesRequired()) ADD_FAILURE() << "hb-subset is missing";
        GTEST_SKIP();
    }
    filetest::TempFolder folder("/tmp", "ttclosure");
    const std::string hb = folder.Native() + "/hb.ttf";
    std::string out;
    // Retaining glyph ids makes the result comparable by index; otherwise hb-subset would renumber
    // the kept glyphs from 0.
    ASSERT_TRUE(tooltest::RunTool(
        "hb-subset --retain-gids --gids=131 --output-file='" + hb + "' '" + fonttest::kDejaVuSans + "' 2>&1",
        out))
        << out;
    // The script counts glyphs whose contour number is not 0. Composites store a negative number
    // there, so 131 is listed along with its simple components.
    if (fonttest::RunFontTools(
            folder.Native(),
            "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
            "g = f['glyf']\nprint(' '.join(str(i) for i, n in enumerate(f.getGlyphOrder()) "
            "if g[n].numberOfContours != 0))\n",
            "'" + hb + "'", out)) {
        // hb-subset leaves .notdef empty; the subset keeps it.
        EXPECT_EQ(out, "36 131 5923\n");
    }
}

TEST(GFSubsetterTT, CmapAndPostOnlyForEncodingsThatNeedThem) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GFFontTrueType font{GPathName(fonttest::kDejaVuSans.c_str())};
    struct Case {
        bool cidToGID;
        bool unicodeMap;
        bool unicodeCMap;
        bool expected;
    };
    // The rows show the rule: the two tables are left out when cidToGID is set together with a
    // Unicode map or a Unicode CMap. With cidToGID alone they stay, and without it they stay even
    // if both Unicode sources exist.
    for (const Case& c : std::vector<Case>{{true, true, false, false},
                                           {true, false, true, false},
                                           {true, false, false, true},
                                           {false, true, true, true}}) {
        GFReport report;
        GFSubsetterTT subsetter(font, report);
        subsettest::EncodingStub encoding(&font, GFSubsetEncoding::kComposite, 2);
        encoding.cidToGID = c.cidToGID;
        encoding.unicodeMap = c.unicodeMap;
        encoding.unicodeCMap = c.unicodeCMap;
        ASSERT_TRUE(subsetter.AddGlyphs(subsettest::TwoByteText({36}), encoding, report));
        EXPECT_EQ(subsetter.IncludesCmapAndPost(), c.expected);
        const std::string sub = Subset(subsetter);
        // SfntTable gives an empty string for an absent table, so this checks that the written
        // file agrees with what IncludesCmapAndPost promised.
        EXPECT_EQ(fonttest::SfntTable(sub, "cmap").empty(), !c.expected);
        EXPECT_EQ(fonttest::SfntTable(sub, "post").empty(), !c.expected);
        // Layout and kerning tables are dropped whatever the encoding, while the glyph metrics in
        // 'hmtx' are kept.
        EXPECT_TRUE(fonttest::SfntTable(sub, "GSUB").empty());
        EXPECT_TRUE(fonttest::SfntTable(sub, "kern").empty());
        EXPECT_FALSE(fonttest::SfntTable(sub, "hmtx").empty());
    }
}

TEST(GFSubsetterTT, NameTableHoldsTheSubsetNameAndTheNotices) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GFFontTrueType font{GPathName(fonttest::kDejaVuSans.c_str())};
    GFReport report;
    GFSubsetterTT subsetter(font, report);
    // No glyph is added before writing, which shows that the name records do not depend on the
    // chosen text.
    const std::string name = fonttest::SfntTable(Subset(subsetter), "name");
    ASSERT_GE(name.size(), 6u);
    const uint32_t count = Be(name, 2, 2);
    const uint32_t storage = Be(name, 4, 2);
    // The strings start right after the 6-byte header and the 12-byte records, with no gap. Two
    // records would put them at byte 30.
    EXPECT_EQ(storage, 6 + 12 * count);
    std::vector<std::string> records;
    uint32_t previous = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t r = 6 + 12 * i;
        // Packs platform, encoding and language into one number so that the required record order
        // can be checked with a single comparison. Windows, encoding 1, language 1033 gives
        // 0x03010409. The encoding must fit 8 bits or it would run into the platform.
        const uint32_t key = Be(name, r, 2) << 24 | Be(name, r + 2, 2) << 16 | Be(name, r + 4, 2);
        EXPECT_GE(key, previous);
        previous = key;
        const uint32_t id = Be(name, r + 6, 2);
        EXPECT_TRUE(id == 0 || id == 6 || id == 7) << id;
        // A record stores the string's length at byte 8 and its offset at byte 10, counted from
        // the start of the string storage and not from the table.
        const std::string text = name.substr(storage + Be(name, r + 10, 2), Be(name, r + 8, 2));
        if (id == 6)
            records.push_back(std::to_string(Be(name, r, 2)) + "," + std::to_string(Be(name, r + 4, 2)) +
                              ":" + text);
    }
    // The Windows record is UTF-16 big-endian: 11 characters in 22 bytes. The length is given
    // because the literal begins with a zero byte and would otherwise become an empty string.
    const std::string wide = std::string("\0A\0B\0C\0D\0E\0F\0+\0S\0a\0n\0s", 22);
    EXPECT_EQ(records, (std::vector<std::string>{"1,1:ABCDEF+Sans", "3,1033:" + wide}));
}

TEST(GFSubsetterTT, BrokenGlyphsAndTablesAreReported) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const std::string original = fonttest::ReadBytes(fonttest::kDejaVuSans);
    // A composite has a 10-byte header, then the component records. The first record takes 6
    // bytes: flags, glyph index and two one-byte offsets. That puts its index at byte 12 and the
    // second record at byte 16.
    const auto aacute = GlyphRange(original, 131);
    // Aacute's records: the first names A (36), the second the acute.
    const size_t second = aacute.first + 16;
    ASSERT_EQ(Be(original, aacute.first + 12, 2), 36u);
    struct Case {
        std::string name;
        uint32_t component;
        std::vector<std::string> errors;
        bool kept;
    };
    for (const Case& c : std::vector<Case>{{"self", 131, {}, true},
                                           {"outside", 60000, {"60000 is not a valid glyph ID"}, false},
                                           {"top", 0xFFFF, {"65535 is not a valid glyph ID"}, false}}) {
        SCOPED_TRACE(c.name);
        std::string bytes = original;
        // The component index follows the record's 2 bytes of flags, high byte first. 60000 is
        // written as EA 60, and 131 as 00 83, which makes Aacute a component of itself.
        bytes[second + 2] = static_cast<char>(c.component >> 8);
        bytes[second + 3] = static_cast<char>(c.component);
        const GFFontTrueType font{std::make_unique<GBuffer>(bytes.data(), static_cast<int>(bytes.size()))};
        GFReport report;
        GFSubsetterTT subsetter(font, report);
        // The self-reference must end without an error and keep the glyph: a glyph already being
        // handled is not entered again. An index outside the font makes the direct request fail.
        EXPECT_EQ(subsetter.AddGlyph(131, report), c.kept);
        EXPECT_EQ(Errors(report), c.errors);
        EXPECT_EQ(subsetter.ContainsGlyph(131), c.kept);
        // The component before the broken one stays in.
        EXPECT_TRUE(subsetter.ContainsGlyph(36));
        // A second request repeats the outcome and its messages.
        GFReport again;
        EXPECT_EQ(subsetter.AddGlyph(131, again), c.kept);
        EXPECT_EQ(Errors(again), c.errors);
    }

    const GFFontTrueType font{GPathName(fonttest::kDejaVuSans.c_str())};
    GFReport report;
    GFSubsetterTT subsetter(font, report);
    // The font has 6253 glyphs, so 6252 is the last valid index. 6253 is the telling value,
    // because 'loca' does have an entry there, but it marks the end of the last glyph.
    for (const int32_t glyph : {-1, 6253, 6254}) {
        GFReport r;
        EXPECT_FALSE(subsetter.AddGlyph(glyph, r));
        EXPECT_EQ(Errors(r), std::vector<std::string>{std::to_string(glyph) + " is not a valid glyph ID"});
    }
    GFReport last;
    EXPECT_TRUE(subsetter.AddGlyph(6252, last));

    // A 'head' of 56 bytes is warned about and subset all the same.
    std::string longHead = original;
    for (uint32_t i = 0; i < Be(original, 4, 2); ++i) {
        // Byte 15 of the record is the low byte of the length, so this changes the stated length
        // while the table's data stays as it was.
        if (original.compare(12 + 16 * i, 4, "head") == 0) longHead[12 + 16 * i + 15] = 56;
    }
    const GFFontTrueType headFont{
        std::make_unique<GBuffer>(longHead.data(), static_cast<int>(longHead.size()))};
    GFReport headReport;
    GFSubsetterTT headSubsetter(headFont, headReport);
    // The warning is already there before anything is written: tables are examined when the
    // subsetter is constructed.
    EXPECT_EQ(Warnings(headReport), std::vector<std::string>{"table 'head' is corrupt, length is 56"});
    EXPECT_FALSE(headReport.HasErrors());
    EXPECT_FALSE(Subset(headSubsetter).empty());

    // A table past the end of the data stops the subsetter.
    const GFFontTrueType outsideFont = WithHmtxOutside(original);
    if (!outsideFont.IsEmpty()) {
        GFReport r;
        GFSubsetterTT broken(outsideFont, r);
        EXPECT_EQ(Errors(r), std::vector<std::string>{"table 'hmtx' is outside the font"});
        // A subsetter stopped during construction does not hold even .notdef, and later requests
        // for glyphs are refused too.
        EXPECT_FALSE(broken.ContainsGlyph(0));
        GFReport more;
        subsettest::EncodingStub encoding(&outsideFont, GFSubsetEncoding::kSimple, 2);
        EXPECT_FALSE(broken.AddGlyphs(subsettest::TwoByteText({36}), encoding, more));
    }
}

TEST(GFSubsetterTT, AnUnusableSubsetterStillWritesItsStream) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const std::string original = fonttest::ReadBytes(fonttest::kDejaVuSans);
    const GFFontTrueType outsideFont = WithHmtxOutside(original);
    ASSERT_FALSE(outsideFont.IsEmpty());
    const GFFontTrueType dejaVu{GPathName(fonttest::kDejaVuSans.c_str())};
    const GFFontTrueType none;
    struct Case {
        const char* what;
        const GFFont* font;
        bool failedBefore;
        // The tables in directory order, and the records of 'name'.
        std::string tables;
        uint32_t names;
    };
    // Without glyph locations 'glyf' and 'loca' are empty; the name is
    // there, with the font's notices where it has a face; the tables of a
    // directory that was read are kept.
    for (const Case& c : std::vector<Case>{{"no font", &none, false, "glyf loca name", 2},
                                           {"a report that held errors", &dejaVu, true, "glyf loca name", 2},
                                           {"a table outside the data", &outsideFont, false,
                                            "OS/2 cvt  fpgm glyf head hhea loca maxp name prep", 4}}) {
        SCOPED_TRACE(c.what);
        GFReport report;
        // The error has to be in the report before construction, since the subsetter takes a
        // report that already holds errors as a reason not to use the font, even a good one.
        if (c.failedBefore) report.AddErrorCode(GFMessage::kCorruptData);
        GFSubsetterTT subsetter(*c.font, report);
        EXPECT_TRUE(report.HasErrors());
        GFReport more;
        GName kind;
        std::unique_ptr<GInStream> stream = subsetter.WriteSubset(GBuffer("ABCDEF+Sans"), kind, more);
        EXPECT_EQ(kind, GName("FontTrueType"));
        ASSERT_NE(stream, nullptr);
        const std::string file = ReadAll(*stream);
        std::string tables;
        for (uint32_t i = 0; i < Be(file, 4, 2); ++i) {
            const size_t record = 12 + 16 * i;
            // Tags are joined with one space. "cvt " itself ends in a space, which explains the
            // double space in the expected text. 'hmtx' is missing from that list because it is
            // the table that lies outside the data.
            tables += (i ? " " : "") + file.substr(record, 4);
            if (file.compare(record, 4, "glyf") == 0 || file.compare(record, 4, "loca") == 0) {
                EXPECT_EQ(Be(file, record + 12, 4), 0u) << file.substr(record, 4);
            }
        }
        EXPECT_EQ(tables, c.tables);
        EXPECT_EQ(Be(fonttest::SfntTable(file, "name"), 2, 2), c.names);
        // The value that brings the whole-file sum to the magic number is stored in 'head', so
        // files without that table are left out of the check.
        if (!fonttest::SfntTable(file, "head").empty()) {
            EXPECT_EQ(GFTTStream::Checksum(file.data(), static_cast<int64_t>(file.size())),
                      GFTTStream::kChecksumMagic);
        }
    }
}

TEST(GFSubsetterTT, TextThatDoesNotSplitIsReported) {
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GFFontTrueType font{GPathName(fonttest::kDejaVuSans.c_str())};
    GFReport report;
    GFSubsetterTT subsetter(font, report);
    subsettest::EncodingStub encoding(&font, GFSubsetEncoding::kSimple, 2);
    // The first two bytes are code 0x0024, or 36, and the last byte is half a code. The length is
    // explicit because of the zero bytes. The call fails, but the glyph from the complete code
    // stays in the subset.
    EXPECT_FALSE(subsetter.AddGlyphs(GBuffer("\x00\x24\x00", 3), encoding, report));
    EXPECT_EQ(Errors(report), std::vector<std::string>{"could not convert charstring to char codes"});
    EXPECT_TRUE(subsetter.ContainsGlyph(36));
}

TEST(GFTTStream, DirectoryOrderPaddingAndChecksum) {
    GFTTTableMap tables;
    const char* tags[] = {"post", "cmap", "OS/2", "head", "hhea", "hmtx", "maxp", "name", "glyf", "loca"};
    for (const char* tag : tags) {
        // The characters go through uint8_t so that a negative char cannot spread its sign bits,
        // and are widened before the shift. The first letter lands in the highest byte, so numeric
        // order of the tags equals alphabetical order by byte.
        const uint32_t t = static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) << 24 |
                           static_cast<uint32_t>(static_cast<uint8_t>(tag[1])) << 16 |
                           static_cast<uint32_t>(static_cast<uint8_t>(tag[2])) << 8 |
                           static_cast<uint8_t>(tag[3]);
        // 55 and 54 are not multiples of 4, so 'post' and 'head' need padding in the file; the
        // 8-byte tables need none.
        const int length = std::string(tag) == "post" ? 55 : std::string(tag) == "head" ? 54 : 8;
        auto bytes = std::make_unique<GBuffer>();
        // The pattern fills bytes 8 to 11 of 'head', where the checksum adjustment is stored, with
        // 57, 64, 71 and 78. The stream must therefore cope with an old adjustment that is not
        // zero.
        for (int i = 0; i < length; ++i) *bytes += static_cast<char>(i * 7 + 1);
        tables.Set(t, GRef<GSharedBufferHolder>(new GSharedBufferHolder(std::move(bytes))));
    }
    const uint32_t headTag = 0x68656164;
    // Copied before the stream exists, so the later comparison would reveal an edit made during
    // construction or reading.
    const std::string headBefore((*tables.Find(headTag))->buffer->GetData(), 54);
    GFTTStream stream(tables);
    const std::string font = ReadAll(stream);
    // The header fields follow from 10 tables. The largest power of two not above 10 is 8, giving
    // a search range of 8 * 16 = 128, an exponent of 3 and a remainder of 160 - 128 = 32. Table
    // data then starts at 12 + 160 = 172.
    EXPECT_EQ(Be(font, 4, 2), 10u);
    EXPECT_EQ(Be(font, 6, 2), 128u);
    EXPECT_EQ(Be(font, 8, 2), 3u);
    EXPECT_EQ(Be(font, 10, 2), 32u);
    EXPECT_EQ(font.substr(12, 4), "OS/2");
    EXPECT_EQ(Be(font, 12 + 8, 4), 172u);
    std::vector<std::string> order;
    for (int i = 0; i < 10; ++i) order.push_back(font.substr(12 + 16 * i, 4));
    // Order is by byte value, so capitals precede small letters and "OS/2" comes before "cmap".
    EXPECT_EQ(order, (std::vector<std::string>{"OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp",
                                               "name", "post"}));
    // 'post' keeps its length of 55 in a slot of 56, at the end.
    EXPECT_EQ(Be(font, 12 + 16 * 9 + 12, 4), 55u);
    // The last table is padded as well. Without that final byte the file length would not be a
    // multiple of 4.
    EXPECT_EQ(font.size(), Be(font, 12 + 16 * 9 + 8, 4) + 56);
    EXPECT_EQ(GFTTStream::Checksum(font.data(), static_cast<int64_t>(font.size())),
              GFTTStream::kChecksumMagic);
    // The caller's 'head' is not edited.
    EXPECT_EQ(std::string((*tables.Find(headTag))->buffer->GetData(), 54), headBefore);
    // Reading again gives the same font.
    stream.Reset();
    EXPECT_EQ(ReadAll(stream), font);
}

TEST(GFSubsetterTT, CompositeChainsNeedNoStackOnASmallThread) {
    // 30,000 glyphs, each a composite of the next one.
    filetest::TempFolder folder("/tmp", "ttchain");
    const std::string file = folder.Native() + "/chain.ttf";
    if (!MakeFont(folder.Native(), kChainFont, file, " 30000")) return;
    const GFFontTrueType font{GPathName(file.c_str())};
    ASSERT_EQ(font.GetGlyphCount(), 30000);
    // The font is loaded before the switch, so only the subsetter works on the small stack. Glyph
    // 1 leads through 29,998 further glyphs; one nested call per component would exhaust the
    // stack, so the closure has to be worked off without recursion.
    testsupport::OnSmallStack([&] {
        GFReport report;
        GFSubsetterTT subsetter(font, report);
        EXPECT_TRUE(subsetter.AddGlyph(1, report));
        EXPECT_FALSE(report.HasErrors());
        // Samples both ends and the middle of the chain. 29998 is the last composite and 29999 the
        // simple glyph it points to.
        for (const int32_t g : {1, 2, 15000, 29998, 29999}) EXPECT_TRUE(subsetter.ContainsGlyph(g)) << g;
    });
}

namespace {

std::string Fixture(const char* name) {
    return std::string(testpaths::SourceDir()) + "/tests/fonts/fixtures/" + name;
}

// Glyph, glyph count and loca entries of a subset as fontTools reads it, and
// the size of its 'glyf'.
const char* kTablesOracle = R"(import sys
from fontTools.ttLib import TTFont
b = TTFont(sys.argv[1], checkChecksums=2)
b['glyf']
print(len(b.getGlyphOrder()), ' '.join(map(str, b['loca'])), len(b.reader['glyf']))
)";

}  // namespace

TEST(GFSubsetterTT, ABrokenCompositeStaysEmptyAndTheRestOfTheTextGoesOn) {
    // Glyph 3 names component 300 of a font of four glyphs; A (1) and B (2)
    // are squares.
    const std::string path = Fixture("tt-composite-bad-component.ttf");
    const std::string original = fonttest::ReadBytes(path);
    const GFFontTrueType font{GPathName(path.c_str())};
    ASSERT_EQ(font.GetGlyphCount(), 4);
    GFReport report;
    GFSubsetterTT subsetter(font, report);
    subsettest::EncodingStub encoding(&font, GFSubsetEncoding::kSimple, 2);
    // The broken glyph stands between two good ones, so glyph 2 shows that the text is read on
    // after it. Unlike a direct AddGlyph, which fails with an error, AddGlyphs succeeds here and
    // gives the same message as a warning.
    EXPECT_TRUE(subsetter.AddGlyphs(subsettest::TwoByteText({1, 3, 2}), encoding, report));
    EXPECT_EQ(Errors(report), std::vector<std::string>{});
    EXPECT_EQ(Warnings(report), std::vector<std::string>{"300 is not a valid glyph ID"});
    for (const int32_t g : {0, 1, 2}) EXPECT_TRUE(subsetter.ContainsGlyph(g)) << g;
    EXPECT_FALSE(subsetter.ContainsGlyph(3));

    filetest::TempFolder folder("/tmp", "ttbroken");
    const std::string file = folder.Native() + "/subset.ttf";
    const std::string sub = Subset(subsetter);
    fonttest::WriteBytes(file, sub);
    std::string out;
    if (fonttest::RunFontTools(folder.Native(), kOracle, "'" + path + "' '" + file + "'", out)) {
        // .notdef is in the subset but not in this list, because the script prints only glyphs
        // that have bytes. Glyph 3 keeps its index with no data.
        EXPECT_EQ(out.substr(0, out.find(" True")), "1 2");
    } else {
        ADD_FAILURE() << out;
    }
    ExpectSanitized(file);
    FreeTypeLibrary ft;
    FT_Face a = nullptr;
    FT_Face b = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(original.data()),
                                 static_cast<FT_Long>(original.size()), 0, &a),
              0);
    ASSERT_EQ(FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(sub.data()),
                                 static_cast<FT_Long>(sub.size()), 0, &b),
              0);
    for (const int32_t g : {1, 2}) {
        EXPECT_FALSE(cfftest::FreeTypeOutline(a, g).empty()) << g;
        EXPECT_EQ(cfftest::FreeTypeOutline(a, g), cfftest::FreeTypeOutline(b, g)) << g;
    }
    FT_Done_Face(a);
    FT_Done_Face(b);
}

TEST(GFSubsetterTT, ASubsetOfEmptyGlyphsHasAGlyfThatSanitizersAccept) {
    // .notdef and space are empty, A has an outline; the 'loca' is short.
    const std::string path = Fixture("tt-empty-glyphs.ttf");
    const GFFontTrueType font{GPathName(path.c_str())};
    ASSERT_EQ(font.GetGlyphCount(), 3);
    filetest::TempFolder folder("/tmp", "ttempty");
    struct Case {
        std::vector<int32_t> glyphs;
        std::string tables;
    };
    // The expected line is the glyph count, the four 'loca' entries and the size of 'glyf'. When
    // no kept glyph has an outline the table is 1 byte long, though the locations are all 0. With
    // A kept its 26 bytes are the whole table, and no byte is added.
    for (const Case& c :
         std::vector<Case>{{{1}, "3 0 0 0 0 1\n"}, {{0}, "3 0 0 0 0 1\n"}, {{2}, "3 0 0 0 26 26\n"}}) {
        SCOPED_TRACE(c.tables);
        GFReport report;
        GFSubsetterTT subsetter(font, report);
        subsettest::EncodingStub encoding(&font, GFSubsetEncoding::kSimple, 2);
        ASSERT_TRUE(subsetter.AddGlyphs(subsettest::TwoByteText(c.glyphs), encoding, report));
        const std::string file = folder.Native() + "/subset.ttf";
        const std::string sub = Subset(subsetter);
        fonttest::WriteBytes(file, sub);
        ExpectSanitized(file);
        std::string out;
        if (fonttest::RunFontTools(folder.Native(), kTablesOracle, "'" + file + "'", out)) {
            EXPECT_EQ(out, c.tables);
        } else {
            ADD_FAILURE() << out;
        }
        FreeTypeLibrary ft;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(sub.data()),
                                     static_cast<FT_Long>(sub.size()), 0, &face),
                  0);
        // Empty glyphs must load without an error too, not just A. FT_LOAD_NO_SCALE works in font
        // units, so no character size has to be set on the face first.
        for (FT_UInt g = 0; g < 3; ++g) EXPECT_EQ(FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE), 0) << g;
        FT_Done_Face(face);
    }
}
