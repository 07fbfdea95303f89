#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GMemoryInStream.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/encodings/GFPredefinedCMaps.h"
#include "fonts/encodings/GFToUnicodeCMap.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFFontImp.h"
#include "fonts/objects/GFFontTrueType.h"
#include "fonts/objects/GFMessages.h"
#include "support/CMapTestSupport.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"

namespace {

using fonttest::CodeOf;

const std::string kDroid = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

GCharCode Code(std::initializer_list<uint8_t> bytes) {
    return GCharCode(std::data(bytes), static_cast<int>(bytes.size()));
}

GBuffer Bytes(std::initializer_list<uint8_t> bytes) {
    return GBuffer(std::data(bytes), static_cast<int>(bytes.size()));
}

GFFont Font(const std::string& path) { return GFFont(filetest::P(path)); }

GFFont FontOfBytes(const std::string& bytes) {
    return GFFont(std::make_unique<GBuffer>(bytes.data(), static_cast<int>(bytes.size())));
}

// Lines of integers printed by a fontTools script over args.
std::vector<std::vector<int64_t>> FontTools(const std::string& script, const std::string& args) {
    filetest::TempFolder folder("/tmp", "composite");
    std::string out;
    if (!fonttest::RunFontTools(folder.Native(), "import sys\nfrom fontTools.ttLib import TTFont\n" + script,
                                args, out)) {
        if (!fonttest::FontToolsPython().empty()) ADD_FAILURE() << out;
        return {};
    }
    return fonttest::NumberLines(out);
}

// The glyph of every value of the font's best Unicode cmap.
std::map<uint32_t, int32_t> BestCmap(const std::string& path) {
    std::map<uint32_t, int32_t> map;
    for (const auto& line : FontTools("t = TTFont(sys.argv[1])\n"
                                      "for c, n in t.getBestCmap().items(): print(c, t.getGlyphID(n))\n",
                                      "'" + path + "'"))
        if (line.size() == 2) map[static_cast<uint32_t>(line[0])] = static_cast<int32_t>(line[1]);
    return map;
}

class CompositeTest : public testing::Test {
protected:
    void SetUp() override {
        if (!manager.IsInstalled()) TOOLTEST_ORACLE_UNAVAILABLE("poppler-data is not installed");
    }
    GFCMapCID CMap(const char* name) {
        GFCMapCID cmap;
        EXPECT_TRUE(manager.FindCMapCID(GBuffer(name), cmap)) << name;
        return cmap;
    }
    // An encoding over the font and the named CMap, set up as for reading.
    GFEncodingComposite Encoding(const GFFont& font, const char* cmapName, bool fontSpecific = false) {
        GFEncodingComposite encoding;
        SetUpCompositeEncoding(manager, font, fontSpecific, CMap(cmapName), encoding);
        return encoding;
    }

    cmaptest::PopplerCMapManager manager;
};

// Collects the pairs of ProcessCIDs and checks their order and range.
class Collector : public GFEncodingComposite::CIDGIDProcessor {
public:
    explicit Collector(int32_t glyphs) : glyphs(glyphs) {}
    void Process(int32_t cid, int32_t gid) override {
        if (!pairs.empty() && cid <= pairs.back().first) ++disordered;
        if (gid < 1 || gid >= glyphs) ++outside;
        pairs.emplace_back(cid, gid);
    }
    int32_t glyphs;
    int disordered = 0;
    int outside = 0;
    std::vector<std::pair<int32_t, int32_t>> pairs;
};

}  // namespace

TEST(GFEncodingCompositeTest, DefaultIsTheEmptyFallbackAndResetEmptiesIt) {
    GFEncodingComposite encoding;
    EXPECT_TRUE(encoding.IsEmptyFallback());
    EXPECT_TRUE(encoding.UsesEmptyFallbackCMap());
    EXPECT_EQ(encoding.GetRegistry(), GBuffer("Orvanta"));
    EXPECT_EQ(encoding.GetOrdering(), GBuffer("EmptyFallback"));
    EXPECT_EQ(encoding.GetName(), GBuffer("GFEncodingComposite"));
    EXPECT_TRUE(encoding.IsNamed(GBuffer("GFEncoding")));
    GArray<GCharCode> codes;
    EXPECT_FALSE(encoding.SplitCharCodes(GBuffer("A"), codes));
    EXPECT_TRUE(encoding.SplitCharCodes(GBuffer(), codes));
    int32_t gid = -1;
    EXPECT_FALSE(encoding.GetGlyphIndexForCID(1, gid));
    EXPECT_EQ(encoding.GetCodeStatus(Code({0, 1})), GFEncoding::kCodeUndecided);
    GFCodeIterator empty(GBuffer(), encoding);
    EXPECT_FALSE(empty.Next());
    EXPECT_FALSE(empty.HasSplitFailed());
    GFCodeIterator failed(GBuffer("AB"), encoding);
    EXPECT_TRUE(failed.HasSplitFailed());

    encoding.Reset();
    EXPECT_EQ(encoding.GetSupplement(), -1);
    EXPECT_FALSE(encoding.IsEmptyFallback());
    EXPECT_FALSE(encoding.UsesEmptyFallbackCMap());
    EXPECT_EQ(CodeOf([&] { encoding.SplitCharCodes(GBuffer("A"), codes); }), GFMessage::kNoData);
}

TEST(GFEncodingCompositeTest, MapRecordLookups) {
    FONTTEST_REQUIRE_FONT(kDroid);
    const GFFont font = Font(kDroid);
    GFEncodingComposite encoding;
    encoding.SetFont(font);
    encoding.SetCIDToGIDMap(std::make_unique<GFCIDToGIDMap>(Bytes({0x00, 0x00, 0x01, 0x02, 0x00, 0x05})));
    struct Case {
        int32_t cid;
        bool mapped;
        int32_t gid;
    } cases[] = {{0, true, 0}, {1, true, 258}, {2, true, 5}, {3, false, 0}, {-1, false, 0}};
    for (const Case& c : cases) {
        int32_t gid = -1;
        EXPECT_EQ(encoding.GetGlyphIndexForCID(c.cid, gid), c.mapped) << c.cid;
        if (c.mapped) {
            EXPECT_EQ(gid, c.gid) << c.cid;
        }
    }
    // A copy has a record of its own.
    GFEncodingComposite copy(encoding);
    encoding.SetCIDToGIDMap(std::make_unique<GFCIDToGIDMap>());
    int32_t gid = -1;
    EXPECT_TRUE(copy.GetGlyphIndexForCID(1, gid));
    EXPECT_EQ(gid, 258);
    EXPECT_FALSE(copy.GetCIDToGIDMap()->IsIdentity());
    EXPECT_TRUE(encoding.GetCIDToGIDMap()->IsIdentity());
    EXPECT_TRUE(encoding.GetGlyphIndexForCID(1, gid));
    EXPECT_EQ(gid, 1);
    EXPECT_FALSE(encoding.GetGlyphIndexForCID(font.GetGlyphCount(), gid));
}

// Whether a CID's glyph exists comes from the font's tables: mapping the
// CIDs of a large text builds no outline.
TEST_F(CompositeTest, CIDToGIDBuildsNoOutline) {
    FONTTEST_REQUIRE_FONT(kDroid);
    const GFFont droid = Font(kDroid);
    const GFEncodingComposite encoding = Encoding(droid, "Identity-H");
    int32_t mapped = 0;
    for (int32_t cid = 0; cid < 5000; ++cid) {
        int32_t gid = -1;
        if (encoding.GetGlyphIndexForCID(cid * 7, gid) && gid == cid * 7) ++mapped;
    }
    EXPECT_EQ(mapped, 5000);
    EXPECT_EQ(droid.GetFontImp().GetLoadedGlyphCount(), 0);
}

// CID to GID by the kind of font and collection.
TEST_F(CompositeTest, CIDToGIDByFontKind) {
    FONTTEST_REQUIRE_FONT(kDroid);
    const GFFont droid = Font(kDroid);
    const std::map<uint32_t, int32_t> cmap = BestCmap(kDroid);
    if (cmap.empty()) GTEST_SKIP() << "fontTools is missing";
    const int32_t hiragana = cmap.at(0x3042);

    struct Case {
        const char* what;
        const char* cmap;
        GCharCode code;
        int32_t cid;
        int32_t gid;
    } cases[] = {
        {"Adobe-Identity, GID = CID", "Identity-H", Code({0x04, 0xD2}), 1234, 1234},
        {"Japan1 through Adobe-Japan1-UCS2", "90ms-RKSJ-H", Code({0x82, 0xA0}), 843, hiragana},
        {"Japan1 through a Unicode-based CMap", "UniJIS-UTF16-H", Code({0x30, 0x42}), 843, hiragana},
    };
    for (const Case& c : cases) {
        const GFEncodingComposite encoding = Encoding(droid, c.cmap);
        int32_t cid = -1, gid = -1;
        EXPECT_TRUE(encoding.GetCIDForCode(c.code, cid)) << c.what;
        EXPECT_EQ(cid, c.cid) << c.what;
        EXPECT_TRUE(encoding.CodeToGID(c.code, gid)) << c.what;
        EXPECT_EQ(gid, c.gid) << c.what;
        EXPECT_EQ(encoding.GetCodeStatus(c.code), GFEncoding::kCodeShowsGlyph) << c.what;
        GCharCode back;
        EXPECT_TRUE(encoding.GIDToCode(c.gid, back)) << c.what;
        EXPECT_EQ(back, c.code) << c.what;
    }
    // Under Adobe-Identity a CID past the glyphs has none.
    int32_t gid = -1;
    EXPECT_FALSE(Encoding(droid, "Identity-H").GetGlyphIndexForCID(droid.GetGlyphCount(), gid));
    // The empty fallback over a font maps nothing.
    GFEncodingComposite fallback;
    fallback.SetFont(droid);
    EXPECT_FALSE(fallback.CodeToGID(Code({0x00, 0x41}), gid));
}

// CID-keyed CFF: the CID goes to the font, which finds the glyph through its
// charset; name-keyed CFF: GID = CID.
TEST_F(CompositeTest, CFFFontsByCID) {
    const std::string otf = fonttest::ReadBytes(fonttest::NotoSubset());
    const GFFont bare = FontOfBytes(fonttest::SfntTable(otf, "CFF "));
    const GFFont wrapped = Font(fonttest::NotoSubset());
    const auto charset = FontTools(
        "cff = TTFont(sys.argv[1])['CFF '].cff[0]\n"
        "for g, n in enumerate(cff.charset):\n"
        "    if n.startswith('cid'): print(int(n[3:]), g)\n",
        "'" + fonttest::NotoSubset() + "'");
    if (charset.empty()) GTEST_SKIP() << "fontTools is missing";
    const GFEncodingComposite encoding = Encoding(bare, "Identity-H");
    EXPECT_TRUE(encoding.IsAdobeIdentity());
    int checked = 0;
    for (const auto& line : charset) {
        const int32_t cid = static_cast<int32_t>(line[0]), gid = static_cast<int32_t>(line[1]);
        int32_t found = -1;
        ASSERT_TRUE(encoding.GetGlyphIndexForCID(cid, found)) << cid;
        EXPECT_EQ(found, cid);
        const GFGlyph glyph = encoding.GetGlyphForCID(cid);
        const GFGlyph expected = wrapped.GetGlyph(gid);
        EXPECT_EQ(glyph.GetWidth(), expected.GetWidth()) << cid;
        {
            const GRect a = glyph.GetBounds(), b = expected.GetBounds();
            const double off = std::max(
                {std::abs(a.x0 - b.x0), std::abs(a.y0 - b.y0), std::abs(a.x1 - b.x1), std::abs(a.y1 - b.y1)});
            EXPECT_LT(off, 2.0) << cid << ": " << a.x0 << " " << a.y0 << " " << a.x1 << " " << a.y1 << " / "
                                << b.x0 << " " << b.y0 << " " << b.x1 << " " << b.y1;
        }
        ++checked;
    }
    EXPECT_GT(checked, 300);
    // The bare font's glyph indexes are CIDs up to its largest: one missing
    // from the charset has no glyph.
    std::set<int32_t> cids;
    for (const auto& line : charset) cids.insert(static_cast<int32_t>(line[0]));
    ASSERT_EQ(bare.GetGlyphCount(), *cids.rbegin() + 1);
    std::vector<int32_t> wrong;
    for (int32_t cid = 1; cid < bare.GetGlyphCount(); ++cid) {
        int32_t found = -1;
        if (encoding.GetGlyphIndexForCID(cid, found) != (cids.count(cid) > 0)) wrong.push_back(cid);
    }
    EXPECT_EQ(wrong, std::vector<int32_t>{});
    EXPECT_GT(bare.GetGlyphCount() - 1 - static_cast<int32_t>(cids.size()), 60000);

    const std::string urw = fonttest::kUrwOpenType + "NimbusSans-Regular.otf";
    FONTTEST_REQUIRE_FONT(urw);
    const GFEncodingComposite named = Encoding(Font(urw), "Identity-H");
    int32_t gid = -1;
    EXPECT_TRUE(named.CodeToGID(Code({0x00, 0x24}), gid));
    EXPECT_EQ(gid, 0x24);
}

TEST_F(CompositeTest, ProcessCIDsInEachEnumeration) {
    FONTTEST_REQUIRE_FONT(kDroid);
    const GFFont droid = Font(kDroid);
    const int32_t glyphs = droid.GetGlyphCount();
    const std::map<uint32_t, int32_t> best = BestCmap(kDroid);
    if (best.empty()) GTEST_SKIP() << "fontTools is missing";
    GFCMapUnicode ucs2;
    ASSERT_TRUE(manager.FindCMapUnicode(GBuffer("Adobe-Japan1-UCS2"), ucs2));

    // The map a CID-to-Unicode CMap and the font's cmap give.
    auto throughUnicode = [&](int32_t cid) {
        GBuffer units;
        if (!ucs2.Lookup(GCharCode(static_cast<uint16_t>(cid)), units) || units.GetLength() != 2) return 0;
        const auto found = best.find(*reinterpret_cast<const uint16_t*>(units.GetData()));
        return found == best.end() ? 0 : found->second;
    };

    GFEncodingComposite identityRecord = Encoding(droid, "Identity-H");
    identityRecord.SetCIDToGIDMap(std::make_unique<GFCIDToGIDMap>());
    GFEncodingComposite bytesRecord = Encoding(droid, "Identity-H");
    bytesRecord.SetCIDToGIDMap(std::make_unique<GFCIDToGIDMap>(Bytes({0x00, 0x07, 0x00, 0x00, 0x00})));
    GFEncodingComposite unicodeBased = Encoding(droid, "UniJIS-UTF16-H");
    GFEncodingComposite ordering = Encoding(droid, "90ms-RKSJ-H");
    // The set-up wrote a ToUnicode map; without one GID = CID.
    GFEncodingComposite identity = Encoding(droid, "Identity-H");
    EXPECT_TRUE(identity.HasUnicodeMap());
    identity.DropUnicodeMap();
    GFEncodingComposite withToUnicode = Encoding(droid, "Identity-H");
    {
        // Code 0x0001 shows the glyph of U+3042.
        GArray<GCharCodeRange> space;
        space.Append(GCharCodeRange(0x0000, 0xFFFF, 2));
        GArray<GFToUnicodePair> pairs;
        pairs.Append({Code({0x00, 0x01}), Code({0x30, 0x42})});
        auto text = std::make_unique<GBuffer>();
        WriteToUnicodeCMap(space, pairs, *text);
        withToUnicode.SetUnicodeMap(GFCMapUnicode(std::move(text)));
    }
    const std::string cffFile = fonttest::kUrwOpenType + "NimbusSans-Regular.otf";
    FONTTEST_REQUIRE_FONT(cffFile);
    const GFFont cff = Font(cffFile);
    GFEncodingComposite notTrueType = Encoding(cff, "Identity-H");

    struct Case {
        const char* what;
        GFEncodingComposite* encoding;
        int32_t glyphs;
        // The expected GID of a CID (0 for none).
        std::function<int32_t(int32_t)> expected;
    } cases[] = {
        {"identity record", &identityRecord, glyphs, [&](int32_t cid) { return cid < glyphs ? cid : 0; }},
        {"record of 5 bytes", &bytesRecord, glyphs, [](int32_t cid) { return cid == 0 ? 7 : 0; }},
        {"Unicode-based CMap", &unicodeBased, glyphs,
         [&](int32_t cid) {
             GCharCode code;
             if (!unicodeBased.GetCMap().GetCode(cid, code)) return 0;
             const auto found = best.find(code.ToUnicode());
             return found == best.end() ? 0 : found->second;
         }},
        {"CID-to-Unicode CMap", &ordering, glyphs, throughUnicode},
        {"Adobe-Identity", &identity, glyphs, [&](int32_t cid) { return cid < glyphs ? cid : 0; }},
        {"Adobe-Identity with ToUnicode", &withToUnicode, glyphs,
         [&](int32_t cid) { return cid == 1       ? best.at(0x3042)
                                   : cid < glyphs ? cid
                                                  : 0; }},
        {"CFF font", &notTrueType, cff.GetGlyphCount(),
         [&](int32_t cid) { return cid < cff.GetGlyphCount() ? cid : 0; }},
    };
    filetest::TempFolder folder("/tmp", "cidtogid");
    for (Case& c : cases) {
        Collector collector(c.glyphs);
        c.encoding->ProcessCIDs(collector);
        EXPECT_EQ(collector.disordered, 0) << c.what;
        EXPECT_EQ(collector.outside, 0) << c.what;
        std::map<int32_t, int32_t> got(collector.pairs.begin(), collector.pairs.end());
        int wrong = 0;
        for (int32_t cid = 0; cid < 65536; ++cid) {
            const auto found = got.find(cid);
            const int32_t gid = found == got.end() ? 0 : found->second;
            if (gid != c.expected(cid) && ++wrong <= 5)
                ADD_FAILURE() << c.what << ": CID " << cid << " gives " << gid << ", not " << c.expected(cid);
        }
        // The built map is the bytes that Python packs from the pairs of the
        // enumeration without a record, and enumerates the same pairs.
        GFEncodingComposite built(*c.encoding);
        built.SetCIDToGIDMap(nullptr);
        Collector before(c.glyphs);
        built.ProcessCIDs(before);
        built.CreateCIDToGIDMap(true);
        Collector after(c.glyphs);
        built.ProcessCIDs(after);
        EXPECT_TRUE(after.pairs == before.pairs) << c.what;
        std::string pairs;
        for (const auto& [cid, gid] : before.pairs)
            pairs += std::to_string(cid) + " " + std::to_string(gid) + "\n";
        fonttest::WriteBytes(folder.Native() + "/pairs", pairs);
        std::string out;
        fonttest::WriteBytes(folder.Native() + "/pack.py",
                             "import sys\nb = bytearray(131072)\n"
                             "for l in open(sys.argv[1]):\n    c, g = map(int, l.split())\n"
                             "    b[2*c:2*c+2] = g.to_bytes(2, 'big')\n"
                             "open(sys.argv[1] + '.bin', 'wb').write(b)\n");
        ASSERT_TRUE(tooltest::RunTool(
            "python3 '" + folder.Native() + "/pack.py' '" + folder.Native() + "/pairs' 2>&1", out))
            << out;
        const std::string python = fonttest::ReadBytes(folder.Native() + "/pairs.bin");
        ASSERT_NE(built.GetCIDToGIDMap(), nullptr);
        const GBuffer& bytes = built.GetCIDToGIDMap()->GetBytes();
        ASSERT_EQ(bytes.GetLength(), 131072) << c.what;
        ASSERT_EQ(python.size(), 131072u) << c.what;
        EXPECT_EQ(std::memcmp(bytes.GetData(), python.data(), 131072), 0) << c.what;
    }
}

TEST_F(CompositeTest, CreateCIDToGIDMapOnce) {
    FONTTEST_REQUIRE_FONT(kDroid);
    GFEncodingComposite noFont;
    noFont.CreateCIDToGIDMap(false);
    EXPECT_EQ(noFont.GetCIDToGIDMap(), nullptr);
    EXPECT_EQ(CodeOf([&] {
                  Collector c(1);
                  noFont.ProcessCIDs(c);
              }),
              GFMessage::kFontNotFound);

    GFEncodingComposite identity = Encoding(Font(kDroid), "Identity-H");
    identity.CreateCIDToGIDMap(false);
    ASSERT_NE(identity.GetCIDToGIDMap(), nullptr);
    EXPECT_TRUE(identity.GetCIDToGIDMap()->IsIdentity());
    const GFCIDToGIDMap* first = identity.GetCIDToGIDMap();
    identity.CreateCIDToGIDMap(true);
    EXPECT_EQ(identity.GetCIDToGIDMap(), first);

    // A fontSpecific TrueType set-up builds its map.
    const GFEncodingComposite japan = Encoding(Font(kDroid), "UniJIS-UTF16-H", true);
    ASSERT_NE(japan.GetCIDToGIDMap(), nullptr);
    EXPECT_EQ(japan.GetCIDToGIDMap()->GetBytes().GetLength(), 131072);
}

// Vertical writing replaces glyphs found through Unicode by their vertical
// forms.
TEST_F(CompositeTest, VerticalForms) {
    FONTTEST_REQUIRE_FONT(fonttest::kIpaexGothic);
    const GFFont font = Font(fonttest::kIpaexGothic);
    const GFFontTrueType trueType(font);
    const GFEncodingComposite horizontal = Encoding(font, "UniJIS-UTF16-H");
    const GFEncodingComposite vertical = Encoding(font, "UniJIS-UTF16-V");
    EXPECT_EQ(vertical.GetWritingMode(), 1);
    int changed = 0;
    for (uint16_t unit : {0x3001, 0x3002, 0x3008, 0x300C, 0x30FC, 0xFF08}) {
        const GCharCode code(unit);
        int32_t h = -1, v = -1;
        ASSERT_TRUE(horizontal.CodeToGID(code, h)) << unit;
        ASSERT_TRUE(vertical.CodeToGID(code, v)) << unit;
        EXPECT_EQ(v, static_cast<int32_t>(trueType.MapCharCode(static_cast<uint32_t>(h), 1))) << unit;
        if (v != h) ++changed;
    }
    EXPECT_GE(changed, 5);

    // With a map record the vertical form's code replaces the code when
    // text is made from Unicode.
    GFEncodingComposite recorded = Encoding(font, "Identity-V", true);
    ASSERT_NE(recorded.GetCIDToGIDMap(), nullptr);
    int32_t h = -1;
    ASSERT_TRUE(font.GetGlyphIndexFromUnicode(0x3001, 0, h));
    const int32_t v = static_cast<int32_t>(trueType.MapCharCode(static_cast<uint32_t>(h), 1));
    ASSERT_NE(v, h);
    GBuffer bytes;
    bytes += GCharCode(static_cast<uint16_t>(h));
    bytes += GCharCode(static_cast<uint16_t>('A'));
    recorded.AdjustCodeBytes(bytes);
    GBuffer expected;
    expected += GCharCode(static_cast<uint16_t>(v));
    expected += GCharCode(static_cast<uint16_t>('A'));
    EXPECT_EQ(bytes, expected);
}

TEST_F(CompositeTest, UnicodeNamesAndDefaultCodes) {
    FONTTEST_REQUIRE_FONT(kDroid);
    const GFFont droid = Font(kDroid);
    const GFEncodingComposite japan = Encoding(droid, "90ms-RKSJ-H");
    // Text through the collection's CMaps.
    GBuffer units;
    EXPECT_TRUE(japan.CodeToUnicodeOwn(Code({0x82, 0xA0}), units));
    ASSERT_EQ(units.GetLength(), 2);
    EXPECT_EQ(*reinterpret_cast<const uint16_t*>(units.GetData()), 0x3042);
    GBuffer bytes;
    EXPECT_TRUE(japan.UnicodeToCodeOwn(0x3042, bytes));
    EXPECT_EQ(bytes, Bytes({0x82, 0xA0}));
    EXPECT_TRUE(japan.GetUnicodeForCID(843, units));
    GBuffer name;
    EXPECT_TRUE(japan.CodeToGlyphNameOwn(Code({0x82, 0xA0}), name));
    EXPECT_EQ(name, GBuffer("ahiragana"));
    GCharCode code;
    japan.GlyphNameToCodeOwn(GBuffer("ahiragana"), code);
    EXPECT_EQ(code, Code({0x82, 0xA0}));

    struct Case {
        const char* cmap;
        GCharCode expected;
    } cases[] = {
        {"UniJIS-UTF16-H", Code({0x00, 0x3F})}, {"90ms-RKSJ-H", Code({0, 0})}, {"Identity-H", Code({0, 0})}};
    for (const Case& c : cases) {
        GCharCode found;
        EXPECT_TRUE(Encoding(droid, c.cmap).GetDefaultCode(found)) << c.cmap;
        EXPECT_EQ(found, c.expected) << c.cmap;
    }
    // Under Adobe-Identity the written ToUnicode map answers "?" in a font
    // that has it.
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GFFont dejavu = Font(fonttest::kDejaVuSans);
    GFEncodingComposite identity = Encoding(dejavu, "Identity-H");
    ASSERT_TRUE(identity.HasUnicodeMap());
    int32_t question = -1;
    ASSERT_TRUE(dejavu.GetGlyphIndexFromUnicode('?', 0, question));
    GCharCode found;
    EXPECT_TRUE(identity.GetDefaultCode(found));
    EXPECT_EQ(found, GCharCode(static_cast<uint16_t>(question)));
}

TEST_F(CompositeTest, ConversionBetweenCompositeEncodings) {
    FONTTEST_REQUIRE_FONT(kDroid);
    const GFFont droid = Font(kDroid);
    const GFEncodingComposite sjis = Encoding(droid, "90ms-RKSJ-H");
    const GFEncodingComposite sjis2 = Encoding(droid, "90ms-RKSJ-H");
    const GFEncodingComposite utf16 = Encoding(droid, "UniJIS-UTF16-H");
    const GBuffer text = Bytes({0x82, 0xA0, 0x41});
    GBuffer out;
    // One CMap: the bytes are copied.
    EXPECT_EQ(sjis2.ConvertFrom(text, &sjis, out), GEncoding::kConverted);
    EXPECT_EQ(out, text);
    // One collection, two CMaps: by CID.
    EXPECT_EQ(utf16.ConvertFrom(text, &sjis, out), GEncoding::kConverted);
    EXPECT_EQ(out, Bytes({0x30, 0x42, 0x00, 0x41}));
    // Adobe-Identity never copies: glyph by glyph through the shared font.
    const GFEncodingComposite identity = Encoding(droid, "Identity-H");
    const GFEncodingComposite identity2 = Encoding(droid, "Identity-H");
    int32_t gid = -1;
    ASSERT_TRUE(utf16.CodeToGID(Code({0x30, 0x42}), gid));
    EXPECT_EQ(identity.ConvertFrom(Bytes({0x30, 0x42}), &utf16, out), GEncoding::kConverted);
    EXPECT_EQ(out, Bytes({static_cast<uint8_t>(gid >> 8), static_cast<uint8_t>(gid)}));
    const GBuffer glyphs = out;
    EXPECT_EQ(identity2.ConvertFrom(glyphs, &identity, out), GEncoding::kConverted);
    EXPECT_EQ(out, glyphs);
}

TEST_F(CompositeTest, GlyphsBackToCodes) {
    FONTTEST_REQUIRE_FONT(kDroid);
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    FONTTEST_REQUIRE_FONT(fonttest::kIpaexGothic);
    // GID 5 at CIDs 1 and 2: the code of CID 1.
    GFEncodingComposite shared = Encoding(Font(kDroid), "Identity-H");
    shared.SetCIDToGIDMap(std::make_unique<GFCIDToGIDMap>(Bytes({0x00, 0x00, 0x00, 0x05, 0x00, 0x05})));
    GCharCode code;
    EXPECT_TRUE(shared.GIDToCode(5, code));
    EXPECT_EQ(code, Code({0x00, 0x01}));
    EXPECT_FALSE(shared.GIDToCode(6, code));

    // Under Adobe-Identity with a ToUnicode map, a code whose text has no
    // glyph keeps GID = CID.
    const GFFont dejavu = Font(fonttest::kDejaVuSans);
    GFEncodingComposite mapped = Encoding(dejavu, "Identity-H");
    GArray<GCharCodeRange> space;
    space.Append(GCharCodeRange(0x0000, 0xFFFF, 2));
    GArray<GFToUnicodePair> pairs;
    pairs.Append({Code({0x00, 0x24}), Code({0x00, 0x42})});
    pairs.Append({Code({0x00, 0x25}), Code({0xE0, 0x00})});
    auto text = std::make_unique<GBuffer>();
    WriteToUnicodeCMap(space, pairs, *text);
    mapped.SetUnicodeMap(GFCMapUnicode(std::move(text)));
    int32_t gid = -1, b = -1;
    ASSERT_TRUE(dejavu.GetGlyphIndexFromUnicode('B', 0, b));
    EXPECT_TRUE(mapped.GetGlyphIndexForCID(0x24, gid));
    EXPECT_EQ(gid, b);
    EXPECT_TRUE(mapped.GetGlyphIndexForCID(0x25, gid));
    EXPECT_EQ(gid, 0x25);

    // Two Adobe-Identity encodings of one CMap but different fonts: through
    // Unicode, never a copy of the bytes.
    const GFFont ipa = Font(fonttest::kIpaexGothic);
    const GFEncodingComposite from = Encoding(dejavu, "Identity-H");
    const GFEncodingComposite to = Encoding(ipa, "Identity-H");
    ASSERT_TRUE(from.GetCMap() == to.GetCMap());
    // A character at other glyph indexes in the two fonts.
    int32_t a = -1, ipaA = -1;
    for (uint32_t u : {0xE9u, 0x20ACu, 0x2026u, 0x3Fu}) {
        if (dejavu.GetGlyphIndexFromUnicode(u, 0, a) && ipa.GetGlyphIndexFromUnicode(u, 0, ipaA) && a != ipaA)
            break;
    }
    ASSERT_NE(a, ipaA);
    GBuffer out;
    EXPECT_EQ(to.ConvertFrom(Bytes({static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a)}), &from, out),
              GEncoding::kConverted);
    EXPECT_EQ(out, Bytes({static_cast<uint8_t>(ipaA >> 8), static_cast<uint8_t>(ipaA)}));
}
