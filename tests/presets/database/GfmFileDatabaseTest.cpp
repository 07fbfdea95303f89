#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PresetTestSupport.h"
#include "base/io/GFileTypeRegistry.h"
#include "presets/database/GfmDatabaseRegistry.h"
#include "presets/database/GfmEntryFactory.h"
#include "presets/database/GfmFileCollection.h"
#include "presets/database/GfmFileDatabase.h"
#include "presets/database/GfmFileLink.h"
#include "presets/database/GfmFileSingle.h"
#include "support/FileTestSupport.h"

using namespace presettest;
using filetest::MakeFolder;
using filetest::TempFolder;
using filetest::WriteFile;

namespace {

GFileType* SetType() { return GFileTypeRegistry::FindByID(42); }

std::string PresetText(const std::string& name) {
    return "<?xml version=\"1.0\"?>\n<TestPreset xmlns=\"x\"><Version>2</Version><Name>" + name +
           "</Name></TestPreset>\n";
}

// Records the database's aspects and what GetCurrentChange shows at 11.
class Watcher : public GObserverT<> {
public:
    explicit Watcher(GfmFileDatabase& db) : db(db) {}
    void Update(Subject*, int32_t aspect) override {
        aspects.push_back(aspect);
        if (aspect == 11) kinds.push_back(db.GetCurrentChange() ? db.GetCurrentChange()->kind : -1);
    }
    GfmFileDatabase& db;
    std::vector<int32_t> aspects;
    std::vector<int32_t> kinds;
};

std::vector<std::string> RootNames(GfmFileDatabase& db) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < db.GetRootFolderCount(); ++i) {
        GString name;
        db.GetRootFolderNode(i)->GetEntry()->GetName(name);
        names.push_back(Utf8(name));
    }
    return names;
}

class FileDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.IsValid());
        GfmFileBaseFactory::RegisterClient(
            SetType(), std::make_unique<GfmFileBaseFactoryClientT<TestPresetFile>>(), true);
    }
    void Preset(const std::string& relative, const std::string& name) {
        WriteFile(work.Native(relative), PresetText(name));
    }
    void Link(const std::string& relative, const std::string& original) {
        GRef<GfmFileBase> entry =
            GfmFileBaseFactory::CreateEntry(work.Path(original), SetType(), GfmCreateMode::Any);
        ASSERT_TRUE(entry) << original;
        GfmFileBaseFactory::WriteLink(work.Path(relative), *entry);
    }
    TempFolder work{"/tmp", "database"};
};

}  // namespace

TEST_F(FileDatabaseTest, RootsBuiltLazilyInRegistrationOrder) {
    MakeFolder(work.Native("A"));
    MakeFolder(work.Native("C"));
    GfmFileDatabase db;
    db.AddRootFolder(work.Path("A"), SetType(), GPathName(), false);
    db.AddRootFolder(work.Path("B"), SetType(), GPathName(), false);
    db.AddRootFolder(work.Path("C"), SetType(), GPathName(), false);
    EXPECT_EQ(db.GetTreeUnbuilt().GetRoot()->GetChildCount(), 0) << "nothing built before a query";
    EXPECT_EQ(RootNames(db), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(db.GetRegisteredRootFolderCount(), 3);
    EXPECT_FALSE(db.IsRootBuilt(work.Path("B"), SetType()));

    MakeFolder(work.Native("B"));
    db.AddRootFolder(work.Path("B"), SetType(), GPathName(), false);
    EXPECT_EQ(RootNames(db), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(db.FindRootFolder(work.Path("C")), 2);
    EXPECT_TRUE(db.IsInsideRootFolder(work.Path("C/x.xml")));
    EXPECT_FALSE(db.IsInsideRootFolder(work.Path("D/x.xml")));
    EXPECT_FALSE(db.IsInsideRootFolder(GPathName()));

    // The same folder for another kind is another root; removing takes one.
    db.AddRootFolder(work.Path("A"), GFileTypeRegistry::FindByID(5), GPathName(), false);
    EXPECT_EQ(db.GetRootFolderCount(), 4);
    db.RemoveRootFolder(work.Path("B"));
    EXPECT_EQ(RootNames(db), (std::vector<std::string>{"A", "C", "A"}));
}

TEST_F(FileDatabaseTest, InsertRootFolderClipsItsIndex) {
    MakeFolder(work.Native("A"));
    MakeFolder(work.Native("B"));
    GfmFileDatabase db;
    db.AddRootFolder(work.Path("A"), SetType(), GPathName(), false);
    db.InsertRootFolder(7, work.Path("B"), SetType(), GPathName(), false);
    EXPECT_EQ(RootNames(db), (std::vector<std::string>{"A", "B"}));
    GArray<GPathName> folders;
    db.GetRegisteredRootFolders(folders);
    ASSERT_EQ(folders.GetCount(), 2);
    EXPECT_EQ(Utf8(folders[1].GetName()), "B");
}

TEST_F(FileDatabaseTest, TreeOfEntriesAndLookups) {
    MakeFolder(work.Native("root"));
    MakeFolder(work.Native("root/sub"));
    Preset("root/b.xml", "Bravo");
    Preset("root/a.xml", "Alpha");
    Preset("root/sub/c.xml", "Charlie");
    WriteFile(work.Native("root/notes.txt"), "not a preset");
    Link("root/sub/toA.ln_", "root/a.xml");
    GfmFileDatabase db;
    db.AddRootFolder(work.Path("root"), SetType(), GPathName(), false);
    db.SetDefaultSortMode(1);

    GObservedTreePosition position;
    ASSERT_TRUE(db.GetPosition(work.Path("root/sub/c.xml"), position));
    GRef<GfmFileSingle> c = db.GetSingleFileAt(position);
    ASSERT_TRUE(c);
    GString name;
    c->GetName(name);
    EXPECT_EQ(Utf8(name), "Charlie");
    EXPECT_FALSE(db.GetPosition(work.Path("root/notes.txt"), position));
    EXPECT_FALSE(db.GetPosition(work.Path("root/SUB/c.xml"), position)) << "case tells paths apart";
    EXPECT_EQ(db.GetRootRecord(0)->unknownFiles.size(), 1u);

    // Alphabetic: Alpha, Bravo, then the folder "sub".
    GfmEntryNode* root = db.GetRootFolderNode(0);
    ASSERT_EQ(root->GetChildCount(), 3);
    root->GetChild(0)->GetEntry()->GetName(name);
    EXPECT_EQ(Utf8(name), "Alpha");

    ASSERT_TRUE(db.GetPosition(work.Path("root/sub/toA.ln_"), position));
    EXPECT_TRUE(db.GetLinkAt(position));
    GRef<GfmFileBase> followed = db.GetEntryAt(position, true);
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->GetKind(), GfmEntryKind::File);
    EXPECT_FALSE(db.GetLinkAt(position)->IsBroken());
    EXPECT_TRUE(db.FindCollection(work.Path("root/sub")));
    EXPECT_FALSE(db.FindSingleFile(work.Path("root/sub")));
    GObservedTreePosition bad;
    bad.Append(0);
    bad.Append(9);
    EXPECT_FALSE(db.GetEntryAt(bad, false));
}

TEST_F(FileDatabaseTest, NotificationsSwapTheTreeAspects) {
    MakeFolder(work.Native("root"));
    Preset("root/a.xml", "A");
    GfmFileDatabase db;
    db.AddRootFolder(work.Path("root"), SetType(), GPathName(), false);
    Watcher watcher(db);
    db.Attach(&watcher, 0);
    EXPECT_EQ(db.GetRootFolderCount(), 1) << "the first observer builds the roots";
    watcher.aspects.clear();
    watcher.kinds.clear();

    GObservedTreePosition at;
    at.Append(0);
    at.Append(0);
    GfmEntryTree::Change change(GfmEntryTree::Change::kRemove, GObservedTreePosition(), at);
    db.ApplyChange(change);
    EXPECT_EQ(watcher.aspects, (std::vector<int32_t>{11, 10}));
    EXPECT_EQ(watcher.kinds, (std::vector<int32_t>{4}));
    EXPECT_TRUE(db.GetRootRecord(0)->dirty);
    EXPECT_EQ(db.GetCurrentChange(), nullptr);

    watcher.aspects.clear();
    db.SetDefaultSortMode(1);
    EXPECT_EQ(watcher.aspects.front(), 13);
    EXPECT_EQ(watcher.aspects.back(), 12);
    watcher.aspects.clear();
    db.SetRootSortMode(0, 2);  // no own mode: nothing
    db.SetRootSortMode(0, 1);  // new, equals the default: nothing
    EXPECT_TRUE(watcher.aspects.empty());
    db.SetRootSortMode(0, 0);
    EXPECT_EQ(watcher.aspects, (std::vector<int32_t>{13, 12}));
}

TEST_F(FileDatabaseTest, UniqueNamesWithLengthLimits) {
    MakeFolder(work.Native("root"));
    Preset("root/Preset.xml", "P");
    Preset("root/Preset (2).xml", "P");
    MakeFolder(work.Native("root/Folder"));
    GfmFileDatabase db;
    db.AddRootFolder(work.Path("root"), SetType(), GPathName(), false);
    struct Case {
        int form;  // 0 entry, 1 file, 2 folder
        const char* wanted;
        int32_t limit;
        const char* result;
    };
    const Case cases[] = {
        {1, "Preset.xml", 0, "Preset (3).xml"},
        {1, "Preset.xml", 8, "Pres.xml"},
        {1, "Preset.xml", 9, "Prese.xml"},
        {1, "Preset.xml", 10, "Preset (3).xml"},
        {1, "Preset.xml", 3, "Preset (3).xml"},
        {0, "Folder", 0, "Folder (2)"},
        {2, "Folder", 4, "Fold"},
        {2, "Folder", 0, "Folder (2)"},
        {1, "Folder", 0, "Folder"},
    };
    for (const Case& c : cases) {
        GPathName path = work.Path(std::string("root/") + c.wanted);
        if (c.form == 0) db.MakeUniqueEntryPath(path, c.limit);
        if (c.form == 1) db.MakeUniqueFilePath(path, c.limit);
        if (c.form == 2) db.MakeUniqueFolderPath(path, c.limit);
        EXPECT_EQ(Utf8(path.GetName()), c.result) << c.wanted << " " << c.limit;
    }
}

TEST_F(FileDatabaseTest, LinksFollowTheirOriginalsAndCyclesEnd) {
    MakeFolder(work.Native("root"));
    Preset("root/p.xml", "P");
    Link("root/one.ln_", "root/p.xml");
    Link("root/two.ln_", "root/one.ln_");
    GfmFileDatabase db;
    db.AddRootFolder(work.Path("root"), SetType(), GPathName(), false);
    GObservedTreePosition two;
    ASSERT_TRUE(db.GetPosition(work.Path("root/two.ln_"), two));
    ASSERT_TRUE(db.GetEntryAt(two, true));
    EXPECT_EQ(db.GetEntryAt(two, true)->GetKind(), GfmEntryKind::File);

    // A retarget that would close a cycle is refused.
    EXPECT_FALSE(db.RetargetLink(work.Path("root/one.ln_"), work.Path("root/two.ln_")));
    EXPECT_FALSE(db.RetargetLink(work.Path("root/one.ln_"), work.Path("root/one.ln_")));
    EXPECT_TRUE(db.RetargetLink(work.Path("root/two.ln_"), work.Path("root/p.xml")));

    // Link files that point at each other: lookups and updates end.
    MakeFolder(work.Native("cycle"));
    const std::string type = Utf8(GfmInfoRecord::FileTypeText(SetType()));
    auto linkText = [&](const std::string& original) {
        return "#BEGINDICT\r\"InfoType\" \"Link\"\r\"FileType\" \"" + type +
               "\"\r\"Name\" \"X\"\r\"Original\" \"" + work.Native(original) +
               "\"\r\"OriginalCheckSum\" \"\"\r#ENDDICT\r";
    };
    WriteFile(work.Native("cycle/a.ln_"), linkText("cycle/b.ln_"));
    WriteFile(work.Native("cycle/b.ln_"), linkText("cycle/a.ln_"));
    db.AddRootFolder(work.Path("cycle"), SetType(), GPathName(), false);
    GObservedTreePosition a;
    ASSERT_TRUE(db.GetPosition(work.Path("cycle/a.ln_"), a));
    EXPECT_FALSE(db.GetEntryAt(a, true));
    db.UpdateLinksTo(work.Path("cycle/a.ln_"));
    EXPECT_TRUE(db.FindLink(work.Path("cycle/b.ln_")));
}

TEST_F(FileDatabaseTest, RemovingAnOriginalBreaksItsLinks) {
    MakeFolder(work.Native("root"));
    Preset("root/p.xml", "P");
    Link("root/l.ln_", "root/p.xml");
    GfmFileDatabase db;
    db.AddRootFolder(work.Path("root"), SetType(), GPathName(), false);
    ASSERT_FALSE(db.FindLink(work.Path("root/l.ln_"))->IsBroken());
    GObservedTreePosition at;
    ASSERT_TRUE(db.GetPosition(work.Path("root/p.xml"), at));
    GfmEntryTree::Change change(GfmEntryTree::Change::kRemove, GObservedTreePosition(), at);
    db.ApplyChange(change);
    db.AfterChange(change);
    GRef<GfmFileLink> link = db.FindLink(work.Path("root/l.ln_"));
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->IsBroken());

    // Inserting it again repairs the link.
    GRef<GfmFileBase> entry =
        GfmFileBaseFactory::CreateEntry(work.Path("root/p.xml"), SetType(), GfmCreateMode::Any);
    GfmEntryTree::Change insert(GfmEntryTree::Change::kInsert, GObservedTreePosition(), at);
    insert.holder = GfmEntryTree::Holder(std::make_unique<GfmEntryNode>(entry));
    db.ApplyChange(insert);
    db.AfterChange(insert);
    EXPECT_FALSE(db.FindLink(work.Path("root/l.ln_"))->IsBroken());
}

TEST_F(FileDatabaseTest, DestroyedDatabasesLeaveTheRegistry) {
    GFileType* lists = GFileTypeRegistry::FindByID(5);
    // Without root folders; the second replaces the first for sets.
    auto first = std::make_unique<GfmFileDatabase>();
    auto second = std::make_unique<GfmFileDatabase>();
    GfmFileDatabase* const secondAddress = second.get();
    GfmDatabaseRegistry::Register(SetType(), first.get());
    GfmDatabaseRegistry::Register(SetType(), second.get());
    GfmDatabaseRegistry::Register(lists, first.get());
    first.reset();
    EXPECT_EQ(GfmDatabaseRegistry::Find(SetType()), secondAddress) << "another database's entry stays";
    EXPECT_EQ(GfmDatabaseRegistry::Find(lists), nullptr);
    second.reset();
    EXPECT_EQ(GfmDatabaseRegistry::Find(SetType()), nullptr);

    // Registered for a type none of its root folders has.
    MakeFolder(work.Native("root"));
    auto rooted = std::make_unique<GfmFileDatabase>();
    rooted->AddRootFolder(work.Path("root"), SetType(), GPathName(), false);
    ASSERT_EQ(rooted->GetRootFolderCount(), 1);
    GfmDatabaseRegistry::Register(lists, rooted.get());
    rooted.reset();
    EXPECT_EQ(GfmDatabaseRegistry::Find(lists), nullptr);
}
