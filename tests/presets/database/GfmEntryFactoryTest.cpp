#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PresetTestSupport.h"
#include "base/io/GFileTypeRegistry.h"
#include "presets/database/GfmEntryFactory.h"
#include "presets/database/GfmFileCollection.h"
#include "presets/database/GfmFileSingle.h"
#include "support/FileTestSupport.h"

using namespace presettest;
using filetest::MakeFolder;
using filetest::TempFolder;
using filetest::WriteFile;

namespace {

GFileType* SetType() { return GFileTypeRegistry::FindByID(42); }

// The test preset's client; with ownEntries it makes single files of its
// own for mode 2 (tagged "OD_Own" in their extra information).
class TestClient : public GfmFileBaseFactoryClientT<TestPresetFile> {
public:
    explicit TestClient(bool own) : ownEntries(own) {}
    GRef<GfmFileBase> CreateEntry(const GPathName&, GFileType*, GfmCreateMode mode) override {
        if (!ownEntries || mode != GfmCreateMode::Single) return nullptr;
        GRef<GfmFileBase> entry(new GfmFileSingle());
        entry->GetExtraInfo().Set(GName("Own"), GString("1"));
        return entry;
    }
    bool ownEntries;
};

class EntryFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.IsValid());
        GfmFileBaseFactory::RegisterClient(SetType(), std::make_unique<TestClient>(false), true);
        MakeFolder(work.Native("folder"));
        WriteFile(work.Native("p.xml"),
                  "<?xml version=\"1.0\"?>\n<TestPreset xmlns=\"x\"><Version>2</Version><Name>P</Name>"
                  "</TestPreset>\n");
        WriteFile(work.Native("other.txt"), "plain text");
        GRef<GfmFileBase> original = GfmFileBaseFactory::CreateSingle(work.Path("p.xml"), SetType());
        ASSERT_TRUE(original);
        GfmFileBaseFactory::WriteLink(work.Path("p.ln_"), *original);
    }
    TempFolder work{"/tmp", "factory"};
};

}  // namespace

TEST_F(EntryFactoryTest, EntriesForPaths) {
    struct Case {
        const char* item;
        int kind;  // 0 for none
    };
    const Case cases[] = {{"folder", 1}, {"p.xml", 2}, {"p.ln_", 4}, {"other.txt", 0}, {"missing.xml", 0}};
    for (const Case& c : cases) {
        GRef<GfmFileBase> entry =
            GfmFileBaseFactory::CreateEntry(work.Path(c.item), SetType(), GfmCreateMode::Any);
        EXPECT_EQ(entry ? static_cast<int>(entry->GetKind()) : 0, c.kind) << c.item;
    }
    GRef<GfmFileBase> single =
        GfmFileBaseFactory::CreateEntry(work.Path("p.xml"), SetType(), GfmCreateMode::Any);
    GString name;
    single->GetName(name);
    EXPECT_EQ(Utf8(name), "P");

    EXPECT_FALSE(GfmFileBaseFactory::CreateCollection(work.Path("none"), SetType(), false));
    GRef<GfmFileBase> forced = GfmFileBaseFactory::CreateCollection(work.Path("none"), SetType(), true);
    ASSERT_TRUE(forced);
    EXPECT_TRUE(forced->IsBroken());
    // Without a client for the type there is no single file.
    EXPECT_FALSE(GfmFileBaseFactory::CreateSingle(work.Path("p.xml"), GFileTypeRegistry::FindByID(5)));

    EXPECT_EQ(GfmFileBaseFactory::CreateByKind(work.Path("p.ln_"), SetType(), GfmEntryKind::Link)->GetKind(),
              GfmEntryKind::Link);
    EXPECT_FALSE(GfmFileBaseFactory::CreateByKind(work.Path("p.xml"), SetType(), GfmEntryKind::Link));
    EXPECT_FALSE(GfmFileBaseFactory::CreateByKind(work.Path("folder"), SetType(), GfmEntryKind::File));
    EXPECT_EQ(
        GfmFileBaseFactory::CreateByKind(work.Path("folder"), SetType(), GfmEntryKind::Collection)->GetKind(),
        GfmEntryKind::Collection);
    EXPECT_FALSE(
        GfmFileBaseFactory::CreateByKind(work.Path("folder"), SetType(), static_cast<GfmEntryKind>(3)));
}

TEST_F(EntryFactoryTest, ClientEntriesComeFirst) {
    GfmFileBaseFactory::RegisterClient(SetType(), std::make_unique<TestClient>(true), true);
    GRef<GfmFileBase> own =
        GfmFileBaseFactory::CreateEntry(work.Path("p.xml"), SetType(), GfmCreateMode::Single);
    ASSERT_TRUE(own);
    EXPECT_NE(own->GetExtraInfo().Find(GName("Own")), nullptr);
    // The short form of CreateSingle asks the client; the factory's own path
    // through CreateEntry does not.
    EXPECT_NE(
        GfmFileBaseFactory::CreateSingle(work.Path("p.xml"), SetType())->GetExtraInfo().Find(GName("Own")),
        nullptr);
    GRef<GfmFileBase> plain =
        GfmFileBaseFactory::CreateEntry(work.Path("p.xml"), SetType(), GfmCreateMode::Any);
    EXPECT_EQ(plain->GetExtraInfo().Find(GName("Own")), nullptr);
    // A folder still gives a collection although the client answers nothing.
    EXPECT_EQ(
        GfmFileBaseFactory::CreateEntry(work.Path("folder"), SetType(), GfmCreateMode::Collection)->GetKind(),
        GfmEntryKind::Collection);
}

TEST_F(EntryFactoryTest, EntriesFromRecords) {
    for (const char* item : {"folder", "p.xml", "p.ln_"}) {
        GRef<GfmFileBase> entry =
            GfmFileBaseFactory::CreateEntry(work.Path(item), SetType(), GfmCreateMode::Any);
        ASSERT_TRUE(entry) << item;
        GfmInfoDict record;
        entry->WriteInfo(record);
        GRef<GfmFileBase> read = GfmFileBaseFactory::CreateFromInfo(record, SetType());
        ASSERT_TRUE(read) << item;
        EXPECT_EQ(read->GetKind(), entry->GetKind());
        EXPECT_EQ(Utf8(read->GetPath().GetPathString()), Utf8(entry->GetPath().GetPathString()));
    }
    GfmInfoDict unknown;
    unknown.Set(GfmInfoKeys::kInfoType, GString("UnknownFile"));
    unknown.Set(GfmInfoKeys::kPathName, GString("/x"));
    EXPECT_FALSE(GfmFileBaseFactory::CreateFromInfo(unknown, SetType()));
    GfmInfoDict none;
    none.Set(GfmInfoKeys::kPathName, GString("/x"));
    EXPECT_FALSE(GfmFileBaseFactory::CreateFromInfo(none, SetType()));
    // A record that fails to read gives nothing.
    GfmInfoDict linkWithoutOriginal;
    linkWithoutOriginal.Set(GfmInfoKeys::kInfoType, GString("Link"));
    EXPECT_FALSE(GfmFileBaseFactory::CreateFromInfo(linkWithoutOriginal, SetType()));
}
