#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>

#include "base/filehandler/FileHandler.h"
#include "support/FileHandlerTestSupport.h"

using namespace fhtest;

namespace {

class RenameTest : public ::testing::Test {
protected:
    FastRetries fast;
    TempFolder tmp{"/tmp", "fhrename"};
    Orvanta::FileHandler handler;
    Recorder log;
};

int FailRenames(const char* point, const QString&) { return std::string(point) == "rename" ? EBUSY : 0; }

TEST_F(RenameTest, FileMovesOverAnOldFileAndTakesItsCompanion) {
    MakeFolder(tmp.Native("in"));
    MakeFolder(tmp.Native("out"));
    WriteFile(tmp.Native("in/job"), "new");
    WriteFile(tmp.Native("in/._job"), "meta");
    WriteFile(tmp.Native("out/final"), "old");
    QString result;
    QString detail;
    ASSERT_TRUE(handler.rename(Q(tmp.Native("in/job")), Q(tmp.Native("out/final")), result, detail, false,
                               nullptr, true, ""));
    EXPECT_EQ(result, Q(tmp.Native("out/final")));
    EXPECT_EQ(ReadFile(tmp.Native("out/final")), "new");
    EXPECT_EQ(ReadFile(tmp.Native("out/._final")), "meta");
    EXPECT_TRUE(Names(tmp.Native("in")).isEmpty());
}

TEST_F(RenameTest, MovingOntoItselfNeverRemovesTheSource) {
    WriteFile(tmp.Native("job"), "keep me");
    // The very same path.
    EXPECT_TRUE(handler.rename(Q(tmp.Native("job")), Q(tmp.Native("job"))));
    EXPECT_EQ(ReadFile(tmp.Native("job")), "keep me");
    // A second name of the same file (device and inode): the data stays
    // under the destination.
    ASSERT_EQ(::link(tmp.Native("job").c_str(), tmp.Native("other").c_str()), 0);
    EXPECT_TRUE(handler.rename(Q(tmp.Native("job")), Q(tmp.Native("other"))));
    EXPECT_EQ(ReadFile(tmp.Native("other")), "keep me");
    EXPECT_FALSE(Exists(tmp.Native("job")));
    // The same for a folder renamed inside its parent.
    MakeFolder(tmp.Native("d"));
    WriteFile(tmp.Native("d/x"), "x");
    EXPECT_TRUE(handler.renameAddPrefix(Q(tmp.Native("d")), QString("d"), nullptr));
    EXPECT_EQ(ReadFile(tmp.Native("d/x")), "x");
}

TEST_F(RenameTest, FailedAttemptsAreRetriedTwentyTimesAndTheOldDestinationStays) {
    WriteFile(tmp.Native("src"), "source");
    WriteFile(tmp.Native("dst"), "old destination");
    Orvanta::FileHandlerTesting::SetFaultHook(FailRenames);
    EXPECT_FALSE(handler.rename(Q(tmp.Native("src")), Q(tmp.Native("dst"))));
    auto attempts =
        log.Starting("Failed to rename file. Will try again after an interval. ( Attempt number ");
    ASSERT_EQ(attempts.size(), 20u);
    EXPECT_EQ(attempts[19].message,
              "Failed to rename file. Will try again after an interval. ( Attempt number 19) : \"" +
                  Q(tmp.Native("src")) + "\".");
    EXPECT_TRUE(log.Has("Can't create destination file: " + Q(tmp.Native("dst"))));
    EXPECT_EQ(ReadFile(tmp.Native("src")), "source");
    EXPECT_EQ(ReadFile(tmp.Native("dst")), "old destination");
}

TEST_F(RenameTest, OldFolderMovedAsideComesBackWhenTheMoveFails) {
    MakeFolder(tmp.Native("src"));
    WriteFile(tmp.Native("src/new"), "new");
    MakeFolder(tmp.Native("dst"));
    WriteFile(tmp.Native("dst/old"), "old");
    Orvanta::FileHandlerTesting::SetFaultHook(
        [](const char* point, const QString&) { return std::string(point) == "move" ? EBUSY : 0; });
    EXPECT_FALSE(handler.rename(Q(tmp.Native("src")), Q(tmp.Native("dst"))));
    auto attempts =
        log.Starting("Failed to rename folder. Will try again after an interval. ( Attempt number ");
    ASSERT_EQ(attempts.size(), 20u);
    EXPECT_EQ(attempts[0].message,
              "Failed to rename folder. Will try again after an interval. ( Attempt number 0) : " +
                  Q(tmp.Native("src")) + ".");
    EXPECT_EQ(log.Starting("Error in AppleFiles::move: ").size(), 20u);
    EXPECT_TRUE(log.Has("Can't create destination folder: " + Q(tmp.Native("dst"))));
    // Both folders as they were, and nothing left aside.
    EXPECT_EQ(Names(tmp.Native()), (QStringList{"dst", "src"}));
    EXPECT_EQ(ReadFile(tmp.Native("dst/old")), "old");
    EXPECT_EQ(ReadFile(tmp.Native("src/new")), "new");

    Orvanta::FileHandlerTesting::SetFaultHook(nullptr);
    EXPECT_TRUE(handler.rename(Q(tmp.Native("src")), Q(tmp.Native("dst"))));
    EXPECT_EQ(Names(tmp.Native()), QStringList{"dst"});
    EXPECT_EQ(Names(tmp.Native("dst")), QStringList{"new"});
}

TEST_F(RenameTest, FolderThatCannotGoIntoItsOwnTreeStaysWhole) {
    MakeFolder(tmp.Native("dst"));
    MakeFolder(tmp.Native("dst/old"));
    WriteFile(tmp.Native("dst/old/f"), "f");
    EXPECT_FALSE(handler.rename(Q(tmp.Native("dst")), Q(tmp.Native("dst/old/inner"))));
    EXPECT_EQ(log.Starting("Failed to rename folder.").size(), 20u);
    EXPECT_EQ(ReadFile(tmp.Native("dst/old/f")), "f");
    EXPECT_EQ(Names(tmp.Native("dst/old")), QStringList{"f"});
}

TEST_F(RenameTest, CrossVolumeMoveCopiesThenRemovesAndTakesTheCompanion) {
    TempFolder shm("/dev/shm", "fhrename");
    if (!shm.IsValid()) GTEST_SKIP() << "no /dev/shm";
    if (handler.isOnSameVolume(Q(tmp.Native()), Q(shm.Native())))
        GTEST_SKIP() << "/tmp and /dev/shm are one volume";
    WriteFile(tmp.Native("job"), "travelling");
    WriteFile(tmp.Native("._job"), "meta");
    for (bool allowCopy : {true, false}) {
        SCOPED_TRACE(allowCopy);
        QString result;
        QString detail;
        ASSERT_TRUE(handler.rename(Q(tmp.Native("job")), Q(shm.Native("job")), result, detail, false, nullptr,
                                   allowCopy, ""));
        EXPECT_EQ(ReadFile(shm.Native("job")), "travelling");
        EXPECT_EQ(ReadFile(shm.Native("._job")), "meta");
        EXPECT_TRUE(Names(tmp.Native()).isEmpty());
        // And back again.
        ASSERT_TRUE(handler.rename(Q(shm.Native("job")), Q(tmp.Native("job")), result, detail, false, nullptr,
                                   allowCopy, ""));
        EXPECT_EQ(Names(tmp.Native()), (QStringList{"._job", "job"}));
        EXPECT_TRUE(Names(shm.Native()).isEmpty());
    }
    MakeFolder(tmp.Native("tree"));
    WriteFile(tmp.Native("tree/a"), "a");
    for (bool allowCopy : {true, false}) {
        SCOPED_TRACE(allowCopy);
        std::string there = shm.Native(allowCopy ? "copied" : "moved");
        ASSERT_TRUE(handler.rename(Q(tmp.Native("tree")), Q(there), false, nullptr, allowCopy, ""));
        EXPECT_EQ(ReadFile(there + "/a"), "a");
        EXPECT_FALSE(Exists(tmp.Native("tree")));
        ASSERT_TRUE(handler.rename(Q(there), Q(tmp.Native("tree")), false, nullptr, allowCopy, ""));
    }
}

TEST_F(RenameTest, InjectedFailureOfACrossVolumeMoveLeavesTheSourceWhole) {
    TempFolder shm("/dev/shm", "fhrename");
    if (!shm.IsValid()) GTEST_SKIP() << "no /dev/shm";
    std::string big(100000, 'q');
    WriteFile(tmp.Native("job"), big);
    WriteFile(shm.Native("unrelated"), "someone else's");
    const struct {
        const char* point;
        bool allowCopy;
    } cases[] = {{"copy-data", true}, {"move-data", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        static std::string point;
        point = c.point;
        Orvanta::FileHandlerTesting::SetFaultHook(
            [](const char* at, const QString&) { return point == at ? ENOSPC : 0; });
        // resultPath arrives holding an unrelated item, which must survive.
        QString result = Q(shm.Native("unrelated"));
        QString detail;
        EXPECT_FALSE(handler.rename(Q(tmp.Native("job")), Q(shm.Native("job")), result, detail, false,
                                    nullptr, c.allowCopy, ""));
        EXPECT_EQ(ReadFile(tmp.Native("job")), big);
        EXPECT_EQ(Names(shm.Native()), QStringList{"unrelated"});
        EXPECT_EQ(ReadFile(shm.Native("unrelated")), "someone else's");
    }
}

TEST_F(RenameTest, RenamePosixNeverOverwrites) {
    WriteFile(tmp.Native("a"), "a");
    WriteFile(tmp.Native("b"), "b");
    EXPECT_FALSE(handler.renamePosix(Q(tmp.Native("a")), Q(tmp.Native("b"))));
    EXPECT_EQ(ReadFile(tmp.Native("b")), "b");
    EXPECT_TRUE(handler.renamePosix(Q(tmp.Native("a")), Q(tmp.Native("c"))));
    EXPECT_EQ(ReadFile(tmp.Native("c")), "a");
}

TEST_F(RenameTest, RenameAddPrefixReplacesAFolderAndItsCopyFormKeepsTheSource) {
    MakeFolder(tmp.Native("job"));
    WriteFile(tmp.Native("job/new"), "new");
    MakeFolder(tmp.Native("_AB12C_job"));
    WriteFile(tmp.Native("_AB12C_job/old"), "old");
    EXPECT_TRUE(handler.renameAddPrefix(Q(tmp.Native("job")), QString("_AB12C_job"), nullptr));
    EXPECT_TRUE(log.Has("Destination directory already exists: " + Q(tmp.Native("_AB12C_job"))));
    EXPECT_EQ(Names(tmp.Native()), QStringList{"_AB12C_job"});
    EXPECT_EQ(Names(tmp.Native("_AB12C_job")), QStringList{"new"});

    WriteFile(tmp.Native("file"), "f");
    EXPECT_TRUE(handler.renameAddPrefix(Q(tmp.Native("file")), QString("_XY34Z_file"), nullptr));
    EXPECT_EQ(ReadFile(tmp.Native("_XY34Z_file")), "f");
    EXPECT_TRUE(
        handler.renameAddPrefix(Q(tmp.Native("_XY34Z_file")), QFileInfo(Q(tmp.Native("copy"))), nullptr));
    EXPECT_EQ(ReadFile(tmp.Native("copy")), "f");
    EXPECT_EQ(ReadFile(tmp.Native("_XY34Z_file")), "f");
    EXPECT_FALSE(handler.renameAddPrefix(Q(tmp.Native("gone")), QString("x"), nullptr));
    EXPECT_TRUE(log.Has("File or folder does not exist: " + Q(tmp.Native("gone"))));
}

TEST_F(RenameTest, HookSeesTheDestinationAsGivenAndDecidesTheTarget) {
    MakeFolder(tmp.Native("elsewhere"));
    WriteFile(tmp.Native("job"), "j");
    struct Redirecting : Orvanta::FileHandler {
        QString seen;
        QString target;
        bool prepareFileDestination(QString& name, QFileInfo&, QDir&, QString&, void*,
                                    const QString&) override {
            if (seen.isEmpty()) seen = name;
            if (!name.contains("._")) name = target;
            return true;
        }
    } redirecting;
    redirecting.target = Q(tmp.Native("elsewhere/there"));
    QString result;
    QString detail;
    ASSERT_TRUE(redirecting.rename(Q(tmp.Native("job")), Q(tmp.Native("asked")), result, detail, false,
                                   nullptr, true, ""));
    EXPECT_EQ(redirecting.seen, Q(tmp.Native("asked")));
    EXPECT_EQ(result, Q(tmp.Native("elsewhere/there")));
    EXPECT_EQ(ReadFile(tmp.Native("elsewhere/there")), "j");
}

}  // namespace
