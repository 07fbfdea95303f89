#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <thread>

#include "base/filehandler/FileHandler.h"
#include "support/FileHandlerTestSupport.h"

using namespace fhtest;

namespace {

class CopyTest : public ::testing::Test {
protected:
    FastRetries fast;
    TempFolder tmp{"/tmp", "fhcopy"};
    Recorder log;
};

// Records what the destination folder shows at the moment of each rename.
struct Watching : Orvanta::FileHandler {
    std::string folder;
    std::vector<QStringList> before;
    void beforeFolderChange(const QString& path) override {
        if (path == Q(folder)) before.push_back(Names(folder));
    }
};

TEST_F(CopyTest, CopyOntoAnExistingFileShowsOnlyTheWorkNameUntilTheRename) {
    MakeFolder(tmp.Native("in"));
    MakeFolder(tmp.Native("out"));
    WriteFile(tmp.Native("in/job.pdf"), "new content");
    WriteFile(tmp.Native("out/job.pdf"), "old");
    Watching handler;
    handler.folder = tmp.Native("out");
    QString result;
    QString detail;
    ASSERT_TRUE(
        handler.copy(Q(tmp.Native("in/job.pdf")), Q(tmp.Native("out/job.pdf")), result, detail, nullptr, ""));
    EXPECT_EQ(result, Q(tmp.Native("out/job.pdf")));
    ASSERT_EQ(handler.before.size(), 1u);
    // Just before the one rename: the old file and the complete work copy.
    QStringList seen = handler.before[0];
    ASSERT_EQ(seen.size(), 2) << seen.join(",").toStdString();
    EXPECT_TRUE(seen.contains("job.pdf"));
    QString work = seen[0] == "job.pdf" ? seen[1] : seen[0];
    EXPECT_TRUE(work.startsWith(".~#~job.pdf.")) << work.toStdString();
    EXPECT_EQ(ReadFile(tmp.Native("out/job.pdf")), "new content");
    EXPECT_EQ(Names(tmp.Native("out")), QStringList{"job.pdf"});
    EXPECT_EQ(ReadFile(tmp.Native("in/job.pdf")), "new content");
}

TEST_F(CopyTest, OldDestinationFolderIsReplacedOnlyOnceTheCopyIsComplete) {
    MakeFolder(tmp.Native("src"));
    WriteFile(tmp.Native("src/a"), "new a");
    MakeFolder(tmp.Native("dst"));
    WriteFile(tmp.Native("dst/old"), "old");
    Orvanta::FileHandler handler;
    ASSERT_TRUE(handler.copy(Q(tmp.Native("src")), Q(tmp.Native("dst"))));
    EXPECT_EQ(Names(tmp.Native("dst")), QStringList{"a"});
    EXPECT_EQ(ReadFile(tmp.Native("dst/a")), "new a");
    QStringList top = Names(tmp.Native());
    EXPECT_EQ(top, (QStringList{"dst", "src"}));
}

TEST_F(CopyTest, CompanionFollowsUnderTheFinalNameTheHookChose) {
    MakeFolder(tmp.Native("out"));
    WriteFile(tmp.Native("scan"), "data");
    WriteFile(tmp.Native("._scan"), "meta");
    struct Renaming : Orvanta::FileHandler {
        bool prepareFileDestination(QString& name, QFileInfo&, QDir&, QString&, void*,
                                    const QString&) override {
            if (!name.startsWith("._")) name = "renamed-" + name;
            return true;
        }
    } handler;
    QString result;
    QString detail;
    ASSERT_TRUE(handler.copy(Q(tmp.Native("scan")), Q(tmp.Native("out/scan")), result, detail, nullptr, ""));
    EXPECT_EQ(result, Q(tmp.Native("out/renamed-scan")));
    EXPECT_EQ(Names(tmp.Native("out")), (QStringList{"._renamed-scan", "renamed-scan"}));
    EXPECT_EQ(ReadFile(tmp.Native("out/._renamed-scan")), "meta");
}

TEST_F(CopyTest, CompanionItselfBringsNoCompanion) {
    MakeFolder(tmp.Native("out"));
    WriteFile(tmp.Native("._x"), "meta");
    WriteFile(tmp.Native("._._x"), "not its companion");
    Orvanta::FileHandler handler;
    ASSERT_TRUE(handler.copy(Q(tmp.Native("._x")), Q(tmp.Native("out/._x"))));
    EXPECT_EQ(Names(tmp.Native("out")), QStringList{"._x"});
}

TEST_F(CopyTest, HookThatRefusesWritesNothing) {
    MakeFolder(tmp.Native("out"));
    WriteFile(tmp.Native("f"), "x");
    struct Refusing : Orvanta::FileHandler {
        bool prepareFileDestination(QString&, QFileInfo&, QDir&, QString&, void*, const QString&) override {
            return false;
        }
        bool prepareFolderDestination(QString&, QDir&, const QString&, QString&, void*) override {
            return false;
        }
    } handler;
    MakeFolder(tmp.Native("tree"));
    EXPECT_FALSE(handler.copy(Q(tmp.Native("f")), Q(tmp.Native("out/f"))));
    EXPECT_FALSE(handler.copy(Q(tmp.Native("tree")), Q(tmp.Native("out/tree"))));
    EXPECT_TRUE(Names(tmp.Native("out")).isEmpty());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(CopyTest, LinkToAFolderIsCopiedAsALink) {
    MakeFolder(tmp.Native("real"));
    WriteFile(tmp.Native("real/x"), "x");
    filetest::MakeLink(tmp.Native("real"), tmp.Native("link"));
    MakeFolder(tmp.Native("out"));
    Orvanta::FileHandler handler;
    ASSERT_TRUE(handler.copy(Q(tmp.Native("link")), Q(tmp.Native("out/link"))));
    EXPECT_TRUE(QFileInfo(Q(tmp.Native("out/link"))).isSymLink());
}

TEST_F(CopyTest, MissingSourceAndUnreachableParentFailWithTheirMessages) {
    Orvanta::FileHandler handler;
    QString missing = Q(tmp.Native("missing"));
    EXPECT_FALSE(handler.copy(missing, Q(tmp.Native("x"))));
    EXPECT_TRUE(log.Has("File does not exist: " + missing));
    MakeFolder(tmp.Native("tree"));
    QString destination = Q(tmp.Native("no/such/tree"));
    EXPECT_FALSE(handler.copy(Q(tmp.Native("tree")), destination));
    EXPECT_TRUE(log.Has("Can't make cdUp: " + destination));
    EXPECT_FALSE(Exists(tmp.Native("no")));
}

TEST_F(CopyTest, StaleWorkItemOfAnEndedCopyIsReportedAndReplaced) {
    MakeFolder(tmp.Native("out"));
    WriteFile(tmp.Native("f"), "fresh");
    // One of an older run (plain name) and one of a process that is gone.
    WriteFile(tmp.Native("out/.~#~f"), "stale");
    WriteFile(tmp.Native("out/.~#~f.7fffffff_1"), "stale too");
    WriteFile(tmp.Native("out/.~#~f.other"), "not a work name");
    Orvanta::FileHandler handler;
    ASSERT_TRUE(handler.copy(Q(tmp.Native("f")), Q(tmp.Native("out/f"))));
    EXPECT_EQ(log.Starting("Temporary 'hidden' file already exists: ").size(), 2u);
    EXPECT_EQ(Names(tmp.Native("out")), (QStringList{".~#~f.other", "f"}));
}

TEST_F(CopyTest, InjectedFullDiskLeavesNoPartialFileUnderTheFinalName) {
    MakeFolder(tmp.Native("out"));
    std::string big(64 * 1024, 'j');
    WriteFile(tmp.Native("job"), big);
    WriteFile(tmp.Native("out/job"), "old job");
    Orvanta::FileHandlerTesting::SetFaultHook(
        [](const char* point, const QString&) { return std::string(point) == "copy-data" ? ENOSPC : 0; });
    Orvanta::FileHandler handler;
    EXPECT_FALSE(handler.copy(Q(tmp.Native("job")), Q(tmp.Native("out/job"))));
    EXPECT_EQ(ReadFile(tmp.Native("job")), big);
    EXPECT_EQ(ReadFile(tmp.Native("out/job")), "old job");
    EXPECT_EQ(Names(tmp.Native("out")), QStringList{"job"});
    EXPECT_FALSE(log.Starting("Error in AppleFiles::copyFile: ").empty());
}

TEST_F(CopyTest, ConcurrentCopiesToOneTargetUseWorkNamesOfTheirOwn) {
    MakeFolder(tmp.Native("out"));
    std::string a(256 * 1024, 'a');
    std::string b(256 * 1024, 'b');
    WriteFile(tmp.Native("a"), a);
    WriteFile(tmp.Native("b"), b);
    Orvanta::FileHandler handler;
    for (int round = 0; round < 5; ++round) {
        bool okA = false;
        bool okB = false;
        std::thread first([&] { okA = handler.copy(Q(tmp.Native("a")), Q(tmp.Native("out/t"))); });
        std::thread second([&] { okB = handler.copy(Q(tmp.Native("b")), Q(tmp.Native("out/t"))); });
        first.join();
        second.join();
        EXPECT_TRUE(okA && okB);
        std::string result = ReadFile(tmp.Native("out/t"));
        EXPECT_TRUE(result == a || result == b) << "interleaved copy";
        EXPECT_EQ(Names(tmp.Native("out")), QStringList{"t"});
    }
}

TEST_F(CopyTest, ControlCharacterInTheNameFailsTheFinalRename) {
    MakeFolder(tmp.Native("out"));
    WriteFile(tmp.Native("f"), "x");
    Orvanta::FileHandler handler;
    QString destination = Q(tmp.Native("out/a")) + QChar(0x01) + "b";
    EXPECT_FALSE(handler.copy(Q(tmp.Native("f")), destination));
    EXPECT_TRUE(log.Has("Can't create destination file: " + destination));
}

}  // namespace
