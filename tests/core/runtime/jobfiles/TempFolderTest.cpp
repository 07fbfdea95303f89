#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <thread>

#include "../services/TestHostServices.h"
#include "base/filehandler/GQt.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "core/runtime/jobfiles/TempFolder.h"
#include "support/FileHandlerTestSupport.h"

using namespace fhtest;

namespace {

class TempFolderTest : public ::testing::Test {
protected:
    FastRetries fast;
    TempFolder tmp{"/tmp", "coretmp"};
    testhost::RecordingLogger logger;
    QString Folder() const { return Q(tmp.Native()); }
};

TEST_F(TempFolderTest, FolderIsMadeAndRemovedWithItsContents) {
    QString made;
    {
        MXCore::TempFolder folder(Folder(), &logger);
        made = folder.GetFolderPath();
        ASSERT_FALSE(made.isEmpty());
        EXPECT_EQ(QFileInfo(made).absolutePath(), Folder());
        EXPECT_TRUE(QRegularExpression("^tmp_[0-9a-f]{5,8}$").match(QFileInfo(made).fileName()).hasMatch())
            << made.toStdString();
        EXPECT_TRUE(QFileInfo(made).isDir());
        MakeFolder((made + "/inner").toStdString());
        WriteFile((made + "/inner/file").toStdString(), "data");
    }
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_TRUE(logger.take().empty());
}

mode_t ModeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Without a parent, folders and files go to the library's temporary folder
// (the private one that the start-up registered), never the shared system
// folder, and each folder is private whatever the umask lets through.
TEST_F(TempFolderTest, EmptyParentMeansTheLibrarysPrivateFolder) {
    const std::string privateFolder = tmp.Native("privateVandrel");
    ASSERT_EQ(::mkdir(privateFolder.c_str(), 0700), 0);
    const GPathName before = GFileSystem::GetSpecialFolder(GFileSystem::kTempFolder);
    GFileSystem::SetSpecialFolder(GFileSystem::kTempFolder, GQt::ToGPathName(Q(privateFolder), true));
    const mode_t umaskBefore = ::umask(022);
    {
        MXCore::TempFolder folder(QString(), nullptr);
        MXCore::TempFile file("job.pdf", QString(), nullptr);
        ASSERT_FALSE(folder.GetFolderPath().isEmpty());
        ASSERT_FALSE(file.GetFilePath().isEmpty());
        EXPECT_EQ(QFileInfo(folder.GetFolderPath()).absolutePath(), Q(privateFolder));
        EXPECT_EQ(QFileInfo(QFileInfo(file.GetFilePath()).absolutePath()).absolutePath(), Q(privateFolder));
        EXPECT_EQ(ModeOf(folder.GetFolderPath()), 0700u);
        EXPECT_EQ(ModeOf(QFileInfo(file.GetFilePath()).absolutePath()), 0700u);
        // A given parent gets private folders too.
        MXCore::TempFolder inside(Folder(), nullptr);
        EXPECT_EQ(ModeOf(inside.GetFolderPath()), 0700u);
    }
    ::umask(umaskBefore);
    GFileSystem::SetSpecialFolder(GFileSystem::kTempFolder, before);
    EXPECT_EQ(Names(privateFolder), QStringList());
}

TEST_F(TempFolderTest, FoldersMadeAtOnceDiffer) {
    std::vector<QString> paths(8);
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<MXCore::TempFolder>> folders(8);
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            folders[i] = std::make_unique<MXCore::TempFolder>(Folder(), nullptr);
            paths[i] = folders[i]->GetFolderPath();
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(std::unique(paths.begin(), paths.end()), paths.end());
    EXPECT_FALSE(paths[0].isEmpty());
}

TEST_F(TempFolderTest, TempFileNamesAFileInsideItsOwnFolder) {
    QString file;
    {
        MXCore::TempFile temp("data.bin", Folder(), nullptr);
        file = temp.GetFilePath();
        EXPECT_EQ(QFileInfo(file).fileName(), "data.bin");
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_EQ(QFileInfo(QFileInfo(file).absolutePath()).absolutePath(), Folder());
        WriteFile(file.toStdString(), "written by the caller");
    }
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).absolutePath()));
    EXPECT_EQ(Names(tmp.Native()), QStringList());
}

TEST_F(TempFolderTest, NoFolderMeansNoPath) {
    // A parent that does not exist: nothing is made, and the file path does
    // not fall back on the current folder.
    MXCore::TempFile temp("data.bin", Folder() + "/missing", nullptr);
    EXPECT_TRUE(temp.GetFilePath().isEmpty());
    MXCore::TempFolder folder(Folder() + "/missing", nullptr);
    EXPECT_TRUE(folder.GetFolderPath().isEmpty());
}

TEST_F(TempFolderTest, CleanerListRules) {
    const QString a = Folder() + "/A";
    const QString b = Folder() + "/b";
    WriteFile(a.toStdString(), "a");
    MakeFolder(b.toStdString());
    WriteFile((b + "/inside").toStdString(), "b");
    {
        MXCore::FileAutoCleaner cleaner(QList<QString>{a, a, ""}, &logger);
        cleaner.add(b);
        cleaner.add(QList<QString>{Folder() + "/gone"});
        // Listed in another letter case.
        EXPECT_TRUE(cleaner.removeFromList(Folder() + "/a"));
        EXPECT_FALSE(cleaner.removeFromList(Folder() + "/a"));
        EXPECT_FALSE(cleaner.removeFromList(Folder() + "/never"));
        cleaner.add(a);
        cleaner.add(a);
        // Removed once, gone from the list entirely.
        EXPECT_TRUE(cleaner.removeFile(a));
        EXPECT_FALSE(QFileInfo::exists(a));
        EXPECT_FALSE(cleaner.removeFromList(a));
    }
    EXPECT_FALSE(QFileInfo::exists(b));
    // The missing path was skipped without a report.
    EXPECT_TRUE(logger.take().empty());
}

TEST_F(TempFolderTest, FailuresAreReportedOnlyWhenNotQuiet) {
    MakeFolder(tmp.Native("keep"));
    const std::string stuck = tmp.Native("keep/stuck");
    WriteFile(stuck, "x");
    Undeletable lock(tmp.Native("keep"), stuck);
    if (!lock.Ok()) GTEST_SKIP() << lock.Why();
    {
        MXCore::FileAutoCleaner cleaner(Q(stuck), &logger);
        EXPECT_TRUE(cleaner.isQuiet());
        EXPECT_FALSE(cleaner.removeFile(Q(stuck)));
        EXPECT_TRUE(logger.take().empty());
        cleaner.setQuiet(false);
        EXPECT_FALSE(cleaner.removeFile(Q(stuck)));
        std::vector<MXCore::LogMessage> messages = logger.take();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].severity, MXCore::Severity::Warning);
        EXPECT_EQ(messages[0].operation, "Failed to remove file or folder '%4' from folder '%3'");
        EXPECT_EQ(messages[0].outfile, "stuck");
        EXPECT_EQ(messages[0].outfolder, Q(tmp.Native("keep")));
        EXPECT_TRUE(messages[0].file.isEmpty());
        EXPECT_TRUE(messages[0].folder.isEmpty());
    }
    // Still listed, so the destructor tried again and reported it.
    EXPECT_EQ(logger.take().size(), 1u);
    EXPECT_TRUE(Exists(stuck));
}

}  // namespace
