#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFileInfo>
#include <functional>
#include <future>

#include "base/filehandler/AppleFiles.h"
#include "base/filehandler/FileNameText.h"
#include "base/filehandler/ManageableThread.h"
#include "support/EnvScope.h"
#include "support/FileHandlerTestSupport.h"

using namespace fhtest;

namespace {

class AppleFilesTest : public ::testing::Test {
protected:
    TempFolder tmp{"/tmp", "applefiles"};
};

TEST_F(AppleFilesTest, CopyReplacesAFileAndKeepsModesAndDates) {
    WriteFile(tmp.Native("src"), "new");
    ASSERT_EQ(::chmod(tmp.Native("src").c_str(), 0640), 0);
    ASSERT_EQ(
        tooltest::RunCommand("touch -m -d '2010-05-06 07:08:09 UTC' '" + tmp.Native("src") + "' && echo ok"),
        "ok");
    MakeFolder(tmp.Native("out"));
    WriteFile(tmp.Native("out/dst"), "old old old");
    QString error;
    ASSERT_TRUE(AppleFiles::copyFile(Q(tmp.Native("src")), Q(tmp.Native("out")), "dst", error))
        << error.toStdString();
    EXPECT_EQ(ReadFile(tmp.Native("out/dst")), "new");
    EXPECT_EQ(filetest::ModeOf(tmp.Native("out/dst")), 0640u);
    EXPECT_EQ(tooltest::RunCommand("stat -c %Y '" + tmp.Native("out/dst") + "'"), "1273129689");
}

TEST_F(AppleFilesTest, FolderCopyEmptiesAnExistingFolderFirst) {
    MakeFolder(tmp.Native("tree"));
    MakeFolder(tmp.Native("tree/sub"));
    WriteFile(tmp.Native("tree/sub/a"), "a");
    WriteFile(tmp.Native("tree/.hidden"), "h");
    MakeFolder(tmp.Native("out"));
    MakeFolder(tmp.Native("out/tree"));
    WriteFile(tmp.Native("out/tree/stale"), "stale");
    QString error;
    ASSERT_TRUE(AppleFiles::copyFile(Q(tmp.Native("tree")), Q(tmp.Native("out")), "tree", error))
        << error.toStdString();
    EXPECT_EQ(Names(tmp.Native("out/tree")), (QStringList{".hidden", "sub"}));
    EXPECT_EQ(ReadFile(tmp.Native("out/tree/sub/a")), "a");
}

TEST_F(AppleFilesTest, LinkIsCopiedAsTheLinkItself) {
    filetest::MakeLink("target-that-is-missing", tmp.Native("alias"));
    QString error;
    ASSERT_TRUE(AppleFiles::copyFile(Q(tmp.Native("alias")), Q(tmp.Native()), "copy", error))
        << error.toStdString();
    QFileInfo copy(Q(tmp.Native("copy")));
    EXPECT_TRUE(copy.isSymLink());
    EXPECT_EQ(copy.symLinkTarget(), Q(tmp.Native("target-that-is-missing")));
}

TEST_F(AppleFilesTest, ControlCharactersInNamesBecomeUnderscores) {
    WriteFile(tmp.Native("src"), "s");
    QString error;
    QString name = QString("a") + QChar(0x07) + "b" + QChar(0xFFFD) + "c";
    ASSERT_TRUE(AppleFiles::copyFile(Q(tmp.Native("src")), Q(tmp.Native()), name, error));
    EXPECT_EQ(ReadFile(tmp.Native("a_b_c")), "s");
    ASSERT_TRUE(AppleFiles::move(Q(tmp.Native("a_b_c")), Q(tmp.Native()), QString("m") + QChar(0x1F), error));
    EXPECT_EQ(ReadFile(tmp.Native("m_")), "s");
    EXPECT_EQ(SanitizeFileName(QString::fromUtf8("caf\xC3\xA9") + QChar(0x7F)),
              QString::fromUtf8("cafe\xCC\x81_"));
}

TEST_F(AppleFilesTest, MoveNeverReplacesAndReportsFailures) {
    WriteFile(tmp.Native("a"), "a");
    WriteFile(tmp.Native("b"), "b");
    QString error;
    EXPECT_FALSE(AppleFiles::move(Q(tmp.Native("a")), Q(tmp.Native()), "b", error));
    EXPECT_EQ(error, "unknown system error");
    EXPECT_EQ(ReadFile(tmp.Native("b")), "b");
    error.clear();
    EXPECT_FALSE(AppleFiles::copyFile(Q(tmp.Native("missing")), Q(tmp.Native()), "x", error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(AppleFilesTest, LookupsOfSizesAncestorsUrlsAndPrograms) {
    WriteFile(tmp.Native("f"), "12345");
    EXPECT_EQ(AppleFiles::getSizeWithResourceFork(Q(tmp.Native("f"))), 5);
    EXPECT_EQ(AppleFiles::getSizeWithResourceFork(Q(tmp.Native())), 0);
    EXPECT_EQ(AppleFiles::getExistingAncestor(Q(tmp.Native("x/y/z"))), Q(tmp.Native()));
    EXPECT_EQ(AppleFiles::getExistingAncestor("/no-such-top-level/x"), QString());
    EXPECT_EQ(AppleFiles::urlToPath("file:///tmp/a b/c"), "/tmp/a b/c");
    EXPECT_EQ(AppleFiles::createURL("/tmp/x y").toLocalFile(), "/tmp/x y");
    AppleFiles::FSRef ref;
    EXPECT_TRUE(AppleFiles::getFSRef(Q(tmp.Native("f")), ref));
    EXPECT_FALSE(AppleFiles::getFSRef(Q(tmp.Native("none")), ref));
    MakeFolder(tmp.Native("Tool.app"));
    EXPECT_TRUE(AppleFiles::isPackage(Q(tmp.Native("Tool.app"))));
    EXPECT_FALSE(AppleFiles::isPackage(Q(tmp.Native())));
    EXPECT_FALSE(AppleFiles::setLoginItem(Q(tmp.Native("f")), true));

    // Programs: on PATH, or through desktop entries; only what exists.
    MakeFolder(tmp.Native("bin"));
    WriteFile(tmp.Native("bin/vandrel-viewer"), "#!/bin/sh\n");
    ASSERT_EQ(::chmod(tmp.Native("bin/vandrel-viewer").c_str(), 0755), 0);
    MakeFolder(tmp.Native("share"));
    MakeFolder(tmp.Native("share/applications"));
    WriteFile(tmp.Native("share/applications/org.example.Viewer.desktop"),
              "[Desktop Entry]\nName=Example Viewer\nExec=\"" + tmp.Native("bin/vandrel-viewer") + "\" %f\n");
    WriteFile(tmp.Native("share/applications/broken.desktop"),
              "[Desktop Entry]\nName=Broken\nExec=/no/such/prog\n");
    testsupport::EnvScope path("PATH", (tmp.Native("bin") + ":/usr/bin:/bin").c_str());
    testsupport::EnvScope data("XDG_DATA_HOME", tmp.Native("share").c_str());
    testsupport::EnvScope dirs("XDG_DATA_DIRS", tmp.Native("none").c_str());
    QString viewer = Q(tmp.Native("bin/vandrel-viewer"));
    EXPECT_EQ(AppleFiles::findApplication("vandrel-viewer", ""), viewer);
    EXPECT_EQ(AppleFiles::findApplication("", "org.example.Viewer"), viewer);
    EXPECT_EQ(AppleFiles::findApplication("Example Viewer", ""), viewer);
    EXPECT_EQ(AppleFiles::findApplication("Broken", ""), QString());
    EXPECT_EQ(AppleFiles::findApplication("", ""), QString());
    EXPECT_EQ(AppleFiles::findApplication("; touch " + Q(tmp.Native("pwned")), ""), QString());
    EXPECT_FALSE(Exists(tmp.Native("pwned")));
}

TEST_F(AppleFilesTest, CopiesRunOnAWorkerThread) {
    WriteFile(tmp.Native("src"), "threaded");
    bool copied = false;
    bool worker = false;
    struct Worker : ManageableThread {
        std::function<void()> body;
        void run() override { body(); }
    } thread;
    // QThread::wait is invisible to ThreadSanitizer (Qt is not instrumented):
    // the promise orders the worker's writes before the reads below.
    std::promise<void> done;
    thread.body = [&] {
        worker = ManageableThread::IsCurrent();
        QString error;
        copied = AppleFiles::copyFile(Q(tmp.Native("src")), Q(tmp.Native()), "dst", error);
        done.set_value();
    };
    thread.start();
    done.get_future().wait();
    thread.wait();
    EXPECT_TRUE(worker);
    EXPECT_FALSE(ManageableThread::IsCurrent());
    EXPECT_TRUE(copied);
    EXPECT_EQ(ReadFile(tmp.Native("dst")), "threaded");
}

}  // namespace
