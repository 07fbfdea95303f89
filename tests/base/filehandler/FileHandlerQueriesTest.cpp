#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <set>
#include <thread>

#include "base/core/GDateValue.h"
#include "base/filehandler/FileHandler.h"
#include "support/FileHandlerTestSupport.h"

using namespace fhtest;

namespace {

class QueriesTest : public ::testing::Test {
protected:
    TempFolder tmp{"/tmp", "fhquery"};
    Orvanta::FileHandler handler;
    Recorder log;
};

TEST_F(QueriesTest, FormatSizeFollowsTheUnitSteps) {
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {1999, "1999 bytes"},
        {2000, "1.95 KB"},
        {999 * 1024, "999 KB"},
        {1000 * 1024, "1000 KB"},
        {1999 * 1024, "1999 KB"},
        {static_cast<qint64>(1999.5 * 1024), "1.95 MB"},
        {10LL * 1024 * 1024, "10 MB"},
        {1500LL * 1024 * 1024 * 1024, "1500 GB"},
        {3LL * 1024 * 1024 * 1024 * 1024, "3 TB"},
        {5000LL * 1024 * 1024 * 1024 * 1024, "5000 TB"},
    };
    for (const auto& c : cases) EXPECT_EQ(handler.formatSize(c.bytes), c.text) << c.bytes;
}

TEST_F(QueriesTest, FormatSizeAgreesWithPythonsGeneralFormat) {
    if (!tooltest::HavePython()) TOOLTEST_ORACLE_UNAVAILABLE("no python3");
    const qint64 sizes[] = {2047, 5000, 123456, 1023999, 1048575, 7340032, 2147483648LL, 999999999999LL};
    for (qint64 n : sizes) {
        std::string script = "python3 -c \"n=" + std::to_string(n) +
                             "\nfor u in ['KB','MB','GB','TB']:\n"
                             "  n=n/1024\n"
                             "  if n<1999.5 or u=='TB':\n"
                             "    print(('%.3g' if n<999.5 else '%.4g')%n+' '+u); break\"";
        std::string expected = tooltest::RunCommand(script);
        EXPECT_EQ(handler.formatSize(n).toStdString(), expected) << n;
    }
}

TEST_F(QueriesTest, CountsAndListsSeeVisibleEntriesOnly) {
    MakeFolder(tmp.Native("empty"));
    EXPECT_EQ(handler.countItems(Q(tmp.Native("empty"))), 1);
    EXPECT_EQ(handler.countItems(Q(tmp.Native("missing"))), 1);
    MakeFolder(tmp.Native("t"));
    WriteFile(tmp.Native("t/a"), "aa");
    WriteFile(tmp.Native("t/b"), "b");
    WriteFile(tmp.Native("t/._a"), "meta");
    WriteFile(tmp.Native("t/.~#~c"), "work");
    EXPECT_EQ(handler.countItems(Q(tmp.Native("t"))), 3);
    EXPECT_EQ(handler.countEntries(Q(tmp.Native("t"))), 2);
    EXPECT_EQ(handler.countEntries(Q(tmp.Native("t/a"))), 1);
    MakeFolder(tmp.Native("t/sub"));
    WriteFile(tmp.Native("t/sub/c"), "c");
    EXPECT_EQ(handler.countFilesRecursive(Q(tmp.Native("t"))), 3);
    QStringList relative = handler.listFiles(Q(tmp.Native("t")), true, true, true);
    relative.sort();
    EXPECT_EQ(relative, (QStringList{"a", "b", "sub", "sub/c"}));
    QStringList folders = handler.listFiles(Q(tmp.Native("t")), false, true, false);
    EXPECT_EQ(folders, QStringList{Q(tmp.Native("t/sub"))});
    EXPECT_TRUE(handler.listFiles(Q(tmp.Native("t/a")), false, true, true).isEmpty());
    EXPECT_EQ(handler.listFiles(Q(tmp.Native("t/a")), true, false, true), QStringList{"a"});

    MakeFolder(tmp.Native("only"));
    WriteFile(tmp.Native("only/._x"), "");
    EXPECT_EQ(handler.countEntries(Q(tmp.Native("only"))), 0);
}

TEST_F(QueriesTest, WalksThroughALinkCycleEnd) {
    MakeFolder(tmp.Native("loop"));
    WriteFile(tmp.Native("loop/f.pdf"), "1234");
    filetest::MakeLink(tmp.Native("loop"), tmp.Native("loop/again"));
    MakeFolder(tmp.Native("loop/deeper"));
    filetest::MakeLink("..", tmp.Native("loop/deeper/up"));
    QString root = Q(tmp.Native("loop"));
    EXPECT_EQ(handler.countFilesRecursive(root), 1);
    EXPECT_EQ(handler.getTotalSize(root), 4);
    EXPECT_EQ(handler.findEntry(root, "nothing"), QString());
    EXPECT_TRUE(handler.findEntriesByRegExp(root, "nothing").isEmpty());
    EXPECT_EQ(handler.findFile(root, "nothing", 0, 0), QString());
    EXPECT_FALSE(handler.listFiles(root, true, true, true).isEmpty());
    EXPECT_EQ(handler.countItems(root), 5);  // links are not entered here
}

TEST_F(QueriesTest, SearchesByNameAndPattern) {
    MakeFolder(tmp.Native("s"));
    MakeFolder(tmp.Native("s/one"));
    MakeFolder(tmp.Native("s/one/two"));
    WriteFile(tmp.Native("s/one/two/Report.PDF"), "");
    WriteFile(tmp.Native("s/one/notes.txt"), "");
    MakeFolder(tmp.Native("s/Thing.app"));
    WriteFile(tmp.Native("s/Thing.app/inside.txt"), "");
    QString root = Q(tmp.Native("s"));
    EXPECT_EQ(handler.findEntry(root, "Report.PDF"), Q(tmp.Native("s/one/two/Report.PDF")));
    EXPECT_EQ(handler.findEntry(root, "report.pdf"), QString());
    EXPECT_EQ(handler.findEntry(root, "Thing.app"), Q(tmp.Native("s/Thing.app")));
    EXPECT_EQ(handler.findEntry(root, "inside.txt"), QString());  // packages are not entered
    EXPECT_EQ(handler.findEntryByRegExp(root, "report\\.pdf"), Q(tmp.Native("s/one/two/Report.PDF")));
    EXPECT_EQ(handler.findEntryByRegExp(root, "port"), QString());  // anchored at both ends
    QStringList texts = handler.findEntriesByRegExp(root, ".*\\.txt");
    EXPECT_EQ(texts, QStringList{Q(tmp.Native("s/one/notes.txt"))});
    EXPECT_EQ(handler.findFile(root, "Report.PDF", 1, 0), QString());
    EXPECT_EQ(handler.findFile(root, "notes.txt", 1, 0), Q(tmp.Native("s/one/notes.txt")));
    EXPECT_EQ(handler.findFile(root, "Report.PDF", 0, 0), Q(tmp.Native("s/one/two/Report.PDF")));
}

TEST_F(QueriesTest, NamesAndPaths) {
    WriteFile(tmp.Native("report.pdf"), "");
    WriteFile(tmp.Native("report_002.pdf"), "");
    EXPECT_EQ(handler.getUniqueName(Q(tmp.Native("report.pdf")), "_", 3), "report_003.pdf");
    EXPECT_EQ(handler.getUniqueName(Q(tmp.Native("plain")), "-", 1), "plain-2");

    const struct {
        const char* in;
        bool leading, trailing, forward;
        const char* out;
    } cases[] = {
        {"///a/b//", true, false, false, "a/b//"}, {"\\a\\b\\", false, true, true, "/a/b"},
        {"\\a\\b\\", true, true, true, "a/b"},     {"\\\\a\\", true, true, false, "a"},
        {"/a/", false, false, false, "/a/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(handler.cleanPath(c.in, c.leading, c.trailing, c.forward), c.out) << c.in;
    }

    WriteFile(tmp.Native("doc.tiff"), "");
    filetest::MakeLink(tmp.Native("doc.tiff"), tmp.Native("link.lnk"));
    EXPECT_EQ(handler.getRealSuffix(Q(tmp.Native("link.lnk"))), "tiff");
    EXPECT_EQ(handler.getRealSuffix(Q(tmp.Native("doc.tiff"))), "tiff");

    QString unique = handler.makeUniquePath("job", Q(tmp.Native()));
    EXPECT_TRUE(unique.startsWith(Q(tmp.Native("job_"))));
    EXPECT_FALSE(QFileInfo::exists(unique));
    QString made = handler.makeTempFolderFor("/some/where/job.pdf", Q(tmp.Native()));
    EXPECT_TRUE(made.startsWith(Q(tmp.Native("job.pdf_"))));
    EXPECT_TRUE(QFileInfo(made).isDir());
}

TEST_F(QueriesTest, TempFoldersOfManyThreadsAreDistinct) {
    std::vector<QString> made(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            for (int k = 0; k < 20; ++k) made[i] += handler.makeTempFolderFor("x", Q(tmp.Native())) + "|";
        });
    }
    for (auto& t : threads) t.join();
    std::set<QString> all;
    for (const QString& list : made) {
        for (const QString& one : list.split('|', Qt::SkipEmptyParts)) all.insert(one);
    }
    EXPECT_EQ(all.size(), 160u);
}

TEST_F(QueriesTest, SizesCountTheResourceForkAndTheCompanionApart) {
    WriteFile(tmp.Native("f"), "12345");
    EXPECT_EQ(handler.getTotalSize(Q(tmp.Native("f"))), 5);
    ASSERT_EQ(::setxattr(tmp.Native("f").c_str(), "user.com.apple.ResourceFork", "abc", 3, 0), 0);
    EXPECT_EQ(handler.getTotalSize(Q(tmp.Native("f"))), 8);
    EXPECT_EQ(handler.getAppleDoubleFileSize(Q(tmp.Native("f"))), 0);
    WriteFile(tmp.Native("._f"), "1234567");
    EXPECT_EQ(handler.getAppleDoubleFileSize(Q(tmp.Native("f"))), 7);
    EXPECT_EQ(handler.getAppleDoubleFileSize(Q(tmp.Native("._f"))), 0);
    EXPECT_EQ(handler.getTotalSize(Q(tmp.Native())), 15);  // hidden files count in trees
    EXPECT_GT(handler.getFreeSpace(Q(tmp.Native())), 0);
}

TEST_F(QueriesTest, VolumesPermissionsAndReading) {
    EXPECT_FALSE(handler.isOnSameVolume("", Q(tmp.Native())));
    EXPECT_FALSE(handler.isOnSameVolume("relative", Q(tmp.Native())));
    EXPECT_TRUE(handler.isOnSameVolume(Q(tmp.Native()), "/tmp"));
    if (QFileInfo::exists("/dev/shm")) {
        EXPECT_FALSE(handler.isOnSameVolume(Q(tmp.Native()), "/dev/shm"));
    }

    MakeFolder(tmp.Native("p"));
    WriteFile(tmp.Native("p/f"), "x");
    ASSERT_EQ(::chmod(tmp.Native("p/f").c_str(), 0400), 0);
    ASSERT_EQ(::chmod(tmp.Native("p").c_str(), 0500), 0);
    EXPECT_TRUE(handler.setPermissionsRecursive(Q(tmp.Native("p"))));
    EXPECT_EQ(filetest::ModeOf(tmp.Native("p/f")) & 0600, 0600u);
    EXPECT_EQ(filetest::ModeOf(tmp.Native("p")) & 0700, 0700u);
    EXPECT_FALSE(handler.setPermissionsRecursive(Q(tmp.Native("none"))));
    EXPECT_TRUE(handler.isTreeWritable(Q(tmp.Native("p"))));

    bool ok = false;
    EXPECT_EQ(handler.readFile(Q(tmp.Native("p/f")), ok), QByteArray("x"));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(handler.readFile(Q(tmp.Native("none")), ok).isEmpty());
    EXPECT_FALSE(ok);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].source, "FileHandler::readFile");
}

TEST_F(QueriesTest, DatesAreReadAndCopied) {
    GDateValue date;
    EXPECT_FALSE(handler.GetDateTimeInfo(Q(tmp.Native("missing")), false, date));
    EXPECT_FALSE(handler.GetDateTimeInfo("", true, date));
    EXPECT_TRUE(log.lines.empty());
    WriteFile(tmp.Native("old"), "o");
    WriteFile(tmp.Native("new"), "n");
    ASSERT_EQ(
        tooltest::RunCommand("touch -m -d '2001-02-03 04:05:06 UTC' '" + tmp.Native("old") + "' && echo ok"),
        "ok");
    handler.copyDateTimeInfo(Q(tmp.Native("old")), Q(tmp.Native("new")));
    EXPECT_EQ(tooltest::RunCommand("stat -c %Y '" + tmp.Native("new") + "'"), "981173106");
    ASSERT_TRUE(handler.GetDateTimeInfo(Q(tmp.Native("new")), false, date));
    EXPECT_EQ(date.year, 2001);
    EXPECT_EQ(date.hour, 4);
    EXPECT_TRUE(log.lines.empty());

    // A link to nothing is there, its date is not: the log says why, with
    // the engine's code and text.
    const std::string dangling = tmp.Native("dangling");
    ASSERT_EQ(::symlink(tmp.Native("gone").c_str(), dangling.c_str()), 0);
    EXPECT_FALSE(handler.GetDateTimeInfo(Q(dangling), false, date));
    handler.SetDateTimeInfo(Q(dangling), false, date);
    ASSERT_EQ(log.lines.size(), 2u);
    const char* const verbs[] = {"get", "set"};
    for (size_t i = 0; i < 2; ++i) {
        const QRegularExpression line(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(QStringLiteral("Cannot %1 datetime info for ").arg(verbs[i]) +
                                       Q(dangling)) +
            " \\(\\d+: .+\\)"));
        EXPECT_TRUE(line.match(log.lines[i].message).hasMatch()) << log.lines[i].message.toStdString();
    }
}

}  // namespace
