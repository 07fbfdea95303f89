/*
 * Runs the preset file database against real folders under /tmp and compares three views of each
 * operation's result: the entry tree, the items on disk and the kinds of change announced to an
 * observer. The fixture gives the tests one root with two collections, Set and Other, and two
 * presets in Set. Entries are addressed by path or by tree position, and a position is looked up
 * again after a change because indexes shift. A test that writes files directly calls Rescan
 * before it looks them up in the tree. Hooks and read-only marks live outside the fixture, so they
 * have to be put back before the next test runs.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PresetTestSupport.h"
#include "base/io/GFileSystem.h"
#include "base/io/GFileSystemIterator.h"
#include "base/io/GFileType.h"
#include "base/io/GFileTypeRegistry.h"
#include "presets/database/GfmEntryFactory.h"
#include "presets/database/GfmFileCollection.h"
#include "presets/database/GfmFileDatabase.h"
#include "presets/database/GfmFileLink.h"
#include "presets/database/GfmFileSingle.h"
#include "presets/database/GfmReadOnlyFiles.h"
#include "presets/database/LocalizationItem.h"
#include "support/EnvScope.h"
#include "support/FileTestSupport.h"

using namespace presettest;
using filetest::Exists;
using filetest::MakeFolder;
using filetest::NativeOf;
using filetest::ReadFile;
using filetest::TempFolder;
using filetest::WriteFile;

namespace {

using Position = GObservedTreePosition;

// The type SetUp registers TestPresetFile for and gives to the root folder.
GFileType* SetType() { return GFileTypeRegistry::FindByID(42); }
// Serves only as the type of a second root, to show that a preset can't be copied between roots of
// different types.
GFileType* OtherType() { return GFileTypeRegistry::FindByID(5); }
// Includes the dot, so a test can append it straight to a base name.
std::string Ext() { return "." + Utf8(SetType()->GetExtension()); }

// The name goes into the XML unescaped, so a caller writes markup characters as entities such as
// &lt;. The payload is only there to make a file large.
std::string PresetText(const std::string& name, const std::string& payload = "") {
    return "<?xml version=\"1.0\"?>\n<TestPreset xmlns=\"x\"><Version>2</Version><Name>" + name +
           "</Name><Payload>" + payload + "</Payload></TestPreset>\n";
}

// Builds a position from indexes, outermost first: At({0, 1, 0}) is the first child of the second
// child of the first root.
Position At(std::initializer_list<int32_t> indexes) {
    Position p;
    for (int32_t i : indexes) p.Append(i);
    return p;
}

// The kinds of the tree changes the database announces (aspect 11).
class KindRecorder : public GObserverT<> {
public:
    explicit KindRecorder(GfmFileDatabase& db) : db(db) {}
    void Update(Subject*, int32_t aspect) override {
        // The change is read inside the notification, while it is the current one; only its kind
        // is kept.
        if (aspect == 11) kinds.push_back(db.GetCurrentChange()->kind);
    }
    GfmFileDatabase& db;
    std::vector<int32_t> kinds;
};

class DatabaseOperationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.IsValid() && data.IsValid());
        // The client must be registered before the root is added, since the database needs it to
        // make TestPresetFile entries for this type.
        GfmFileBaseFactory::RegisterClient(
            SetType(), std::make_unique<GfmFileBaseFactoryClientT<TestPresetFile>>(), true);
        MakeFolder(work.Native("root"));
        MakeFolder(work.Native("root/Set"));
        MakeFolder(work.Native("root/Other"));
        WriteFile(work.Native("root/Set/Proof" + Ext()), PresetText("Proof"));
        WriteFile(work.Native("root/Set/Basic" + Ext()), PresetText("Basic"));
        db.AddRootFolder(work.Path("root"), SetType(), GPathName(), false);
        // The tree is asked for before the recorder is attached, so that reading the folders
        // leaves no records. Tests that compare the whole list of kinds rely on it starting empty.
        db.GetRootNode();
        db.AttachWithoutRescan(&recorder);
    }
    void TearDown() override {
        // The recorder is the later member and is destroyed before db, so it has to be detached
        // while both still exist.
        db.Detach(&recorder);
        // These hooks are static and outlive the fixture. Clearing them here also covers a test
        // that an ASSERT ended before its own reset.
        GFileSystem::SetAccessCheck(nullptr);
        GfmFileCollection::SetVolumeKindQuery(nullptr);
        GfmSetPlaceCheck(nullptr);
        TestPresetFile::failSaves = false;
    }

    // Uses EXPECT because ASSERT can't return a value. For an unknown path the test is marked as
    // failed and the position is returned as GetPosition left it.
    Position Pos(const std::string& relative) {
        Position p;
        EXPECT_TRUE(db.GetPosition(work.Path(relative), p)) << relative;
        return p;
    }
    // The end of a collection's children.
    Position End(const std::string& relative) {
        // A collection at {0, 1} with two children gives {0, 1, 2}. That is a place to insert at,
        // with no node there yet.
        Position p = Pos(relative);
        p.Append(db.GetNodeAt(p, false)->GetChildCount());
        return p;
    }
    std::string PresetName(const std::string& relative) {
        GRef<GfmFileSingle> single = db.FindSingleFile(work.Path(relative));
        if (!single) return "<none>";
        GString name;
        single->GetName(name);
        return Utf8(name);
    }
    // Every entry's path below the work folder, one a line, in tree order.
    std::string Tree() {
        std::string out;
        // The walk keeps tree order, so a pure reorder changes this string while Disk() stays the
        // same. Nodes without an entry are skipped, and the substr drops the work folder and the
        // slash after it.
        GObservedTreeIterator<GRef<GfmFileBase>> walk(db.GetRootNode());
        while (walk.Next()) {
            const GfmFileBase* entry = walk.GetCurrent()->GetEntry().Get();
            if (entry) out += Utf8(entry->GetPath().GetPathString()).substr(work.Native().size() + 1) + "\n";
        }
        return out;
    }
    // Every item on disk below root, hidden ones too, sorted.
    std::string Disk() {
        std::set<std::string> items;
        // The directory iterator has no defined order, so a set sorts the paths and two snapshots
        // can be compared as strings. Only names are listed, so a changed file content doesn't
        // show.
        for (const auto& item : std::filesystem::recursive_directory_iterator(work.Native("root")))
            items.insert(item.path().string().substr(work.Native().size() + 1));
        std::string out;
        for (const std::string& item : items) out += item + "\n";
        return out;
    }

    TempFolder work{"/tmp", "dbops"};
    TempFolder data{"/tmp", "dbops-data"};
    // Declared after data, whose path it reads, and before db, so the variable is set when db is
    // constructed and stays until db is gone. Removed files are then looked for in Trash/files
    // below this folder.
    testsupport::EnvScope dataHome{"XDG_DATA_HOME", data.Native().c_str()};
    GfmFileDatabase db;
    KindRecorder recorder{db};
};

}  // namespace

TEST_F(DatabaseOperationsTest, CopyWithinItsCollectionNumbersFileAndPreset) {
    GPathName out;
    // "Proof" is taken in the target collection, so both the file name and the preset name get "
    // (2)". The next copy of the same source finds that taken too and gets " (3)".
    ASSERT_TRUE(db.CopyEntry(Pos("root/Set/Proof" + Ext()), End("root/Set"), out));
    EXPECT_EQ(Utf8(out.GetName()), "Proof (2)" + Ext());
    EXPECT_EQ(PresetName("root/Set/Proof (2)" + Ext()), "Proof (2)");
    ASSERT_TRUE(db.CopyEntry(Pos("root/Set/Proof" + Ext()), End("root/Set"), out));
    EXPECT_EQ(PresetName("root/Set/Proof (3)" + Ext()), "Proof (3)");
    EXPECT_EQ(PresetName("root/Set/Proof" + Ext()), "Proof");
    EXPECT_NE(std::count(recorder.kinds.begin(), recorder.kinds.end(), 3), 0) << "an insert per copy";
}

TEST_F(DatabaseOperationsTest, CopiesTakeFileNamesFromPresetNames) {
    struct Case {
        std::string presetName;
        std::string fileName;
    } cases[] = {
        {"A/B", "A_B"},
        {"", "Untitled"},
        {"a:b\\c*d?e&quot;f&lt;g&gt;h|i", "a_b_c_d_e_f_g_h_i"},
    };
    for (const Case& c : cases) {
        WriteFile(work.Native("root/Set/in" + Ext()), PresetText(c.presetName));
        // The file was written past the database, so Pos() finds it only after a rescan.
        db.Rescan(true);
        GPathName out;
        ASSERT_TRUE(db.CopyEntry(Pos("root/Set/in" + Ext()), End("root/Other"), out)) << c.fileName;
        EXPECT_EQ(Utf8(out.GetName()), c.fileName + Ext());
        EXPECT_TRUE(Exists(work.Native("root/Other/" + c.fileName + Ext())));
        // Copy and source both go, so the next case meets a newly found "in" file instead of an
        // entry already in the tree.
        ASSERT_TRUE(db.RemoveEntry(out, false));
        ASSERT_TRUE(db.RemoveEntry(work.Path("root/Set/in" + Ext()), false));
    }
}

TEST_F(DatabaseOperationsTest, MovesReorderInPlaceAndMoveFilesElsewhere) {
    const std::string before = Disk();
    // Which of the two files comes first isn't assumed. The test takes index 0 and remembers its
    // path.
    Position first = Pos("root/Set");
    first.Append(0);
    const GPathName firstPath = db.GetEntryAt(first, false)->GetPath();
    GPathName out;
    // Onto itself and onto the place after itself: nothing.
    EXPECT_TRUE(db.MoveEntry(first, first, out));
    // An insert place counts before the node is taken out, so moving index 0 to place 1 leaves it
    // where it is. The call still succeeds and still fills the out path.
    EXPECT_TRUE(db.MoveEntry(first, At({first[0], first[1], 1}), out));
    EXPECT_EQ(NativeOf(out), NativeOf(firstPath));
    EXPECT_TRUE(recorder.kinds.empty());
    // To the end of its own collection: a reorder, no file changes.
    ASSERT_TRUE(db.MoveEntry(first, End("root/Set"), out));
    EXPECT_EQ(Disk(), before);
    Position now;
    ASSERT_TRUE(db.GetPosition(firstPath, now));
    // The target was place 2, but taking the node from index 0 shifts the rest down, so it ends at
    // index 1. One record of kind 2 covers the whole reorder.
    EXPECT_EQ(now[2], 1);
    EXPECT_EQ(recorder.kinds, std::vector<int32_t>({2}));

    recorder.kinds.clear();
    ASSERT_TRUE(db.MoveEntry(work.Path("root/Set/Basic" + Ext()), End("root/Other"), out));
    EXPECT_EQ(NativeOf(out), work.Native("root/Other/Basic" + Ext()));
    EXPECT_FALSE(Exists(work.Native("root/Set/Basic" + Ext())));
    EXPECT_EQ(PresetName("root/Other/Basic" + Ext()), "Basic");
    // Only the first record is pinned down; others may follow it while the file itself is moved.
    EXPECT_EQ(recorder.kinds.front(), 2) << "the node moves first";
}

TEST_F(DatabaseOperationsTest, CopyAndMoveRefuseWhatCannotWork) {
    MakeFolder(work.Native("foreign"));
    // A second root with a different file type, so that only the type can be the reason for
    // refusing the copy into it.
    db.AddRootFolder(work.Path("foreign"), OtherType(), GPathName(), false);
    MakeFolder(work.Native("root/Set/Inner"));
    db.Rescan(true);
    const std::string tree = Tree();
    const std::string disk = Disk();
    const Position proof = Pos("root/Set/Proof" + Ext());
    Position belowFile = Pos("root/Set/Basic" + Ext());
    // Index 0 below a file makes that file the parent of the target place, which has to be
    // refused.
    belowFile.Append(0);
    GPathName out;
    EXPECT_FALSE(db.CopyEntry(proof, belowFile, out)) << "a single file is no destination";
    EXPECT_FALSE(db.CopyEntry(proof, End("foreign"), out)) << "another file type";
    EXPECT_FALSE(db.MoveEntry(Pos("root/Set"), End("root/Set/Inner"), out)) << "into its own descendant";
    EXPECT_FALSE(db.CopyEntry(Pos("root/Set"), End("root/Set"), out)) << "into itself";
    GfmReadOnlyFiles::Get().SetReadOnly(work.Path("root/Other"), true);
    EXPECT_FALSE(db.CopyEntry(proof, End("root/Other"), out)) << "a read-only collection";
    // One comparison covers all the refusals above: none may leave a partial copy on disk or a
    // stray node in the tree.
    EXPECT_EQ(Tree(), tree);
    EXPECT_EQ(Disk(), disk);
    // The read-only marks are kept in a shared object that TearDown doesn't reset, so each test
    // clears its own.
    GfmReadOnlyFiles::Get().SetReadOnly(work.Path("root/Other"), false);

    GfmReadOnlyFiles::Get().SetReadOnly(work.Path("root/Set/Proof" + Ext()), true);
    // Where the source can't be taken away, the call falls back to a copy and still reports
    // success. The mark is cleared before the checks, which look only at the disk.
    EXPECT_TRUE(db.MoveOrCopyEntry(proof, End("root/Other"), out));
    GfmReadOnlyFiles::Get().SetReadOnly(work.Path("root/Set/Proof" + Ext()), false);
    EXPECT_TRUE(Exists(work.Native("root/Set/Proof" + Ext()))) << "a read-only source is copied";
    EXPECT_TRUE(Exists(work.Native("root/Other/Proof" + Ext())));
}

TEST_F(DatabaseOperationsTest, CollectionsCopyWholeAndMoveWithTheirHiddenItems) {
    MakeFolder(work.Native("root/Set/deep"));
    // One hidden file lies directly in the collection and one lies a level deeper, because a copy
    // treats the two differently: the direct one is left behind and the deeper one is taken along.
    WriteFile(work.Native("root/Set/.hidden"), "h");
    WriteFile(work.Native("root/Set/deep/.inner"), "i");
    db.Rescan(true);
    GPathName out;
    ASSERT_TRUE(db.CopyEntry(Pos("root/Set"), End("root/Other"), out));
    EXPECT_TRUE(Exists(work.Native("root/Other/Set/Proof" + Ext())));
    EXPECT_TRUE(Exists(work.Native("root/Other/Set/deep/.inner"))) << "deeper hidden items are copied";
    EXPECT_FALSE(Exists(work.Native("root/Other/Set/.hidden")));
    EXPECT_EQ(PresetName("root/Other/Set/Basic" + Ext()), "Basic") << "the copy's content is in the tree";

    // The target is the copy made above, root/Other/Set, so the moved folder becomes
    // root/Other/Set/Set and no name has to be numbered.
    ASSERT_TRUE(db.MoveEntry(Pos("root/Set"), End("root/Other/Set"), out));
    EXPECT_EQ(NativeOf(out), work.Native("root/Other/Set/Set"));
    // A move takes the direct hidden file too, unlike the copy. The folder leaves its old place,
    // so anything left out would be lost.
    EXPECT_EQ(ReadFile(work.Native("root/Other/Set/Set/.hidden")), "h") << "nothing is lost on a move";
    EXPECT_FALSE(Exists(work.Native("root/Set")));
    EXPECT_EQ(PresetName("root/Other/Set/Set/Proof" + Ext()), "Proof");
}

TEST_F(DatabaseOperationsTest, RemovingWithTheFlagDeletesTheLinks) {
    GPathName link;
    GPathName second;
    ASSERT_TRUE(
        db.CreateLinkInCollection(work.Path("root/Other"), work.Path("root/Set/Proof" + Ext()), link));
    ASSERT_TRUE(
        db.CreateLinkInCollection(work.Path("root/Other"), work.Path("root/Set/Proof" + Ext()), second));
    // A link is named after its target without the preset extension, and a second link to the same
    // target is numbered like any other taken name.
    EXPECT_EQ(Utf8(link.GetName()), "Proof.ln_");
    EXPECT_EQ(Utf8(second.GetName()), "Proof (2).ln_");
    ASSERT_TRUE(db.CreateLinkInCollection(work.Path("root/Other"), work.Path("root/Set/Basic" + Ext())));

    // Creating the links has already produced records, so the list is emptied to see those of the
    // removal alone.
    recorder.kinds.clear();
    ASSERT_TRUE(db.RemoveEntry(work.Path("root/Set/Proof" + Ext()), true));
    // The third link, to Basic, has to stay: a fourth record here would mean that links to other
    // files were removed as well.
    EXPECT_EQ(recorder.kinds, std::vector<int32_t>({4, 4, 4})) << "the file and its two links";
    EXPECT_FALSE(db.FindEntry(link, false));
    EXPECT_FALSE(Exists(NativeOf(second)));
    // The removed preset is found again in the trash folder below XDG_DATA_HOME.
    EXPECT_TRUE(Exists(data.Native("Trash/files/Proof" + Ext())));

    // Without the flag the link stays and becomes broken.
    ASSERT_TRUE(db.RemoveEntry(work.Path("root/Set/Basic" + Ext()), false));
    GRef<GfmFileLink> left = db.FindLink(work.Path("root/Other/Basic.ln_"));
    ASSERT_TRUE(left);
    EXPECT_TRUE(left->IsBroken());
    // RemoveLink takes links only. A collection is refused, while a broken link can still be
    // removed.
    EXPECT_FALSE(db.RemoveLink(work.Path("root/Set"))) << "no link";
    EXPECT_TRUE(db.RemoveLink(work.Path("root/Other/Basic.ln_")));
}

TEST_F(DatabaseOperationsTest, RemovingOnANetworkVolumeDeletesAtOnce) {
    // With this answer from the query the file disappears from the disk without turning up in the
    // trash, unlike in the test before.
    GfmFileCollection::SetVolumeKindQuery([](const GPathName&) { return 2; });
    ASSERT_TRUE(db.RemoveSingleFile(work.Path("root/Set/Proof" + Ext()), false));
    EXPECT_FALSE(Exists(work.Native("root/Set/Proof" + Ext())));
    EXPECT_FALSE(Exists(data.Native("Trash/files/Proof" + Ext())));
    EXPECT_FALSE(db.RemoveSingleFile(work.Path("root/Set"), false)) << "not a single file";
    GfmReadOnlyFiles::Get().SetReadOnly(work.Path("root/Other"), true);
    // A read-only mark protects the collection itself from removal; the same call succeeds once
    // the mark is cleared.
    EXPECT_FALSE(db.RemoveCollection(Pos("root/Other")));
    GfmReadOnlyFiles::Get().SetReadOnly(work.Path("root/Other"), false);
    EXPECT_TRUE(db.RemoveCollection(Pos("root/Other")));
    EXPECT_FALSE(Exists(work.Native("root/Other")));
}

TEST_F(DatabaseOperationsTest, LinksAreMadeOnlyInWritableCollections) {
    GPathName out;
    // A position of one index has the invisible root as its parent, and that can't hold a link.
    EXPECT_FALSE(db.CreateLink(At({5}), Pos("root/Set/Proof" + Ext()), out)) << "below the invisible root";
    Position belowFile = Pos("root/Set/Basic" + Ext());
    belowFile.Append(0);
    EXPECT_FALSE(db.CreateLink(belowFile, Pos("root/Set/Proof" + Ext()), out));
    GfmReadOnlyFiles::Get().SetReadOnly(work.Path("root/Other"), true);
    EXPECT_FALSE(db.CreateLinkInCollection(work.Path("root/Other"), work.Path("root/Set/Proof" + Ext())));
    GfmReadOnlyFiles::Get().SetReadOnly(work.Path("root/Other"), false);
    // Checked on disk, since a refused call must not leave a link file behind either.
    EXPECT_FALSE(Exists(work.Native("root/Other/Proof.ln_")));
    // The target is a collection here, so the link takes the folder's name.
    ASSERT_TRUE(db.CreateLinkInCollection(work.Path("root/Other"), Pos("root/Set"), out));
    EXPECT_EQ(Utf8(out.GetName()), "Set.ln_");
    // GetPosition overwrites belowFile with the link's position. Other was empty, so the link must
    // be at index 0; -1 stands for a link that isn't in the tree.
    EXPECT_EQ(db.GetPosition(out, belowFile) ? belowFile[belowFile.GetCount() - 1] : -1, 0);
}

TEST_F(DatabaseOperationsTest, RenamingPresetsCollectionsAndThroughLinks) {
    GPathName out;
    // An empty name is refused for a rename, whereas CreatePresetFile replaces it with "Untitled".
    EXPECT_FALSE(db.RenameEntry(work.Path("root/Set/Proof" + Ext()), GString(), out));
    ASSERT_TRUE(db.RenameEntry(work.Path("root/Set/Proof" + Ext()), Text("Final/Proof"), out));
    EXPECT_EQ(NativeOf(out), work.Native("root/Set/Final_Proof" + Ext()));
    // The slash stays in the preset name and is replaced only in the file name, so the two differ
    // from here on.
    EXPECT_EQ(PresetName("root/Set/Final_Proof" + Ext()), "Final/Proof");

    GPathName link;
    ASSERT_TRUE(
        db.CreateLinkInCollection(work.Path("root/Other"), work.Path("root/Set/Basic" + Ext()), link));
    // Renaming a link passes through to its target: Basic becomes Plain, while the link file keeps
    // the name Basic.ln_.
    ASSERT_TRUE(db.RenameEntry(link, Text("Plain"), out));
    EXPECT_EQ(NativeOf(out), NativeOf(link)) << "the out path is the link's";
    EXPECT_EQ(PresetName("root/Set/Plain" + Ext()), "Plain") << "the target was renamed";

    // Collections: the same name changes nothing; a taken name gets " (2)".
    recorder.kinds.clear();
    ASSERT_TRUE(db.RenameEntry(work.Path("root/Other"), Text("Other"), out));
    EXPECT_TRUE(recorder.kinds.empty());
    // Made on disk without a rescan, so the tree doesn't know the folder. The number shows that
    // taken names are looked up on disk.
    MakeFolder(work.Native("root/Taken"));
    ASSERT_TRUE(db.RenameEntry(work.Path("root/Other"), Text("Taken"), out));
    EXPECT_EQ(NativeOf(out), work.Native("root/Taken (2)"));
    // The link is found under the new path, so the entries below a renamed collection carry its
    // new folder name.
    EXPECT_TRUE(db.FindLink(work.Path("root/Taken (2)/Basic.ln_"))) << "the content was read again";

    // The mark is on the collection, not on the file, and is enough to block a rename inside it.
    GfmReadOnlyFiles::Get().SetReadOnly(work.Path("root/Set"), true);
    EXPECT_FALSE(db.RenameEntry(work.Path("root/Set/Plain" + Ext()), Text("X"), out));
    GfmReadOnlyFiles::Get().SetReadOnly(work.Path("root/Set"), false);
}

TEST_F(DatabaseOperationsTest, RenamingACollectionKeepsItsManualOrder) {
    MakeFolder(work.Native("root/Set/Zed"));
    db.Rescan(true);
    // Manual order: Zed to the front.
    GPathName out;
    // There is a single root, so the first index is 0; the second is looked up because the order
    // of Set and Other isn't assumed.
    ASSERT_TRUE(db.MoveEntry(Pos("root/Set/Zed"), At({0, Pos("root/Set")[1], 0}), out));
    ASSERT_EQ(Pos("root/Set/Zed")[2], 0);
    ASSERT_TRUE(db.RenameEntry(work.Path("root/Set"), Text("Renamed"), out));
    // The rescan reads the folder under its new name. Without the kept order, Zed could fall back
    // behind the presets.
    db.Rescan(true);
    EXPECT_EQ(Pos("root/Renamed/Zed")[2], 0);
}

TEST_F(DatabaseOperationsTest, CreatingPresetFilesAndCollections) {
    MakeFolder(work.Native("root/Empty"));
    db.Rescan(true);
    GPathName out;
    // No name given: the first preset becomes "Untitled" and the second, in the same collection,
    // "Untitled (2)".
    ASSERT_TRUE(db.CreatePresetFile(work.Path("root/Empty"), GString(), out));
    // PresetName expects a path below the work folder, so that prefix and its slash are cut off.
    EXPECT_EQ(PresetName(Utf8(out.GetPathString()).substr(work.Native().size() + 1)), "Untitled");
    ASSERT_TRUE(db.CreatePresetFile(work.Path("root/Empty"), GString(), out));
    EXPECT_EQ(PresetName(Utf8(out.GetPathString()).substr(work.Native().size() + 1)), "Untitled (2)");
    // A path may name a single file, and the new preset then goes beside it. A position below a
    // file, tried next, is refused.
    ASSERT_TRUE(db.CreatePresetFile(work.Path("root/Set/Proof" + Ext()), Text("Proof"), out));
    EXPECT_EQ(PresetName(Utf8(out.GetPathString()).substr(work.Native().size() + 1)), "Proof (2)");
    Position belowFile = Pos("root/Set/Basic" + Ext());
    belowFile.Append(0);
    EXPECT_FALSE(db.CreatePresetFile(belowFile, Text("X")));

    ASSERT_TRUE(db.CreateCollection(End("root/Set"), Text("a/b"), out));
    EXPECT_EQ(NativeOf(out), work.Native("root/Set/a_b"));
    // Again a folder only the disk knows; the new collection has to avoid it and becomes "New
    // (2)".
    MakeFolder(work.Native("root/Set/New"));
    ASSERT_TRUE(db.CreateCollection(End("root/Set"), Text("New"), out));
    EXPECT_EQ(NativeOf(out), work.Native("root/Set/New (2)"));
    GfmReadOnlyFiles::Get().SetReadOnly(work.Path("root/Other"), true);
    EXPECT_FALSE(db.CreateCollection(End("root/Other"), Text("No"), out));
    GfmReadOnlyFiles::Get().SetReadOnly(work.Path("root/Other"), false);
    EXPECT_FALSE(Exists(work.Native("root/Other/No")));

    // EnsureCollection has three outcomes: false for a path that is a file, true without any
    // record for an existing collection, and a new folder when just the last level is missing.
    EXPECT_FALSE(db.EnsureCollection(work.Path("root/Set/Proof" + Ext())));
    recorder.kinds.clear();
    EXPECT_TRUE(db.EnsureCollection(work.Path("root/Set")));
    EXPECT_TRUE(recorder.kinds.empty());
    EXPECT_FALSE(db.EnsureCollection(work.Path("root/Set/x/y"))) << "one level only";
    EXPECT_TRUE(db.EnsureCollection(work.Path("root/Set/x")));
    EXPECT_TRUE(db.FindCollection(work.Path("root/Set/x")));
}

namespace {

class ImportWatcher : public GObserverT<> {
public:
    explicit ImportWatcher(GfmFileDatabase& db) : db(db) {}
    void Update(Subject*, int32_t aspect) override {
        // The import properties can be read only while an import is announcing them. At other
        // times the call throws, as the test below checks, so other aspects are left alone.
        if (aspect != 14) return;
        GString name;
        db.GetImportFileProperties().GetName(name);
        seen.push_back(Utf8(name));
    }
    GfmFileDatabase& db;
    std::vector<std::string> seen;
};

}  // namespace

TEST_F(DatabaseOperationsTest, ImportingFilesGivesTheErrorCodes) {
    ImportWatcher watcher(db);
    // The watcher is a local and is gone before the fixture's db, so the test detaches it itself
    // at the end.
    db.AttachWithoutRescan(&watcher);
    TempFolder outside{"/tmp", "dbops-outside"};
    WriteFile(outside.Native("Proof.xml"), PresetText("Proof"));
    WriteFile(outside.Native("notes.txt"), "plain text");
    GPathName out;
    // Starts at -1, which no case expects, so a call that leaves the code unset is noticed.
    int32_t error = -1;
    EXPECT_FALSE(db.Import(outside.Path("missing.xml"), End("root/Set"), out, error));
    EXPECT_EQ(error, 1);
    Position belowFile = Pos("root/Set/Basic" + Ext());
    belowFile.Append(0);
    EXPECT_FALSE(db.Import(outside.Path("Proof.xml"), belowFile, out, error));
    EXPECT_EQ(error, 3);
    // Denies one access right for Proof.xml and passes the given answer on for everything else. It
    // has to be cleared before the successful import of the same file further down.
    GFileSystem::SetAccessCheck([](const GPathName& path, int32_t right, bool answer) {
        return right == 4 && Utf8(path.GetName()) == "Proof.xml" ? false : answer;
    });
    EXPECT_FALSE(db.Import(outside.Path("Proof.xml"), End("root/Set"), out, error));
    EXPECT_EQ(error, 2);
    GFileSystem::SetAccessCheck(nullptr);
    EXPECT_FALSE(db.Import(outside.Path("notes.txt"), End("root/Set"), out, error));
    // A file that isn't a preset gives the same code as a missing one, so a caller can't tell the
    // two apart by the code.
    EXPECT_EQ(error, 1);
    EXPECT_TRUE(watcher.seen.empty()) << "no aspect 14 for a file of another kind";

    ASSERT_TRUE(db.Import(outside.Path("Proof.xml"), End("root/Set"), out, error));
    EXPECT_EQ(error, 0);
    // The observer still sees "Proof", the name in the imported file; the number is added to the
    // preset afterwards. The file itself keeps the name Proof.xml because that is free on disk.
    EXPECT_EQ(watcher.seen, std::vector<std::string>({"Proof"}));
    EXPECT_EQ(NativeOf(out), work.Native("root/Set/Proof.xml"));
    EXPECT_EQ(PresetName("root/Set/Proof.xml"), "Proof (2)") << "the preset name is made unique";
    EXPECT_THROW(db.GetImportFileProperties(), GException);
    // EXPECT_THROW only checks the type, so the call is made once more to look at the exception's
    // code.
    try {
        db.GetImportFileProperties();
    } catch (const GException& e) {
        EXPECT_EQ(e.GetCode(), 2450);
    }
    db.Detach(&watcher);
}

TEST_F(DatabaseOperationsTest, ImportingFoldersKeepsTheIteratorsOrder) {
    TempFolder outside{"/tmp", "dbops-outside"};
    MakeFolder(outside.Native("Set"));
    WriteFile(outside.Native("Set/b.xml"), PresetText("Second"));
    WriteFile(outside.Native("Set/a.xml"), PresetText("First"));
    WriteFile(outside.Native("Set/notes.txt"), "text");
    std::vector<std::string> order;
    // The expected order comes from the same iterator rather than from the alphabet, since the
    // file system decides whether a.xml or b.xml comes first. The text file is left out because it
    // must not be imported.
    for (GFileSystemIterator it(outside.Path("Set"), GFileSystem::kFiles, 0); it.HasCurrent(); it.Next())
        if (Utf8(it.GetCurrent()->GetExtension()) == "xml") order.push_back(Utf8(it.GetCurrent()->GetName()));
    GPathName out;
    ASSERT_TRUE(db.Import(outside.Path("Set"), End("root"), out));
    EXPECT_EQ(NativeOf(out), work.Native("root/Set (2)"));
    const Position made = Pos("root/Set (2)");
    GfmEntryNode* node = db.GetNodeAt(made, false);
    // Two children, so notes.txt was skipped without failing the import of its folder.
    ASSERT_EQ(node->GetChildCount(), 2);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(Utf8(node->GetChild(i)->GetEntry()->GetPath().GetName()), order[static_cast<size_t>(i)]);

    EXPECT_FALSE(db.Import(work.Path("root/Set"), End("root/Set"), out)) << "into its own sub-collection";
}

TEST_F(DatabaseOperationsTest, ExportingFilesAndCollections) {
    TempFolder outside{"/tmp", "dbops-out"};
    // Set now holds five presets, two of them named "Proof". Exported files are named after their
    // presets, so one of the two must be numbered.
    WriteFile(work.Native("root/Set/Copy" + Ext()), PresetText("Proof"));
    WriteFile(work.Native("root/Set/slash" + Ext()), PresetText("A/B"));
    WriteFile(work.Native("root/Set/empty" + Ext()), PresetText(""));
    db.Rescan(true);
    MakeFolder(outside.Native("Set"));
    EXPECT_TRUE(db.Export(work.Path("root/Set"), outside.Path(), false));
    // A folder named Set already exists at the destination, so the export goes into a numbered one
    // beside it.
    const std::string made = outside.Native("Set (2)/");
    EXPECT_TRUE(Exists(made + "Proof" + Ext()));
    EXPECT_TRUE(Exists(made + "Proof (2)" + Ext()));
    EXPECT_TRUE(Exists(made + "A_B" + Ext()));
    EXPECT_TRUE(Exists(made + "Untitled" + Ext())) << "an empty preset name";

    const std::string longName(40, 'n');
    MakeFolder(work.Native("root/" + longName));
    db.Rescan(true);
    EXPECT_TRUE(db.Export(work.Path("root/" + longName), outside.Path(), false));
    // The folder name of 40 characters is cut to its first 31 on export.
    EXPECT_TRUE(Exists(outside.Native(longName.substr(0, 31))));

    // One file: into a folder under its own name, then " (2)" or replaced.
    WriteFile(outside.Native("Proof" + Ext()), "old");
    EXPECT_TRUE(db.Export(work.Path("root/Set/Proof" + Ext()), outside.Path(), false));
    EXPECT_EQ(ReadFile(outside.Native("Proof (2)" + Ext())), PresetText("Proof"));
    // The destination is a full file path here and the last argument is true, so the old content
    // is overwritten and no number is added.
    EXPECT_TRUE(db.Export(work.Path("root/Set/Proof" + Ext()), outside.Path("Proof" + Ext()), true));
    EXPECT_EQ(ReadFile(outside.Native("Proof" + Ext())), PresetText("Proof"));

    GPathName link;
    ASSERT_TRUE(
        db.CreateLinkInCollection(work.Path("root/Other"), work.Path("root/Set/Proof" + Ext()), link));
    // Neither the link nor the preset behind it is exported.
    EXPECT_FALSE(db.Export(link, outside.Path(), false));
    GfmReadOnlyFiles::Get().SetReadOnly(outside.Path(), true);
    EXPECT_FALSE(db.Export(work.Path("root/Other"), outside.Path(), false));
    GfmReadOnlyFiles::Get().SetReadOnly(outside.Path(), false);
    EXPECT_FALSE(Exists(outside.Native("Other")));
}

TEST_F(DatabaseOperationsTest, InjectedFailuresLeaveTreeAndDiskAsTheyWere) {
    GPathName out;
    // The payload of 64 KiB lies well above the 16 KiB limit set further down, so writing this
    // preset has to break off midway.
    WriteFile(work.Native("root/Set/Big" + Ext()), PresetText("Big", std::string(64 * 1024, 'x')));
    db.Rescan(true);
    const std::string tree = Tree();
    const std::string disk = Disk();
    // Compares against the snapshots taken before the first failure, so a leftover of one step
    // would also show in each later one. Disk() lists hidden items, so forgotten temporary files
    // are seen too.
    auto unchanged = [&](const char* what) {
        EXPECT_EQ(Tree(), tree) << what;
        EXPECT_EQ(Disk(), disk) << what;
    };

    // Refuses every path, so each operation fails when it tries to put its result in place and has
    // to undo what it did before.
    GfmSetPlaceCheck([](const GPathName&) { return false; });
    EXPECT_FALSE(db.CopyEntry(Pos("root/Set/Proof" + Ext()), End("root/Other"), out));
    unchanged("copy, refused rename");
    EXPECT_FALSE(db.MoveEntry(Pos("root/Set/Proof" + Ext()), End("root/Other"), out));
    unchanged("move, refused rename");
    EXPECT_FALSE(db.MoveEntry(Pos("root/Set"), End("root/Other"), out));
    unchanged("folder move, refused rename");
    EXPECT_FALSE(db.RenameEntry(work.Path("root/Other"), Text("Else"), out));
    unchanged("collection rename, refused rename");
    GfmSetPlaceCheck(nullptr);

    TestPresetFile::failSaves = true;
    EXPECT_FALSE(db.RenameEntry(work.Path("root/Set/Proof" + Ext()), Text("New"), out));
    unchanged("rename, failed save");
    EXPECT_FALSE(db.CreatePresetFile(work.Path("root/Set"), Text("New"), out));
    unchanged("create, failed save");
    // A copy within its own collection needs a new preset name and therefore a save, so the
    // failing save stops it as well.
    EXPECT_FALSE(db.CopyEntry(Pos("root/Set/Proof" + Ext()), End("root/Set"), out));
    unchanged("copy with a new preset name, failed save");
    TestPresetFile::failSaves = false;

    // A file-size limit below the big preset.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. When it is ignored, a write past the limit fails with
    // an error instead, which is the case under test.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The results are stored and judged after the limit is lifted, because the limit holds for
    // every file this process writes, test reports included.
    const bool copied = db.CopyEntry(Pos("root/Set/Big" + Ext()), End("root/Other"), out);
    const bool moved = db.MoveEntry(Pos("root/Set/Big" + Ext()), End("root/Other"), out);
    TempFolder outside{"/tmp", "dbops-import"};
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(copied);
    EXPECT_FALSE(moved);
    unchanged("copy and move, file-size limit");

    // Written while the old limit is in force; under the small one this file would be cut short
    // itself.
    WriteFile(outside.Native("Big.xml"), PresetText("Import", std::string(64 * 1024, 'y')));
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    bool threw = false;
    // An import that fails while writing throws instead of returning false, unlike the copy and
    // move above. The limit and the handler are put back after the catch on both ways out.
    try {
        db.Import(outside.Path("Big.xml"), End("root/Set"), out);
    } catch (const GException&) {
        threw = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);
    unchanged("import, file-size limit");
}

TEST(LocalizationItem, EqualityAndTheEnabledValue) {
    // A default item has no text but is enabled.
    const LocalizationItem fresh;
    EXPECT_TRUE(fresh.text.IsEmpty());
    EXPECT_TRUE(fresh.enabled);
    struct Case {
        LocalizationItem a, b;
        bool equal;
    } cases[] = {
        {LocalizationItem(GString("de"), true), LocalizationItem(GString("de"), true), true},
        {LocalizationItem(GString("de"), true), LocalizationItem(GString("DE"), true), false},
        {LocalizationItem(GString("de"), true), LocalizationItem(GString("de"), false), false},
    };
    // Both fields count for equality, and the text is compared with case: "de" and "DE" differ.
    for (const Case& c : cases) EXPECT_EQ(c.a == c.b, c.equal);
    // Only this exact spelling means enabled; other cases of the same word don't.
    EXPECT_TRUE(LocalizationItem::IsEnabledValue(GString("Yes")));
    EXPECT_FALSE(LocalizationItem::IsEnabledValue(GString("yes")));
    EXPECT_FALSE(LocalizationItem::IsEnabledValue(GString("YES")));
    EXPECT_FALSE(LocalizationItem::IsEnabledValue(GString("")));
}
