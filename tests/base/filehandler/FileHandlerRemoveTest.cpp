#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cerrno>

#include "base/filehandler/FileHandler.h"
#include "support/FileHandlerTestSupport.h"

using namespace fhtest;

namespace {

class RemoveTest : public ::testing::Test {
protected:
    FastRetries fast;
    TempFolder tmp{"/tmp", "fhremove"};
    Orvanta::FileHandler handler;
    Recorder log;
};

TEST_F(RemoveTest, MissingPathCountsAsRemovedWithADebugMessage) {
    QString missing = Q(tmp.Native("nothing"));
    EXPECT_TRUE(handler.remove(missing));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].severity, Orvanta::ILogInterface::Debug);
    EXPECT_EQ(log.lines[0].message, "File does not exist: " + missing);
    EXPECT_EQ(log.lines[0].source, "FileHandler::remove");
}

TEST_F(RemoveTest, FileTakesItsCompanionButACompanionTakesNothing) {
    WriteFile(tmp.Native("a.pdf"), "a");
    WriteFile(tmp.Native("._a.pdf"), "meta");
    WriteFile(tmp.Native("._b"), "meta b");
    WriteFile(tmp.Native("._._b"), "not a companion of b's companion");
    EXPECT_TRUE(handler.remove(Q(tmp.Native("a.pdf"))));
    EXPECT_TRUE(handler.remove(Q(tmp.Native("._b"))));
    EXPECT_EQ(Names(tmp.Native()), QStringList{"._._b"});
}

TEST_F(RemoveTest, LinkToAFolderGoesAsALinkAndTheFolderStays) {
    MakeFolder(tmp.Native("real"));
    WriteFile(tmp.Native("real/keep.txt"), "keep");
    filetest::MakeLink(tmp.Native("real"), tmp.Native("link"));
    EXPECT_TRUE(handler.remove(Q(tmp.Native("link"))));
    EXPECT_FALSE(Exists(tmp.Native("link")));
    EXPECT_EQ(ReadFile(tmp.Native("real/keep.txt")), "keep");
    // Called directly on the link, the folder removal leaves the target too.
    filetest::MakeLink(tmp.Native("real"), tmp.Native("link2"));
    EXPECT_TRUE(handler.removeFolder(Q(tmp.Native("link2"))));
    EXPECT_EQ(ReadFile(tmp.Native("real/keep.txt")), "keep");
}

TEST_F(RemoveTest, UndeletableFileIsTriedTwentyTimesThenReported) {
    MakeFolder(tmp.Native("box"));
    std::string file = tmp.Native("box/stuck.pdf");
    WriteFile(file, "job");
    WriteFile(tmp.Native("box/._stuck.pdf"), "meta");
    {
        Undeletable lock(tmp.Native("box"), file);
        if (!lock.Ok()) GTEST_SKIP() << lock.Why();
        EXPECT_FALSE(handler.remove(Q(file)));
    }
    auto attempts =
        log.Starting("Failed to delete file. Will try again after an interval. ( Attempt number ");
    ASSERT_EQ(attempts.size(), 20u);
    for (size_t i = 0; i < attempts.size(); ++i) {
        QString expected =
            QString("Failed to delete file. Will try again after an interval. ( Attempt number %1) : %2. ")
                .arg(i)
                .arg(Q(file));
        EXPECT_TRUE(attempts[i].message.startsWith(expected)) << attempts[i].message.toStdString();
        EXPECT_EQ(attempts[i].severity, Orvanta::ILogInterface::Assert);
        EXPECT_EQ(attempts[i].source, "FileHandler::removeFile");
    }
    EXPECT_TRUE(log.Has("Failed to remove file: " + Q(file)));
    EXPECT_EQ(ReadFile(file), "job");
    // Only the file itself was made immutable: its companion goes all the same.
    if (::geteuid() == 0) {
        EXPECT_FALSE(Exists(tmp.Native("box/._stuck.pdf")));
    }
}

TEST_F(RemoveTest, InjectedFailureLeavesTheFileWhole) {
    std::string file = tmp.Native("job.pdf");
    WriteFile(file, "whole job");
    Orvanta::FileHandlerTesting::SetFaultHook(
        [](const char* point, const QString&) { return std::string(point) == "remove" ? EIO : 0; });
    EXPECT_FALSE(handler.removeFile(Q(file)));
    EXPECT_EQ(ReadFile(file), "whole job");
    EXPECT_EQ(log.Starting("Failed to delete file.").size(), 20u);
}

TEST_F(RemoveTest, FileRemovedByAnotherProcessBetweenAttemptsCountsAsRemoved) {
    static std::string file;
    file = tmp.Native("vanishing");
    WriteFile(file, "x");
    Orvanta::FileHandlerTesting::SetFaultHook([](const char* point, const QString&) {
        // The first attempt fails; meanwhile the file goes away.
        ::unlink(file.c_str());
        return std::string(point) == "remove" ? EBUSY : 0;
    });
    EXPECT_TRUE(handler.removeFile(Q(file)));
    EXPECT_TRUE(log.Starting("Failed to delete file.").empty());
}

TEST_F(RemoveTest, EmptyFolderIsRemovedWithoutAHiddenName) {
    MakeFolder(tmp.Native("empty"));
    std::vector<QString> changes;
    struct Watching : Orvanta::FileHandler {
        std::vector<QString>* seen;
        void beforeFolderChange(const QString& p) override { seen->push_back("before " + p); }
        void afterFolderChange(const QString& p) override { seen->push_back("after " + p); }
    } watching;
    watching.seen = &changes;
    EXPECT_TRUE(watching.remove(Q(tmp.Native("empty"))));
    EXPECT_FALSE(Exists(tmp.Native("empty")));
    EXPECT_EQ(changes, (std::vector<QString>{"before " + Q(tmp.Native()), "after " + Q(tmp.Native())}));
}

TEST_F(RemoveTest, FolderIsHiddenUnderItsRemovalNameBeforeItsContentGoes) {
    struct Watching : Orvanta::FileHandler {
        std::string parent;
        QStringList seenDuringRemoval;
        bool removeFile(const QString& path) override {
            if (seenDuringRemoval.isEmpty()) seenDuringRemoval = Names(parent);
            return FileHandler::removeFile(path);
        }
    } watching;
    watching.parent = tmp.Native();
    const struct {
        const char* name;
        const char* hiddenStart;
    } cases[] = {
        {"Incoming Jobs", ".~#~_del_ Jobs_"},
        {"Jobs", ".~#~_del_Jobs_"},
        {".~#~abcdefgh", ".~#~_del_defgh_"},
    };
    for (const auto& c : cases) {
        watching.seenDuringRemoval.clear();
        MakeFolder(tmp.Native(c.name));
        WriteFile(tmp.Native(std::string(c.name) + "/f"), "f");
        EXPECT_TRUE(watching.remove(Q(tmp.Native(c.name)))) << c.name;
        ASSERT_EQ(watching.seenDuringRemoval.size(), 1) << c.name;
        QString hidden = watching.seenDuringRemoval[0];
        EXPECT_TRUE(hidden.startsWith(c.hiddenStart)) << hidden.toStdString();
        QString number = hidden.mid(QString(c.hiddenStart).size());
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{5,8}$").match(number).hasMatch()) << hidden.toStdString();
        EXPECT_TRUE(Names(tmp.Native()).isEmpty()) << c.name;
    }
}

TEST_F(RemoveTest, FolderWithAnUndeletableFileLeavesItsPlaceAndKeepsTheRemnant) {
    MakeFolder(tmp.Native("jobs"));
    MakeFolder(tmp.Native("jobs/inner"));
    WriteFile(tmp.Native("jobs/inner/stuck"), "stuck");
    WriteFile(tmp.Native("jobs/free"), "free");
    Orvanta::FileHandlerTesting::SetFaultHook([](const char* point, const QString& path) {
        return std::string(point) == "remove" && path.endsWith("/stuck") ? EPERM : 0;
    });
    EXPECT_TRUE(handler.remove(Q(tmp.Native("jobs"))));
    EXPECT_FALSE(Exists(tmp.Native("jobs")));
    QStringList left = Names(tmp.Native());
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].startsWith(".~#~_del_jobs_"));
    // The subfolder went through the same two steps inside it.
    QStringList inner = Names(tmp.Native(left[0].toStdString()));
    ASSERT_EQ(inner.size(), 1);
    EXPECT_TRUE(inner[0].startsWith(".~#~_del_inner_"));
    EXPECT_FALSE(log.Starting("Can't remove subfolder: ").empty());
}

TEST_F(RemoveTest, CleanupRemovesWhatTheFilterMatchesAndKeepsTheFolder) {
    WriteFile(tmp.Native("a.tmp"), "");
    WriteFile(tmp.Native("a.tmp.txt"), "");
    WriteFile(tmp.Native(".hidden.tmp"), "");
    EXPECT_TRUE(handler.cleanupFolder(Q(tmp.Native()), QRegularExpression("\\.tmp$")));
    EXPECT_EQ(Names(tmp.Native()), QStringList{"a.tmp.txt"});
    EXPECT_TRUE(handler.cleanupFolder(Q(tmp.Native())));
    EXPECT_TRUE(Names(tmp.Native()).isEmpty());
    EXPECT_TRUE(Exists(tmp.Native()));
    EXPECT_FALSE(handler.cleanupFolder(Q(tmp.Native("missing"))));
    EXPECT_TRUE(log.Has("Can't find folder: " + Q(tmp.Native("missing"))));
}

TEST_F(RemoveTest, CompanionRemovalAnswersForTheCompanionOnly) {
    WriteFile(tmp.Native("x"), "");
    EXPECT_FALSE(handler.removeAppleDoubleFile(Q(tmp.Native("x"))));
    WriteFile(tmp.Native("._x"), "");
    EXPECT_FALSE(handler.removeAppleDoubleFile(Q(tmp.Native("._x"))));
    EXPECT_TRUE(handler.removeAppleDoubleFile(Q(tmp.Native("x"))));
    EXPECT_EQ(Names(tmp.Native()), QStringList{"x"});
}

}  // namespace
