#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/io/GEncoding.h"
#include "fonts/encodings/GFCMapCID.h"
#include "fonts/encodings/GFCMapUnicode.h"
#include "fonts/encodings/GFPredefinedCMaps.h"
#include "support/CMapTestSupport.h"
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
