/*
 * Checks how the database catches up with files changed on disk behind its back: by a full rescan,
 * by a scan spread over idle ticks, or by a rescan limited to a path, a position or the roots
 * around a path. Each test builds its own database over a root that starts with a.xml and b.xml.
 * The usual order is to let the tree be read, change the disk, trigger one kind of rescan and look
 * the presets up by name. Where notifications matter, an observer collects the kinds of change.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <memory>
#include <string>
#include <vector>

#include "PresetTestSupport.h"
#include "base/core/GIdleTimeManager.h"
#include "base/core/GProgressCenter.h"
#include "base/core/GSignal.h"
#include "base/core/GStopwatch.h"
#include "base/io/GFileTypeRegistry.h"
#include "presets/database/GfmEntryFactory.h"
#include "presets/database/GfmFileDatabase.h"
#include "presets/database/GfmFileLink.h"
#include "presets/database/GfmFileSingle.h"
#include "support/FileTestSupport.h"
#include "support/ThreadTestSupport.h"

using namespace presettest;
using filetest::MakeFolder;
using filetest::NativeOf;
using filetest::TempFolder;
using filetest::WriteFile;

namespace {

GFileType* SetType() { return GFileTypeRegistry::FindByID(42); }

std::string PresetText(const std::string& name) {
    return "<?xml version=\"1.0\"?>\n<TestPreset xmlns=\"x\"><Version>2</Version><Name>" + name +
           "</Name></TestPreset>\n";
}

// Moves the modification time and keeps the access time. A file rewritten right after it was made
// can carry the same time stamp, so the shift makes the change visible to a scan that compares
// dates.
void ShiftDate(const std::string& path, int seconds) {
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    struct utimbuf times {
        st.st_atime, st.st_mtime + seconds
    };
    // An ASSERT in a helper leaves only the helper; the calling test goes on, marked as failed.
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

// The kinds of the records the database shows at aspect 11.
class KindRecorder : public GObserverT<> {
public:
    explicit KindRecorder(GfmFileDatabase& db) : db(db) {}
    void Update(Subject*, int32_t aspect) override {
        // Read during the notification, since the record is the current one only then.
        if (aspect == 11) kinds.push_back(db.GetCurrentChange()->kind);
    }
    int Count(int32_t kind) const { return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind)); }
    GfmFileDatabase& db;
    std::vector<int32_t> kinds;
};

class DatabaseScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.IsValid());
        GfmFileBaseFactory::RegisterClient(
            SetType(), std::make_unique<GfmFileBaseFactoryClientT<TestPresetFile>>(), true);
        MakeFolder(work.Native("root"));
        WriteFile(work.Native("root/a.xml"), PresetText("A"));
        WriteFile(work.Native("root/b.xml"), PresetText("B"));
    }
    // Takes the database as an argument because the fixture has none. The first lookup in a test
    // also makes sure the tree has been read before the disk changes.
    std::string NameOf(GfmFileDatabase& db, const std::string& relative) {
        GRef<GfmFileSingle> single = db.FindSingleFile(work.Path(relative));
        if (!single) return "<none>";
        GString name;
        single->GetName(name);
        return Utf8(name);
    }
    TempFolder work{"/tmp", "scan"};
};

}  // namespace

TEST_F(DatabaseScanTest, AttachingTheFirstObserverRescans) {
    GfmFileDatabase db;
    db.AddRootFolder(work.Path("root"), SetType(), GPathName(), false);
    // Looked up before the file exists, so finding it later proves that attaching the observer
    // read the folder again.
    EXPECT_EQ(NameOf(db, "root/c.xml"), "<none>");
    WriteFile(work.Native("root/c.xml"), PresetText("C"));
    KindRecorder recorder(db);
    db.Attach(&recorder, 0);
    EXPECT_EQ(NameOf(db, "root/c.xml"), "C");
    EXPECT_TRUE(recorder.kinds.empty()) << "the rescan ran before the observer came";
}

TEST_F(DatabaseScanTest, IdleTicksTurnDiskChangesIntoNotifications) {
    ASSERT_NE(GIdleTimeManager::GetInstance(), nullptr);
    MakeFolder(work.Native("root/sub"));
    WriteFile(work.Native("root/sub/s.xml"), PresetText("S"));
    // The link file is there first and WriteLink then fills it with the reference to b.xml. The
    // block lets go of the entry before the database is made.
    WriteFile(work.Native("root/l.ln_"), "");
    {
        GRef<GfmFileBase> b =
            GfmFileBaseFactory::CreateEntry(work.Path("root/b.xml"), SetType(), GfmCreateMode::Any);
        GfmFileBaseFactory::WriteLink(work.Path("root/l.ln_"), *b);
    }
    GfmFileDatabase db;
    db.AddRootFolder(work.Path("root"), SetType(), GPathName(), false);
    KindRecorder recorder(db);
    db.Attach(&recorder, 0);
    // The link must be whole at the start, or the broken state checked at the end would prove
    // nothing.
    ASSERT_FALSE(db.FindLink(work.Path("root/l.ln_"))->IsBroken());

    // Four changes for one scan: a new file, new content in a.xml, the removal of b.xml and a new
    // file one level down.
    WriteFile(work.Native("root/new.xml"), PresetText("New"));
    WriteFile(work.Native("root/a.xml"), PresetText("A2"));
    // Without a later date the rewritten a.xml could pass for unchanged.
    ShiftDate(work.Native("root/a.xml"), 10);
    ::unlink(work.Native("root/b.xml").c_str());
    WriteFile(work.Native("root/sub/t.xml"), PresetText("T"));

    // StartScan only begins the work; the steps run on the idle ticks sent below.
    db.StartScan();
    ASSERT_TRUE(db.IsScanning());
    // The host's idle-time ticks; the manager spaces its passes, so this
    // spins rather than sleeps, with a deadline.
    GStopwatch clock;
    clock.Start();
    // Each signal is one tick. The deadline turns a scan that never finishes into a failed
    // expectation instead of a hanging test.
    while (db.IsScanning() && clock.GetSeconds() < threadtest::kHangGuard.count())
        GSignal<GEmptyMessage>::SendID101();
    EXPECT_FALSE(db.IsScanning());

    EXPECT_EQ(NameOf(db, "root/new.xml"), "New");
    EXPECT_EQ(NameOf(db, "root/a.xml"), "A2");
    EXPECT_EQ(NameOf(db, "root/b.xml"), "<none>");
    EXPECT_EQ(NameOf(db, "root/sub/t.xml"), "T");
    // Lower bounds only: the scan must report at least these changes and may report more.
    EXPECT_GE(recorder.Count(3), 2) << "two inserts";
    EXPECT_GE(recorder.Count(0), 1) << "an in-place replace of a.xml";
    EXPECT_GE(recorder.Count(4), 1) << "the removal of b.xml";
    ASSERT_TRUE(db.FindLink(work.Path("root/l.ln_")));
    EXPECT_TRUE(db.FindLink(work.Path("root/l.ln_"))->IsBroken()) << "its original went";

    // A second scan without disk changes changes nothing.
    recorder.kinds.clear();
    // Everything is up to date by now, so a full pass must announce nothing. A record here would
    // mean that unchanged entries are replaced on every scan.
    db.Rescan(true);
    EXPECT_TRUE(recorder.kinds.empty());
}

TEST_F(DatabaseScanTest, OutsideTreeChangesEndTheScanCleanly) {
    MakeFolder(work.Native("other"));
    GfmFileDatabase db;
    db.AddRootFolder(work.Path("root"), SetType(), GPathName(), false);
    db.AddRootFolder(work.Path("other"), SetType(), GPathName(), false);
    KindRecorder recorder(db);
    db.Attach(&recorder, 0);
    db.StartScan();
    // True means the scan has more to do, so the change below falls into the middle of it.
    EXPECT_TRUE(db.OnIdle());
    GObservedTreePosition at;
    ASSERT_TRUE(db.GetPosition(work.Path("root/a.xml"), at));
    // Removes the node of a.xml directly, not through the scan, so whatever place the scan has
    // kept in the tree may no longer fit.
    GfmEntryTree::Change change(GfmEntryTree::Change::kRemove, GObservedTreePosition(), at);
    db.ApplyChange(change);
    // The next step has to give up and report that nothing is left, instead of going on with the
    // old place.
    EXPECT_FALSE(db.OnIdle());
    EXPECT_FALSE(db.IsScanning());
    // Changing the delay must not bring the ended scan back.
    db.SetScanDelay(0);
    EXPECT_FALSE(db.IsScanning());
}

TEST_F(DatabaseScanTest, RescanPathFindsTheNearestCollection) {
    MakeFolder(work.Native("root/sub"));
    GfmFileDatabase db;
    db.AddRootFolder(work.Path("root"), SetType(), GPathName(), false);
    EXPECT_EQ(NameOf(db, "root/sub/x.xml"), "<none>");
    WriteFile(work.Native("root/sub/x.xml"), PresetText("X"));
    // The path names a file the tree doesn't have yet, so the rescan has to go up to root/sub, the
    // closest collection it knows.
    db.RescanPath(work.Path("root/sub/x.xml"));
    EXPECT_EQ(NameOf(db, "root/sub/x.xml"), "X");
    // This path lies in no root. There is nothing to check afterwards; the call just has to
    // return.
    db.RescanPath(work.Path("elsewhere/y.xml"));
}

TEST_F(DatabaseScanTest, RescanPositionFollowsLinksToOtherFolders) {
    MakeFolder(work.Native("root/one"));
    MakeFolder(work.Native("root/two"));
    WriteFile(work.Native("root/two/t.xml"), PresetText("T"));
    GfmFileDatabase db;
    db.AddRootFolder(work.Path("root"), SetType(), GPathName(), false);
    GPathName link;
    // One link leads from folder one into folder two; the next stays within two, so it needs no
    // second folder.
    ASSERT_TRUE(db.CreateLinkInCollection(work.Path("root/one"), work.Path("root/two/t.xml"), link));
    ASSERT_TRUE(db.CreateLinkInCollection(work.Path("root/two"), work.Path("root/two/t.xml")));

    std::vector<GPathName> folders;
    // For a link the list holds its own folder first and then the folder of its target, hence
    // "one" before "two".
    db.CollectRescanFolders(db.FindNode(link, false), folders);
    std::vector<std::string> names;
    for (const GPathName& f : folders) names.push_back(Utf8(f.GetName()));
    EXPECT_EQ(names, std::vector<std::string>({"one", "two"})) << "a link into its own folder adds nothing";

    // Folders inside one listed are dropped; a listed parent covers them.
    folders.clear();
    // Starting at the root, the walk meets one, two and both links, yet all of them lie inside
    // root, so a single folder is left to rescan.
    db.CollectRescanFolders(db.FindNode(work.Path("root"), false), folders);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(NativeOf(folders[0]), work.Native("root"));

    // One new file in each of the two folders, to show that rescanning the link's position reads
    // both.
    WriteFile(work.Native("root/two/new.xml"), PresetText("New"));
    WriteFile(work.Native("root/one/mine.xml"), PresetText("Mine"));
    GObservedTreePosition at;
    ASSERT_TRUE(db.GetPosition(link, at));
    db.RescanPosition(at);
    EXPECT_EQ(NameOf(db, "root/two/new.xml"), "New") << "the folder behind the link";
    EXPECT_EQ(NameOf(db, "root/one/mine.xml"), "Mine");
}

TEST_F(DatabaseScanTest, RescanRootFoldersContainingTakesOnlyThoseRoots) {
    MakeFolder(work.Native("other"));
    GfmFileDatabase db;
    db.AddRootFolder(work.Path("root"), SetType(), GPathName(), false);
    db.AddRootFolder(work.Path("other"), SetType(), GPathName(), false);
    // Has the tree read before the two files are written, so neither can be found without a
    // rescan.
    db.GetRootNode();
    WriteFile(work.Native("root/c.xml"), PresetText("C"));
    WriteFile(work.Native("other/o.xml"), PresetText("O"));
    // The path doesn't exist on disk; it only selects the root it lies under.
    db.RescanRootFoldersContaining(work.Path("root/anything/below"));
    EXPECT_EQ(NameOf(db, "root/c.xml"), "C");
    EXPECT_EQ(NameOf(db, "other/o.xml"), "<none>");
    // Shows that o.xml was there to be found all along and that the earlier call really left this
    // root out.
    db.RescanPath(work.Path("other/o.xml"));
    EXPECT_EQ(NameOf(db, "other/o.xml"), "O");
}

TEST_F(DatabaseScanTest, AnAbortEndsTheScanStepWithItsException) {
    GfmFileDatabase db;
    db.AddRootFolder(work.Path("root"), SetType(), GPathName(), false);
    GProgressCenter* center = GProgressCenter::GetDefault();
    ASSERT_NE(center, nullptr);
    // The abort is requested before the scan starts, and the scan passes it on as an exception.
    center->Abort();
    EXPECT_THROW(db.Rescan(true), GAbortException);
    // The request is used up by the first rescan. The second runs to its end, so an aborted scan
    // leaves the database usable.
    db.Rescan(true);
    EXPECT_EQ(NameOf(db, "root/a.xml"), "A");
}
