#include <gtest/gtest.h>

#include "base/core/GPageRangeList.h"
#include "base/io/GStringFileManager.h"
#include "certification/sessions/GpwApplicationRegistry.h"
#include "certification/sessions/GpwCertifyWorkflowInterface.h"
#include "certification/sessions/GpwEditLog.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAScratchDoc.h"
#include "pdf/objects/GAString.h"
#include "support/PdfDocTestSupport.h"

namespace {

// The facade as far as the edit log asks it.
class FakeFacade : public GpwCertifyWorkflowInterface {
public:
    explicit FakeFacade(int32_t own) : own(own) {}
    int32_t GetOwnApplicationId() const override { return own; }
    bool AddEditLogRecord(const GADoc&, const GpwEditLogRecord&, int32_t) override { return true; }
    void TouchEditCategories(const GADoc&, uint32_t) override {}
    void SuspendEditLogging(const GADoc&) override {}
    void ResumeEditLogging(const GADoc&) override {}
    int32_t own;
};

GpwApplicationInfo Identity(const char* name, const char* version, const char* text = "") {
    GpwApplicationInfo info;
    info.longName = GString(name);
    info.shortName = GString((std::string(name) + "-short").c_str());
    info.identifier = GString((std::string("com.") + name).c_str());
    info.version = GString(version);
    info.versionText = GString(text);
    return info;
}

GpwEditLogRecord Record(const char* text, std::initializer_list<int32_t> pages = {}) {
    GpwEditLogRecord record({{GString("enUS"), GString(text)}, {GString("deDE"), GString("de")}});
    for (int32_t page : pages) record.AddRegion({page, {{1, 2, 3.5, -4}}});
    return record;
}

class GpwEditLogTest : public PdfDocTest {
protected:
    GpwEditLogTest() : PdfDocTest("editlog") {}
    void TearDown() override {
        GpwCertifyWorkflowInterface::SetInstance(nullptr);
        GpwApplicationRegistry::Clear();
        PdfDocTest::TearDown();
    }
};

TEST_F(GpwEditLogTest, RegistryIdsNeverRepeat) {
    const int32_t a = GpwApplicationRegistry::Register(Identity("A", "1"));
    const int32_t b = GpwApplicationRegistry::Register(Identity("B", "2"));
    GpwEditLog log;
    log.AddRecord(b, Record("by B"));
    EXPECT_TRUE(GpwApplicationRegistry::Unregister(a));
    EXPECT_FALSE(GpwApplicationRegistry::Unregister(a));
    const int32_t c = GpwApplicationRegistry::Register(Identity("C", "3"));
    EXPECT_GT(c, b);
    EXPECT_NE(c, a);
    // B's entry is B's, and its records still name it.
    EXPECT_EQ(GpwApplicationRegistry::Find(b)->longName, GString("B"));
    log.AddRecord(c, Record("by C"));
    EXPECT_EQ(log.GetApplicationAt(0)->longName, GString("B"));
    EXPECT_EQ(log.GetApplicationAt(1)->longName, GString("C"));
    GpwApplicationRegistry::Unregister(b);
    EXPECT_EQ(log.GetApplicationAt(0)->longName, GString("B"));
    EXPECT_FALSE(GpwApplicationRegistry::Contains(b));
    EXPECT_EQ(GpwApplicationRegistry::Find(b), nullptr);
}

TEST_F(GpwEditLogTest, DefaultIdentityAndVersionText) {
    EXPECT_EQ(GpwApplicationInfo::VersionOf(5, 0), GString("5"));
    EXPECT_EQ(GpwApplicationInfo::VersionOf(5, 1), GString("5.1"));
    EXPECT_EQ(GpwApplicationInfo::VersionOf(5, 10), GString("5.10"));
    const GStringFileManager::StringRow rows[] = {{2000000, "Long Name"}, {2000002, "com.example.product"},
                                                  {2000003, "Short"},     {2000004, "7"},
                                                  {2000005, "2"},         {2000006, ""}};
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", rows, 6, false);
    const GpwApplicationInfo identity = GpwApplicationRegistry::MakeDefaultIdentity();
    EXPECT_EQ(identity.longName, GString("Long Name"));
    EXPECT_EQ(identity.shortName, GString("Short"));
    EXPECT_EQ(identity.identifier, GString("com.example.product"));
    EXPECT_EQ(identity.version, GString("7.2"));
    EXPECT_EQ(identity.GetApplicationText(), GString("Long Name 7.2"));
    EXPECT_EQ(Identity("X", "1", "one").GetApplicationText(), GString("X one"));
}

TEST_F(GpwEditLogTest, RecordsAreNumberedAndKeyed) {
    const int32_t own = GpwApplicationRegistry::Register(Identity("Own", "9"));
    GpwCertifyWorkflowInterface::SetInstance(std::make_unique<FakeFacade>(own));
    GpwEditLog log;
    EXPECT_EQ(log.AddRecord(own, Record("one")), 1);
    EXPECT_EQ(log.AddRecord(own, Record("two")), 2);
    EXPECT_EQ(log.AddRecord(12, Record("three")), 3);
    EXPECT_TRUE(log.RemoveRecord(2));
    EXPECT_FALSE(log.RemoveRecord(2));
    EXPECT_EQ(log.AddRecord(own, Record("four")), 4);
    EXPECT_EQ(log.GetRecordIndex(3), 1);
    EXPECT_EQ(log.GetRecordIndex(2), -1);
    EXPECT_EQ(log.FindRecord(2), nullptr);
    EXPECT_EQ(log.GetRecord(1).GetApplicationKey(), GName("12A"));
    EXPECT_EQ(log.GetRecord(0).GetApplicationKey(), GpwEditLog::ApplicationKey(own));
    // An id the registry does not know takes the facade's identity.
    ASSERT_NE(log.GetApplication(3), nullptr);
    EXPECT_EQ(log.GetApplication(3)->longName, GString("Own"));
    EXPECT_EQ(log.GetApplication(99), nullptr);

    GString text;
    GpwEditLogRecord multi({{GString("frFR"), GString("fr")},
                            {GString("enGB"), GString("gb")},
                            {GString("enUS"), GString("us")}});
    multi.GetDescriptionText(GString("deDE"), text);
    EXPECT_EQ(text, GString("gb"));
    GpwEditLogRecord({{GString("frFR"), GString("fr")}}).GetDescriptionText(GString("deDE"), text);
    EXPECT_EQ(text, GString("fr"));
    GpwEditLogRecord().GetDescriptionText(GString("deDE"), text);
    EXPECT_TRUE(text.IsEmpty());
    GPageRangeList pages;
    Record("r", {3, 1}).GetPages(pages);
    EXPECT_EQ(pages.GetCount(), 2);
    // Without a facade, an unknown id takes the running product's identity.
    GpwCertifyWorkflowInterface::SetInstance(nullptr);
    GpwEditLog bare;
    bare.AddRecord(77, Record("x"));
    EXPECT_NE(bare.GetApplicationAt(0), nullptr);
}

TEST_F(GpwEditLogTest, RoundTripThroughASavedFile) {
    const int32_t app = GpwApplicationRegistry::Register(Identity("Writer", "3.1"));
    const int32_t other = GpwApplicationRegistry::Register(Identity("Other", "1", "Other 1 beta"));
    GpwEditLog log;
    log.AddRecord(app, Record("first", {0, 4}));
    GpwEditLogRecord noRegions = Record("second");
    log.AddRecord(other, noRegions);
    GpwEditLogRecord pageOnly = Record("third");
    pageOnly.AddRegion({7, {}});
    log.AddRecord(app, pageOnly);
    const std::string source = Write("in.pdf", RawPagesPdf(1, [](int) { return std::string("0 0 m"); }));
    const std::string target = folder.Native("log.pdf");
    {
        GADoc doc(filetest::P(source), GBuffer(""), true);
        GAObject logObject, appsObject;
        GpwEditLog().Write(doc, logObject, appsObject);
        EXPECT_EQ(logObject.GetType(), kGANullType);
        EXPECT_EQ(appsObject.GetType(), kGANullType);
        log.Write(doc, logObject, appsObject);
        EXPECT_TRUE(logObject.IsIndirect());
        EXPECT_TRUE(appsObject.IsIndirect());
        GADict holder = doc.GetRoot();
        holder.Put(GName("EditLog"), logObject);
        holder.Put(GName("Applications"), appsObject);
        doc.Save(GADocSaveParams(0, filetest::P(target), 0, 0));
        doc.Close();
    }
    if (tooltest::RequireTool("qpdf")) {
        std::string out;
        tooltest::RunTool("qpdf --check '" + target + "' 2>&1", out);
        EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;
        tooltest::RunTool("qpdf --json=2 --json-key=qpdf '" + target + "' 2>&1", out);
        const std::string appKey = "\"/AppID\": \"/" + std::to_string(app) + "A\"";
        const std::string otherKey = "\"/" + std::to_string(other) + "A\"";
        for (const std::string& key : std::vector<std::string>{
                 "\"/Records\"", appKey, otherKey, "\"/Description\"", "\"/Desc\": \"u:first\"",
                 "\"/Language\": \"/enUS\"", "\"/Regions\"", "\"/Page\": 4", "\"/Rects\"",
                 "\"/Cryptic\": \"u:com.Writer\"", "\"/ShortUser\"", "\"/LongUser\": \"u:Other\"",
                 std::string("\"/Version\": \"u:Other 1 beta\""), std::string("\"/Version\": \"u:3.1\"")})
            EXPECT_NE(out.find(key), std::string::npos) << key << "\n" << out;
    }
    GADoc reread(filetest::P(target), GBuffer(""), false);
    GpwEditLog back;
    back.Read(reread.GetRoot().Get(GName("EditLog")), reread.GetRoot().Get(GName("Applications")));
    ASSERT_EQ(back.GetRecordCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.GetRecord(i).GetSequenceNumber(), i + 1);
        EXPECT_EQ(back.GetRecord(i).GetCategories(), 0xFFFFFFFFu);
        EXPECT_EQ(back.GetRecord(i).GetQuiet(), 0);
        EXPECT_EQ(back.GetRecord(i).GetApplicationKey(), log.GetRecord(i).GetApplicationKey());
        EXPECT_EQ(back.GetRecord(i).GetDescriptions().size(), 2u);
        EXPECT_EQ(back.GetRecord(i).GetRegions().size(), log.GetRecord(i).GetRegions().size());
    }
    EXPECT_EQ(back.GetRecord(0).GetRegions()[1].page, 4);
    EXPECT_EQ(back.GetRecord(0).GetRegions()[1].rects[0][2], 3.5);
    EXPECT_EQ(back.GetRecord(2).GetRegions()[0].rects.size(), 0u);
    EXPECT_EQ(back.GetApplicationAt(1)->longName, GString("Other"));
    EXPECT_TRUE(back.GetApplicationAt(1)->identifier.IsEmpty());
    reread.Close();
}

TEST_F(GpwEditLogTest, TolerantReading) {
    GADoc doc = GAGetScratchDoc();
    auto dict = [&doc]() { return GADict(doc, kGADirect); };
    auto record = [&](bool withLanguage) {
        GADict entry = dict();
        entry.Put(GName("AppID"), GAName(doc, GBuffer("1A"), kGADirect));
        GAArray descriptions(doc, kGADirect);
        GADict text = dict();
        text.Put(GName("Desc"), GAString(doc, GString("t"), kGADirect));
        if (withLanguage) text.Put(GName("Language"), GAName(doc, GBuffer("enUS"), kGADirect));
        descriptions.Append(text);
        entry.Put(GName("Description"), descriptions);
        return entry;
    };
    auto logOf = [&](std::vector<GADict> entries, bool version) {
        GADict log = dict();
        GAArray list(doc, kGADirect);
        for (GADict& entry : entries) list.Append(entry);
        log.Put(GName("Records"), list);
        if (version) log.Put(GName("Version"), GANumber(doc, kGADirect, 1));
        return log;
    };
    GADict apps = dict();
    GADict app = dict();
    app.Put(GName("ShortUser"), GAString(doc, GString("s"), kGADirect));
    app.Put(GName("LongUser"), GAString(doc, GString("l"), kGADirect));
    app.Put(GName("Version"), GAString(doc, GString("1"), kGADirect));
    apps.Put(GName("1A"), app);
    struct Case {
        const char* name;
        GAObject log;
        int32_t records;
    };
    GADict badRegion = record(true);
    GAArray regions(doc, kGADirect);
    GADict region = dict();
    region.Put(GName("Page"), GANumber(doc, kGADirect, 2));
    GAArray rects(doc, kGADirect);
    GAArray shortRect(doc, kGADirect);
    shortRect.Append(GANumber(doc, kGADirect, 1));
    rects.Append(shortRect);
    region.Put(GName("Rects"), rects);
    regions.Append(region);
    badRegion.Put(GName("Regions"), regions);
    const Case cases[] = {
        {"good", logOf({record(true), record(true)}, true), 2},
        {"no language", logOf({record(true), record(false)}, true), 0},
        {"no version", logOf({record(true)}, false), 0},
        {"short rectangle", logOf({record(true), badRegion}, true), 0},
        {"not a dictionary", GAString(doc, GString("x"), kGADirect), 0},
        {"null", GANull(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpwEditLog log;
        log.Read(c.log, apps);
        EXPECT_EQ(log.GetRecordCount(), c.records);
    }
    // Bad applications drop the applications only.
    GADict badApps = dict();
    badApps.Put(GName("1A"), GAString(doc, GString("x"), kGADirect));
    badApps.Put(GName("2A"), app);
    GpwEditLog log;
    log.Read(logOf({record(true)}, true), badApps);
    EXPECT_EQ(log.GetRecordCount(), 1);
    EXPECT_EQ(log.GetApplicationAt(0), nullptr);
}

TEST_F(GpwEditLogTest, TenThousandRecordsRoundTrip) {
    const int32_t app = GpwApplicationRegistry::Register(Identity("Bulk", "1"));
    GpwEditLog log;
    for (int i = 0; i < 10000; ++i) log.AddRecord(app, Record("r", {i % 7}));
    GADoc doc = GAGetScratchDoc();
    GAObject logObject, appsObject;
    log.Write(doc, logObject, appsObject);
    EXPECT_EQ(GADict(logObject).GetArray(GName("Records")).GetCount(), 10000);
    GpwEditLog back;
    back.Read(logObject, appsObject);
    EXPECT_EQ(back.GetRecordCount(), 10000);
    EXPECT_EQ(back.GetRecord(9999).GetSequenceNumber(), 10000);
    EXPECT_EQ(back.GetRecord(9999).GetRegions()[0].page, 9999 % 7);
}

}  // namespace
