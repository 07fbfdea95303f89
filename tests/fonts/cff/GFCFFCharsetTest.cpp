#include <glob.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CFFTestSupport.h"
#include "fonts/cff/GFCFFCharset.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/cff/GFCFFStandardData.h"
#include "support/FileTestSupport.h"

using namespace cfftest;

namespace {

// A font of glyphs glyphs whose charset entry holds the bytes (none: no
// entry), with the charset data read as data or as operands.
struct Font {
    GFCFFFontData data;
    GRef<GFCFFDict> top{new GFCFFDict()};

    Font(int glyphs, const std::string* charset, int32_t kind = kGFCFFOffset) {
        data.GetTopDictIndex().Append(top);
        GArray<GBuffer> items;
        for (int i = 0; i < glyphs; ++i) items.Append(GBuffer("\x0e"));
        top->Append(17, GRef<GFCFFIndex>(new GFCFFIndex(items)), kGFCFFOffset);
        if (charset) {
            auto bytes = std::make_unique<GBuffer>(charset->data(), static_cast<int>(charset->size()));
            top->Append(15, GRef<GFCFFData>(new GFCFFData(std::move(bytes))), kind);
        }
    }
};

TEST(GFCFFCharsetTest, ReadsFormatsAndPredefinedCharsets) {
    struct Case {
        const char* name;
        int glyphs;
        const char* hex;  // null: no charset entry
        bool operands;
        std::vector<int32_t> sids;
        const char* error;
        std::vector<std::string> warnings;
    } cases[] = {
        {"none, 100 glyphs", 100, nullptr, false, {}, nullptr, {}},
        {"none, 300 glyphs", 300, nullptr, false, {}, "predefined charset 0 has less then 300 entries", {}},
        {"operand 1", 3, "8c", true, {0, 1, 229}, nullptr, {}},
        {"operand 2", 3, "8d", true, {0, 1, 231}, nullptr, {}},
        {"operand 7", 3, "92", true, {}, "TopDictIndex/0/CharSet: 7 is not a predefined charset", {}},
        {"format 1", 4, "01 00 05 02", false, {0, 5, 6, 7}, nullptr, {}},
        {"format 2 past the count",
         4,
         "02 00 05 00 10",
         false,
         {0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21},
         nullptr,
         {"TopDictIndex/0/CharSet: wrong amount of elements in the charset"}},
        {"format 0", 3, "00 00 0a 00 14", false, {0, 10, 20}, nullptr, {}},
        {"format 0 with more",
         3,
         "00 00 0a 00 14 00 1e",
         false,
         {0, 10, 20},
         nullptr,
         {"TopDictIndex/0/CharSet: garbadge data at end of object"}},
        {"format 0 cut",
         3,
         "00 00 0a 00",
         false,
         {0, 10},
         nullptr,
         {"TopDictIndex/0/CharSet: not enough data",
          "TopDictIndex/0/CharSet: wrong amount of elements in the charset"}},
        {"format 7",
         3,
         "07 00 00",
         false,
         {0},
         nullptr,
         {"TopDictIndex/0/CharSet: format 7 is not supported",
          "TopDictIndex/0/CharSet: wrong amount of elements in the charset"}},
        {"format 7, .notdef only",
         1,
         "07",
         false,
         {0},
         nullptr,
         {"TopDictIndex/0/CharSet: format 7 is not supported"}},
        {"one byte", 3, "00", false, {}, "TopDictIndex/0/CharSet: not enough data", {}},
        // The format byte alone is the charset of a font that has only .notdef.
        {"format 0, .notdef only", 1, "00", false, {0}, nullptr, {}},
        {"format 1, .notdef only", 1, "01", false, {0}, nullptr, {}},
        {"format 2, .notdef only", 1, "02", false, {0}, nullptr, {}},
        {"format 0, .notdef and more",
         1,
         "00 00 05",
         false,
         {0},
         nullptr,
         {"TopDictIndex/0/CharSet: garbadge data at end of object"}},
        {"empty", 3, "", false, {}, nullptr, {"TopDictIndex/0/CharSet: not enough data"}},
    };
    for (const Case& c : cases) {
        std::string bytes;
        if (c.hex) {
            std::istringstream in(c.hex);
            for (std::string h; in >> h;) bytes += static_cast<char>(std::stoi(h, nullptr, 16));
        }
        Font font(c.glyphs, c.hex ? &bytes : nullptr, c.operands ? kGFCFFOperands : kGFCFFOffset);
        GFReport report;
        GFCFFCharset charset(font.data, 0, report);
        std::vector<int32_t> sids(charset.GetSIDs().begin(), charset.GetSIDs().end());
        if (std::string(c.name) == "none, 100 glyphs") {
            ASSERT_EQ(sids.size(), 100u);
            for (int i = 0; i < 100; ++i) EXPECT_EQ(sids[i], i);
        } else {
            EXPECT_EQ(sids, c.sids) << c.name;
        }
        EXPECT_EQ(Errors(report), c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{})
            << c.name;
        EXPECT_EQ(Warnings(report), c.warnings) << c.name;
    }
    // The font index and the CharStrings are checked first.
    Font font(3, nullptr);
    GFReport report;
    GFCFFCharset outside(font.data, 1, report);
    font.top->Remove(17);
    GFCFFCharset missing(font.data, 0, report);
    EXPECT_EQ(Errors(report),
              (std::vector<std::string>{"TopDictIndex: index out of bounds", "charstrings not found"}));
}

TEST(GFCFFCharsetTest, ReverseLookupFindsTheLowestGlyph) {
    const std::string bytes = B({0, 0, 5, 0, 9, 0, 5, 0, 7, 0, 7, 0, 5, 0, 7});
    Font font(8, &bytes);
    GFReport report;
    GFCFFCharset charset(font.data, 0, report);
    ASSERT_EQ(charset.GetCount(), 8);
    EXPECT_EQ(charset.GetGID(5), 1);
    EXPECT_EQ(charset.GetGID(7), 4);
    EXPECT_EQ(charset.GetGID(0), 0);
    EXPECT_EQ(charset.GetGID(-3), -1);
    EXPECT_EQ(charset.GetGID(8), -1);
    EXPECT_EQ(charset.GetSID(-1), -1);
    EXPECT_EQ(charset.GetSID(8), -1);
    charset.SetPredefined(9, 3, report);
    EXPECT_EQ(Errors(report), std::vector<std::string>{"9 is not a predefined charset"});
    EXPECT_EQ(charset.GetCount(), 0);
    charset.SetPredefined(1, 0, report);
    EXPECT_EQ(charset.GetCount(), 0);
    charset.SetPredefined(1, 4, report);
    EXPECT_EQ(charset.GetGID(229), 2);
}

TEST(GFCFFCharsetTest, WritesTheSmallestFormat) {
    auto sids = [](std::initializer_list<int32_t> values) {
        GArray<int32_t> a;
        for (int32_t v : values) a.Append(v);
        return a;
    };
    GArray<int32_t> counting;
    for (int32_t i = 0; i <= 300; ++i) counting.Append(i);
    struct Case {
        GArray<int32_t> sids;
        int32_t format;
        const char* hex;
    } cases[] = {
        {sids({0}), -1, "8b"},
        {sids({}), -1, "8b"},
        {sids({0, 5, 6, 7}), 1, "01 00 05 02"},
        {sids({0, 10, 20}), 0, "00 00 0a 00 14"},
        {counting, 2, "02 00 01 01 2b"},
        {sids({0, 1, 2, 3, 4, 10, 11, 12, 13, 14}), 1, "01 00 01 03 00 0a 04"},
    };
    for (const Case& c : cases) {
        GBuffer out;
        EXPECT_EQ(GFCFFChooseCharsetFormat(c.sids), c.format);
        EXPECT_TRUE(GFCFFWriteCharset(c.sids, out));
        EXPECT_EQ(Hex(out), c.hex);
    }
    // A run longer than 256 SIDs needs two format 1 ranges.
    GArray<int32_t> long1;
    long1.Append(0);
    for (int32_t i = 0; i < 300; ++i) long1.Append(1000 + i);
    for (int32_t i = 0; i < 5; ++i) long1.Append(3000 + 2 * i);
    GBuffer out;
    EXPECT_TRUE(GFCFFWriteCharset(long1, out));
    // Written data reads back, whatever the format.
    for (const GArray<int32_t>* list : {&counting, &long1}) {
        GBuffer written;
        ASSERT_TRUE(GFCFFWriteCharset(*list, written));
        const std::string bytes(written.GetData(), written.GetLength());
        Font font(list->GetCount(), &bytes);
        GFReport report;
        GFCFFCharset charset(font.data, 0, report);
        EXPECT_FALSE(report.HasErrors() || report.HasWarnings());
        EXPECT_TRUE(charset.GetSIDs().GetCount() == list->GetCount());
        for (int32_t g = 0; g < list->GetCount(); ++g) EXPECT_EQ(charset.GetSID(g), (*list)[g]);
    }
    // A SID that does not fit 16 bits is refused, not written wrapped.
    for (int32_t bad : {-1, 65536}) {
        GFReport report;
        EXPECT_FALSE(GFCFFWriteCharset(sids({0, 4, bad}), out, &report));
        EXPECT_EQ(out.GetLength(), 0);
        EXPECT_EQ(Errors(report), std::vector<std::string>{"CFF data too large"});
    }
}

TEST(GFCFFStandardStringsTest, StandardAndCustomSIDs) {
    GFCFFStandardStrings strings;
    EXPECT_EQ(strings.CffStandardStrings(GBuffer("Custom")), 391);
    EXPECT_EQ(strings.CffStandardStrings(GBuffer(".notdef")), 0);
    EXPECT_EQ(strings.CffStandardStrings(GBuffer("space")), 1);
    EXPECT_EQ(strings.CffStandardStrings(GBuffer("001.000")), 379);
    EXPECT_EQ(strings.CffStandardStrings(GBuffer("Semibold")), 390);
    EXPECT_EQ(strings.CffStandardStrings(GBuffer("Space")), 392);
    EXPECT_EQ(strings.CffStandardStrings(GBuffer("")), 393);
    EXPECT_EQ(strings.CffStandardStrings(GBuffer("Custom")), 391);
    ASSERT_EQ(strings.GetCustomStrings().GetCount(), 3);
    EXPECT_EQ(strings.GetCustomStrings()[1], GBuffer("Space"));
}

// The 391 strings and the five tables against fontTools, the Expert encoding
// against Ghostscript's ExpertEncoding resource, read through the strings.
TEST(GFCFFStandardStringsTest, TablesEqualTheReferences) {
    EXPECT_EQ(GFCFFGetPredefinedTableSize(0), 256);
    EXPECT_EQ(GFCFFGetPredefinedTableSize(4), 87);
    EXPECT_EQ(GFCFFGetPredefinedTable(5), nullptr);
    EXPECT_EQ(GFCFFGetPredefinedTableSize(-1), 0);
    EXPECT_EQ(GFCFFStandardData::GetStandardString(391), nullptr);
    // Typed from TN 5176 appendix B: codes 32 to 47 and 250 to 255.
    const uint16_t* expert = GFCFFGetPredefinedTable(1);
    const uint16_t codes32[] = {1, 229, 230, 0, 231, 232, 233, 234, 235, 236, 237, 238, 13, 14, 15, 99};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(expert[32 + i], codes32[i]) << 32 + i;
    const uint16_t codes250[] = {373, 374, 375, 376, 377, 378};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(expert[250 + i], codes250[i]) << 250 + i;

    std::string ours;
    for (int32_t sid = 0; sid < GFCFFStandardData::kStandardStringCount; ++sid)
        ours += std::string(GFCFFStandardData::GetStandardString(sid)) + " ";
    ours += "\n";
    for (int32_t table = 0; table < 5; ++table) {
        for (int32_t i = 0; i < GFCFFGetPredefinedTableSize(table); ++i)
            ours += std::to_string(GFCFFGetPredefinedTable(table)[i]) + " ";
        ours += "\n";
    }
    glob_t found{};
    const bool ghostscript =
        ::glob("/usr/share/ghostscript/*/Resource/Encoding/ExpertEncoding", 0, nullptr, &found) == 0;
    const std::string resource = ghostscript ? found.gl_pathv[0] : "";
    globfree(&found);
    if (!ghostscript && tooltest::OraclesRequired()) ADD_FAILURE() << "ghostscript missing";
    filetest::TempFolder folder("/tmp", "cffstrings");
    const std::string script =
        "import re, sys\n"
        "from fontTools.cffLib import cffStandardStrings as S, cffISOAdobeStrings as A\n"
        "from fontTools.cffLib import cffIExpertStrings as E, cffExpertSubsetStrings as X\n"
        "from fontTools.encodings.StandardEncoding import StandardEncoding\n"
        "sid = {n: i for i, n in enumerate(S)}\n"
        "enc = lambda names: [0 if n == '.notdef' else sid[n] for n in names]\n"
        "expert = [0] * 256\n"
        "if len(sys.argv) > 1:\n"
        "    text = open(sys.argv[1]).read()\n"
        "    expert = enc(re.findall(r'/([A-Za-z0-9_.]+)', text[text.index('['):text.index(']')]))\n"
        "print(' '.join(S) + ' ')\n"
        "for t in (enc(StandardEncoding), expert, [sid[n] for n in A], [sid[n] for n in E], [sid[n] for n in "
        "X]):\n"
        "    print(' '.join(str(v) for v in t) + ' ')\n";
    std::string out;
    if (fonttest::RunFontTools(folder.Native(), script, resource.empty() ? "" : "'" + resource + "'", out)) {
        EXPECT_TRUE(out == ours) << out.substr(0, 200);
    }
}

}  // namespace
