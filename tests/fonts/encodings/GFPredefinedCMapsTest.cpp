#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/io/GEncoding.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/encodings/GFEncodingComposite.h"
#include "fonts/encodings/GFPredefinedCMaps.h"
#include "fonts/objects/GFFont.h"
#include "fonts/objects/GFMessages.h"
#include "support/CMapTestSupport.h"
#include "support/FontTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

std::string Name(const GFCMap& cmap) {
    if (cmap.IsEmpty()) return "";
    GString name;
    cmap.GetCMapName(name);
    const GBuffer bytes = name.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

// Records the names asked for.
class Recorder : public GFParsedStreamManager {
public:
    bool Find(const GBuffer& name, const GName&, GFParsedStream&, bool) override {
        asked.emplace_back(name.GetData(), static_cast<size_t>(name.GetLength()));
        return false;
    }
    std::vector<std::string> asked;
};

}  // namespace

TEST(GFPredefinedCMapsTest, DefaultPrefixesInOrder) {
    const GArray<GBuffer>& prefixes = GetDefaultCMapPrefixes();
    std::string joined;
    for (int32_t i = 0; i < prefixes.GetCount(); ++i)
        joined += std::string(prefixes[i].GetData(), static_cast<size_t>(prefixes[i].GetLength())) + " ";
    EXPECT_EQ(joined, "Identity UniJIS-UTF16 UniGB-UTF16 UniHojo-UTF16 UniKS-UTF16 UniCNS-UTF16 ");
}

TEST(GFPredefinedCMapsTest, ConcurrentFirstUseFillsTheListOnce) {
    std::vector<const GArray<GBuffer>*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = &GetDefaultCMapPrefixes(); });
    for (std::thread& t : threads) t.join();
    for (const auto* list : seen) {
        EXPECT_EQ(list, seen[0]);
        EXPECT_EQ(list->GetCount(), 6);
    }
}

TEST(GFPredefinedCMapsTest, OrderingCMapNamesAskedFor) {
    struct Case {
        const char* registry;
        const char* ordering;
        int32_t mode;
        const char* asked;
    } cases[] = {
        {"Adobe", "Japan1", 1, "Adobe-Japan1-UCS2 UniJIS-UTF16-V"},
        {"Adobe", "Japan2", 0, "Adobe-Japan2-UCS2 UniHojo-UTF16-H"},
        {"Adobe", "GB1", 0, "Adobe-GB1-UCS2 UniGB-UTF16-H"},
        {"Adobe", "CNS1", 2, "Adobe-CNS1-UCS2 UniCNS-UTF16-H"},
        {"Adobe", "Korea1", 1, "Adobe-Korea1-UCS2 UniKS-UTF16-V"},
        {"Adobe", "Identity", 0, "Adobe-Identity-UCS2"},
        {"Adobe", "KR", 0, "Adobe-KR-UCS2"},
        {"Other", "Japan1", 0, "Other-Japan1-UCS2"},
    };
    for (const Case& c : cases) {
        Recorder manager;
        GFCMapUnicode cidToUnicode;
        GFCMapCID unicodeToCID;
        FindOrderingCMaps(manager, GBuffer(c.registry), GBuffer(c.ordering), c.mode, cidToUnicode,
                          unicodeToCID);
        std::string asked;
        for (const std::string& name : manager.asked) asked += (asked.empty() ? "" : " ") + name;
        EXPECT_EQ(asked, c.asked) << c.ordering;
        EXPECT_TRUE(cidToUnicode.IsEmpty());
        EXPECT_TRUE(unicodeToCID.IsEmpty());
    }
}

TEST(GFPredefinedCMapsTest, FindsThePopplerOrderingCMaps) {
    cmaptest::PopplerCMapManager manager;
    if (!manager.IsInstalled()) TOOLTEST_ORACLE_UNAVAILABLE("poppler-data is not installed");
    GFCMapUnicode cidToUnicode;
    GFCMapCID unicodeToCID;
    FindOrderingCMaps(manager, GBuffer("Adobe"), GBuffer("Japan1"), 1, cidToUnicode, unicodeToCID);
    EXPECT_EQ(Name(cidToUnicode), "Adobe-Japan1-UCS2");
    EXPECT_EQ(Name(unicodeToCID), "UniJIS-UTF16-V");
    // The vertical CMap has its horizontal parent: U+3042 is CID 843.
    int32_t cid = -1;
    EXPECT_TRUE(unicodeToCID.GetCID(GCharCode(static_cast<uint16_t>(0x3042)), cid));
    EXPECT_EQ(cid, 843);
    GBuffer units;
    ASSERT_TRUE(cidToUnicode.Lookup(GCharCode(static_cast<uint16_t>(843)), units));
    EXPECT_EQ(*reinterpret_cast<const uint16_t*>(units.GetData()), 0x3042);

    // A Unicode-based CMap is its own Unicode-to-CID map.
    GFCMapCID utf16;
    ASSERT_TRUE(manager.FindCMapCID(GBuffer("UniGB-UTF16-H"), utf16));
    GFCMapUnicode gbText;
    GFCMapCID gbCIDs;
    FindOrderingCMapsForCMap(manager, utf16, gbText, gbCIDs);
    EXPECT_EQ(Name(gbText), "Adobe-GB1-UCS2");
    EXPECT_TRUE(gbCIDs == utf16);

    // A CMap of the wrong kind is not taken.
    GFCMapUnicode wrong;
    EXPECT_FALSE(manager.FindCMapUnicode(GBuffer("UniGB-UTF16-H"), wrong));
    GFCMapUnicode none;
    GFCMapCID noneCID;
    FindOrderingCMaps(manager, GBuffer("Adobe"), GBuffer("Identity"), 0, none, noneCID);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(noneCID.IsEmpty());
}

namespace {

GFFont FontAt(const std::string& path) { return GFFont(filetest::P(path)); }

std::string Chosen(GFParsedStreamManager& manager, const GFFont& font, bool fontSpecific, const GString& text,
                   int32_t mode) {
    GFCMapCID cmap;
    ChooseCMapForFont(manager, font, fontSpecific, text, mode, cmap);
    return Name(cmap);
}

}  // namespace

TEST(GFPredefinedCMapsTest, ChoosesTheCMapForAFont) {
    cmaptest::PopplerCMapManager manager;
    if (!manager.IsInstalled()) TOOLTEST_ORACLE_UNAVAILABLE("poppler-data is not installed");
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const std::string droidPath = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
    FONTTEST_REQUIRE_FONT(droidPath);
    const std::string urw = fonttest::kUrwOpenType + "NimbusSans-Regular.otf";
    FONTTEST_REQUIRE_FONT(urw);
    const GFFont dejavu = FontAt(fonttest::kDejaVuSans);
    const GFFont droid = FontAt(droidPath);
    const GFFont cff = FontAt(urw);
    const GString latin =
        GString::FromUTF8("Grüße aus der Stadt, mit vielen Wörtern, die länger sind als hundert Bytes.");
    // Texts of 100 bytes and more in UTF-16: no glyphs of the font are sampled.
    const GString japanese = GString::FromUTF8(
        "日本語の文字と仮名、ひらがなとカタカナ。東京と大阪の書体、印刷と出版。縦書きと横書きの組版。"
        "文字の形と大きさ、行の長さと間隔。");
    // Shorter: the font's glyphs join the sample, and Droid's Chinese glyphs
    // are better covered by GB1.
    const GString shortJapanese = GString::FromUTF8("ひらがな");
    struct Case {
        const char* what;
        const GFFont* font;
        bool fontSpecific;
        const GString* text;
        int32_t mode;
        const char* expected;
    } cases[] = {
        {"a TrueType font shown as it is", &dejavu, true, &latin, 0, "Identity-H"},
        {"a TrueType font, vertical", &dejavu, true, &latin, 1, "Identity-V"},
        {"Latin text through the collections", &dejavu, false, &latin, 0, "UniJIS-UTF16-H"},
        {"Japanese text through the collections", &droid, false, &japanese, 0, "UniJIS-UTF16-H"},
        {"a short text sampled with the font's glyphs", &droid, false, &shortJapanese, 0, "UniGB-UTF16-H"},
        {"a CFF font that is not CID-keyed", &cff, false, &japanese, 1, "Identity-V"},
        {"a CFF font that is not CID-keyed, horizontal", &cff, true, &latin, 0, "Identity-H"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Chosen(manager, *c.font, c.fontSpecific, *c.text, c.mode), c.expected) << c.what;

    // Hangul is not in Japan1: the Korean CMap covers it whole.
    const GString korean =
        GString::FromUTF8("한국어 글꼴과 한글 문자, 서울과 부산의 인쇄와 출판을 위한 긴 글입니다.");
    EXPECT_EQ(Chosen(manager, droid, false, korean, 0), "UniKS-UTF16-H");
    // A list of prefixes of its own, without Identity.
    GArray<GBuffer> prefixes;
    prefixes.Append(GBuffer("UniGB-UTF16"));
    GFCMapCID cmap;
    ChooseCMapForFont(manager, droid, true, japanese, 0, prefixes, cmap);
    EXPECT_EQ(Name(cmap), "UniGB-UTF16-H");

    // Nothing to choose from: 700040.
    GFParsedStreamManager none;
    EXPECT_EQ(fonttest::CodeOf([&] { Chosen(none, dejavu, true, latin, 0); }), GFMessage::kCMapNotFound);
    EXPECT_EQ(fonttest::CodeOf([&] {
                  GFEncodingComposite encoding;
                  SetUpCompositeEncodingForCMapName(manager, dejavu, true, GBuffer("No-Such-H"), encoding);
              }),
              GFMessage::kCMapNotFound);
}

TEST(GFPredefinedCMapsTest, ChoosesWithinACollection) {
    cmaptest::PopplerCMapManager manager;
    if (!manager.IsInstalled()) TOOLTEST_ORACLE_UNAVAILABLE("poppler-data is not installed");
    const GString japanese = GString::FromUTF8("日本語の文字");
    const GString hangul = GString::FromUTF8("한국어");
    GArray<GBuffer> prefixes;
    for (const char* p : {"UniGB-UTF16", "90ms-RKSJ", "UniJIS-UTF16"}) prefixes.Append(GBuffer(p));
    struct Case {
        const GString* text;
        const char* ordering;
        const char* expected;
    } cases[] = {
        // 90ms-RKSJ-H has codes for all, through the UTF-16 CMap of Japan1.
        {&japanese, "Japan1", "90ms-RKSJ-H"},
        // Nothing covers Hangul in Japan1: the first candidate stays.
        {&hangul, "Japan1", "90ms-RKSJ-H"},
        {&japanese, "GB1", "UniGB-UTF16-H"},
        {&japanese, "CNS1", ""},
    };
    for (const Case& c : cases) {
        GFCMapCID cmap;
        ChooseCMapForCIDSystemInfo(manager, *c.text, GBuffer("Adobe"), GBuffer(c.ordering), 0, prefixes,
                                   cmap);
        EXPECT_EQ(Name(cmap), c.expected) << c.ordering;
    }
    // Text in a composite encoding of the collection is judged by its CIDs.
    GRef<GFEncodingComposite> sjis(new GFEncodingComposite());
    SetUpCompositeEncodingForCMapName(manager, GFFont(), false, GBuffer("90ms-RKSJ-H"), *sjis);
    const uint8_t text[] = {0x82, 0xA0, 0x88, 0x9F};
    const GString encoded(text, 4, sjis.Get(), true);
    GArray<GBuffer> utf16First;
    for (const char* p : {"UniJIS-UTF16", "90ms-RKSJ"}) utf16First.Append(GBuffer(p));
    GFCMapCID cmap;
    ChooseCMapForCIDSystemInfo(manager, encoded, GBuffer("Adobe"), GBuffer("Japan1"), 0, utf16First, cmap);
    EXPECT_EQ(Name(cmap), "UniJIS-UTF16-H");
    // The default list starts with Identity, which is taken at once.
    ChooseCMapForCIDSystemInfo(manager, encoded, GBuffer("Adobe"), GBuffer("Japan1"), 1, GArray<GBuffer>(),
                               cmap);
    EXPECT_EQ(Name(cmap), "Identity-V");
}

TEST(GFPredefinedCMapsTest, SetsUpCompositeEncodings) {
    cmaptest::PopplerCMapManager manager;
    if (!manager.IsInstalled()) TOOLTEST_ORACLE_UNAVAILABLE("poppler-data is not installed");
    FONTTEST_REQUIRE_FONT(fonttest::kDejaVuSans);
    const GFFont dejavu = FontAt(fonttest::kDejaVuSans);
    const GString text = GString::FromUTF8("Text");
    GFEncodingComposite encoding;
    SetUpCompositeEncodingForFont(manager, dejavu, true, text, 0, encoding);
    EXPECT_EQ(Name(encoding.GetCMap()), "Identity-H");
    EXPECT_TRUE(encoding.IsAdobeIdentity());
    ASSERT_NE(encoding.GetCIDToGIDMap(), nullptr);
    EXPECT_TRUE(encoding.GetCIDToGIDMap()->IsIdentity());
    // Under Adobe-Identity a ToUnicode map is written: the text reads back.
    ASSERT_TRUE(encoding.HasUnicodeMap());
    GBuffer codes;
    EXPECT_EQ(encoding.ConvertFrom(text.GetBuffer(), text.GetEncodingRef(), codes), GEncoding::kConverted);
    GBuffer units;
    EXPECT_EQ(encoding.ConvertTo(codes, GEncoding::GetUnicode(), units), GEncoding::kConverted);
    EXPECT_EQ(GString(units, GEncoding::GetUnicode(), true), text);

    GFEncodingComposite japan;
    SetUpCompositeEncodingForCMapName(manager, GFFont(), false, GBuffer("90ms-RKSJ-V"), japan);
    EXPECT_EQ(japan.GetRegistry(), GBuffer("Adobe"));
    EXPECT_EQ(japan.GetOrdering(), GBuffer("Japan1"));
    EXPECT_EQ(Name(japan.GetCIDToUnicodeMap()), "Adobe-Japan1-UCS2");
    EXPECT_EQ(Name(japan.GetUnicodeToCIDMap()), "UniJIS-UTF16-V");
    EXPECT_FALSE(japan.HasUnicodeMap());
    EXPECT_EQ(japan.GetCIDToGIDMap(), nullptr);

    GFEncodingComposite korea;
    SetCIDSystemInfoWithOrderingCMaps(manager, GBuffer("Adobe"), GBuffer("Korea1"), 2, 0, korea);
    EXPECT_EQ(korea.GetSupplement(), 2);
    EXPECT_EQ(Name(korea.GetUnicodeToCIDMap()), "UniKS-UTF16-H");
    // The collection comes from the first map: poppler-data's UCS2 CMap
    // names its own ordering.
    korea.SetOrderingCMaps(japan.GetCIDToUnicodeMap(), japan.GetUnicodeToCIDMap());
    EXPECT_EQ(korea.GetOrdering(), GBuffer("Adobe_Japan1_UCS2"));
    korea.SetOrderingCMaps(GFCMapUnicode(), japan.GetUnicodeToCIDMap());
    EXPECT_EQ(korea.GetOrdering(), GBuffer("Japan1"));
    EXPECT_EQ(korea.GetSupplement(), 7);
    korea.SetOrderingCMaps(GFCMapUnicode(), GFCMapCID());
    EXPECT_EQ(korea.GetOrdering(), GBuffer("Japan1"));
}
