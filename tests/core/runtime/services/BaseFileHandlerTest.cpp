#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDomDocument>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <latch>
#include <thread>
#include <utility>
#include <vector>

#include "TestHostServices.h"
#include "core/runtime/services/BaseFileHandler.h"
#include "core/runtime/services/SavableXmlDocument.h"
#include "support/FileHandlerTestSupport.h"
#include "support/FileSizeLimit.h"
#include "support/SaveTargetSupport.h"
#include "support/ThreadTestSupport.h"
#include "support/ToolTestSupport.h"

using namespace fhtest;

namespace {

// The five host operations answered as the library's null handler does.
class Handler : public MXCore::BaseFileHandler {
public:
    QString hostPath(const QFileInfo& entry) override { return entry.absoluteFilePath(); }
    void hostAction(const QString&) override {}
    void hostSecondAction(const QString&) override {}
    bool hostQuery(const QString&) override { return false; }
    void hostThirdAction(const QString&) override {}
    bool isTreeWritable(const QString& path) override {
        const bool writable = MXCore::BaseFileHandler::isTreeWritable(path);
        if (treeChecked) treeChecked();
        return writable;
    }
    // Called after each check of a tree, on the thread that checks.
    std::function<void()> treeChecked;
};

// Stands in for the core's own XML document: writes a fixed text, or fails
// after writing part of it.
class CoreDocument : public MXCore::SavableXmlDocument {
public:
    explicit CoreDocument(std::string text, bool fail = false) : text(std::move(text)), fail(fail) {}
    bool save(const QString& path, int flags, QString* = nullptr) override {
        savedTo = path;
        this->flags = flags;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        file.write(text.data(),
                   fail ? static_cast<qint64>(text.size() / 2) : static_cast<qint64>(text.size()));
        return !fail;
    }
    std::string text;
    bool fail;
    QString savedTo;
    int flags = -1;
};

QDomDocument Flow(const QString& name, int entries = 1) {
    QDomDocument document;
    QDomElement root = document.createElement("Flow");
    root.setAttribute("Name", name);
    document.appendChild(root);
    for (int i = 0; i < entries; ++i) {
        QDomElement child = document.createElement("Element");
        child.appendChild(document.createTextNode(QString("value %1 ").arg(i).repeated(8)));
        root.appendChild(child);
    }
    return document;
}

QStringList HiddenSaves(const std::string& folder) {
    QStringList hidden;
    for (const QString& name : Names(folder)) {
        if (name.startsWith(".~#~")) hidden << name;
    }
    return hidden;
}

// What the host's log service receives while a test runs.
class HostLog {
public:
    HostLog() { testhost::TakeHostMessages(); }
    const std::vector<MXCore::LogMessage>& Lines() {
        for (MXCore::LogMessage& message : testhost::TakeHostMessages()) lines.push_back(std::move(message));
        return lines;
    }
    std::vector<MXCore::LogMessage> Starting(const QString& text) {
        std::vector<MXCore::LogMessage> found;
        for (const MXCore::LogMessage& line : Lines()) {
            if (line.operation.startsWith(text)) found.push_back(line);
        }
        return found;
    }
    bool Has(const QString& text) {
        for (const MXCore::LogMessage& line : Lines()) {
            if (line.operation == text) return true;
        }
        return false;
    }

private:
    std::vector<MXCore::LogMessage> lines;
};

class BaseFileHandlerTest : public ::testing::Test {
protected:
    // How long hasArrived looks for a change: the change made by another
    // thread lands within it unless that thread stalls.
    static constexpr double kArrivalWaitSeconds = 2;

    // hasArrived on a thread of its own; this thread makes `change` once the
    // other has taken its first look and sleeps before the second.
    bool ArrivedAcross(const std::string& path, const std::function<void()>& change) {
        threadtest::Mark looked;
        std::latch lookedOnce(1);
        bool first = true;
        handler.treeChecked = [&] {
            if (!std::exchange(first, false)) return;
            looked = threadtest::Mark::Here();
            lookedOnce.count_down();
        };
        bool arrived = true;
        std::thread checker([&] { arrived = handler.hasArrived(Q(path), kArrivalWaitSeconds); });
        lookedOnce.wait();
        EXPECT_TRUE(threadtest::WaitUntilAsleep(looked));
        change();
        checker.join();
        handler.treeChecked = nullptr;
        return arrived;
    }

    FastRetries fast;
    TempFolder tmp{"/tmp", "corefh"};
    HostLog log;
    Handler handler;
};

TEST(BaseFileHandlerPrefix, NamesTheProcess) {
    EXPECT_EQ(MXCore::BaseFileHandler::GetProcessSpecificHiddenPrefix(),
              QString(".~#~.%1.").arg(QCoreApplication::applicationPid()));
    EXPECT_EQ(QCoreApplication::applicationPid(), ::getpid());
}

TEST_F(BaseFileHandlerTest, QtDocumentReplacesAnExistingTargetAndLeavesNoHiddenFile) {
    const std::string target = tmp.Native("flow.xml");
    WriteFile(target, "<Old/>");
    QDomDocument flow = Flow("Main");
    ASSERT_TRUE(handler.saveDomElement(&flow, Q(target), MXCore::XmlDocQtDomNode));
    std::string saved = ReadFile(target);
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Flow Name=\"Main\">\n <Element>", 0),
              0u)
        << saved;
    EXPECT_EQ(Names(tmp.Native()), QStringList{"flow.xml"});
    // An independent parser reads what was written.
    std::string out;
    EXPECT_TRUE(tooltest::RunTool("xmllint --noout '" + target + "' 2>&1", out)) << out;
}

TEST_F(BaseFileHandlerTest, QtElementIsWrittenToANewTarget) {
    QDomDocument flow = Flow("Element");
    QDomElement element = flow.documentElement().firstChildElement("Element");
    const std::string target = tmp.Native("part.xml");
    ASSERT_TRUE(handler.saveDomElement(&element, Q(target), MXCore::XmlDocQtDomNode));
    // An element keeps the indent of its depth.
    EXPECT_EQ(ReadFile(target).rfind(" <Element>value 0", 0), 0u) << ReadFile(target);
    EXPECT_EQ(Names(tmp.Native()), QStringList{"part.xml"});
}

TEST_F(BaseFileHandlerTest, CoreDocumentIsSavedUnderTheHiddenNameThenRenamed) {
    CoreDocument document("<Ticket/>");
    const std::string target = tmp.Native("job.xml");
    ASSERT_TRUE(handler.saveDomElement(&document, Q(target), MXCore::XmlDocCoreDocument));
    const QString prefix =
        QRegularExpression::escape(MXCore::BaseFileHandler::GetProcessSpecificHiddenPrefix());
    EXPECT_TRUE(QRegularExpression("^" + prefix + "[0-9]+\\.job\\.xml$")
                    .match(QFileInfo(document.savedTo).fileName())
                    .hasMatch())
        << document.savedTo.toStdString();
    EXPECT_EQ(QFileInfo(document.savedTo).absolutePath(), Q(tmp.Native()));
    EXPECT_EQ(document.flags, 1);
    EXPECT_EQ(ReadFile(target), "<Ticket/>");
    EXPECT_EQ(Names(tmp.Native()), QStringList{"job.xml"});
}

// Every way a save can fail leaves the old target and no hidden file.
TEST_F(BaseFileHandlerTest, FailedCoreSaveKeepsTheOldTarget) {
    const std::string target = tmp.Native("job.xml");
    WriteFile(target, "<Old/>");
    CoreDocument document("<Ticket>truncated by a full disk</Ticket>", true);
    EXPECT_FALSE(handler.saveDomElement(&document, Q(target), MXCore::XmlDocCoreDocument));
    EXPECT_TRUE(log.Has("Failed to save XML file with libxml: " + Q(target)));
    EXPECT_EQ(ReadFile(target), "<Old/>");
    EXPECT_TRUE(HiddenSaves(tmp.Native()).isEmpty()) << HiddenSaves(tmp.Native()).join(",").toStdString();
}

TEST_F(BaseFileHandlerTest, WriteFailureOfAQtDocumentKeepsTheOldTarget) {
    const std::string target = tmp.Native("flow.xml");
    WriteFile(target, "<Old/>");
    QDomDocument flow = Flow("Big", 400);
    bool saved;
    {
        filetest::FileSizeLimit limit(4096);
        saved = handler.saveDomElement(&flow, Q(target), MXCore::XmlDocQtDomNode);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(target), "<Old/>");
    EXPECT_TRUE(HiddenSaves(tmp.Native()).isEmpty()) << HiddenSaves(tmp.Native()).join(",").toStdString();
    // The failed step and the system's reason.
    EXPECT_TRUE(log.Has("Failed to save XML file: '" + Q(target) + "'. Error string: write: File too large"));
}

TEST_F(BaseFileHandlerTest, WriteFailureOnANewTargetLeavesNothing) {
    const std::string target = tmp.Native("new.xml");
    QDomDocument flow = Flow("Big", 400);
    bool saved;
    {
        filetest::FileSizeLimit limit(1000);
        saved = handler.saveDomElement(&flow, Q(target), MXCore::XmlDocQtDomNode);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(Names(tmp.Native()).isEmpty()) << Names(tmp.Native()).join(",").toStdString();
}

// Each save has a work file of its own: saves of one target from many
// threads all succeed, and the target is one of the documents whole.
TEST_F(BaseFileHandlerTest, ConcurrentSavesOfOneTargetNeverMix) {
    constexpr int kThreads = 40;
    const std::string target = tmp.Native("flow.xml");
    WriteFile(target, "<Old/>");
    std::vector<QDomDocument> flows;
    for (int i = 0; i < kThreads; ++i) flows.push_back(Flow(QString("Flow %1").arg(i), 20 + i));
    std::atomic<int> succeeded{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            if (handler.saveDomElement(&flows[i], Q(target), MXCore::XmlDocQtDomNode)) ++succeeded;
        });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(succeeded, kThreads);
    EXPECT_EQ(Names(tmp.Native()), QStringList{"flow.xml"});
    // One document whole: its name tells which, and all of its elements follow.
    const std::string saved = ReadFile(target);
    QDomDocument read;
    ASSERT_TRUE(read.setContent(QByteArray::fromStdString(saved))) << saved;
    const QString name = read.documentElement().attribute("Name");
    bool numbered = false;
    const int which = name.mid(5).toInt(&numbered);
    ASSERT_TRUE(name.startsWith("Flow ") && numbered && which >= 0 && which < kThreads) << saved;
    EXPECT_EQ(read.documentElement().elementsByTagName("Element").size(), 20 + which) << saved;
    EXPECT_EQ(read.documentElement().text(), flows[which].documentElement().text());
}

// A new target is private; an existing one keeps its permission bits.
TEST_F(BaseFileHandlerTest, SavedFilesAreNewAt0600OrKeepTheirMode) {
    auto modeOf = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
    };
    const mode_t umaskBefore = ::umask(022);
    QDomDocument flow = Flow("Main");
    const std::string fresh = tmp.Native("new.xml");
    EXPECT_TRUE(handler.saveDomElement(&flow, Q(fresh), MXCore::XmlDocQtDomNode));
    EXPECT_EQ(modeOf(fresh), 0600u);
    const std::string shared = tmp.Native("shared.xml");
    WriteFile(shared, "<Old/>");
    ASSERT_EQ(::chmod(shared.c_str(), 0640), 0);
    CoreDocument document("<Ticket/>");
    EXPECT_TRUE(handler.saveDomElement(&document, Q(shared), MXCore::XmlDocCoreDocument));
    EXPECT_EQ(modeOf(shared), 0640u);
    ::umask(umaskBefore);
}

// The hidden file is put in the target's place the way every save is: a
// pipe or a device is written into, a link leads on to the saved file.
TEST_F(BaseFileHandlerTest, SavesWriteThroughPipesDevicesAndLinks) {
    QDomDocument flow = Flow("Main");
    savetest::ExpectWritesThrough(tmp.Native(), [&](const std::string& path) {
        return handler.saveDomElement(&flow, Q(path), MXCore::XmlDocQtDomNode);
    });
}

TEST_F(BaseFileHandlerTest, UnwritableFolderReportsTheFileError) {
    MakeFolder(tmp.Native("locked"));
    const std::string target = tmp.Native("locked/flow.xml");
    Undeletable guard(tmp.Native("locked"), tmp.Native("locked"));
    if (!guard.Ok()) GTEST_SKIP() << guard.Why();
    QDomDocument flow = Flow("Main");
    EXPECT_FALSE(handler.saveDomElement(&flow, Q(target), MXCore::XmlDocQtDomNode));
    std::vector<MXCore::LogMessage> lines = log.Starting("Failed to save XML file: '");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].operation.contains("'. Error string: ")) << lines[0].operation.toStdString();
    EXPECT_FALSE(lines[0].operation.endsWith("Error string: "));
    EXPECT_EQ(lines[0].severity, MXCore::Severity::Assert);
    EXPECT_EQ(lines[0].arguments, QList<QString>{"saveDomElement"});
    // The message names the target, not the work file.
    EXPECT_TRUE(lines[0].operation.startsWith("Failed to save XML file: '" + Q(target) + "'."))
        << lines[0].operation.toStdString();
}

TEST_F(BaseFileHandlerTest, PrewrittenTypeWithoutAHiddenFileFailsAndLeavesTheTarget) {
    const std::string target = tmp.Native("job.xml");
    EXPECT_FALSE(handler.saveDomElement(nullptr, Q(target), static_cast<MXCore::XmlDocType>(7)));
    EXPECT_TRUE(log.Has("Failed to rename XML file: " + Q(tmp.Native(".~#~.")) + QString::number(::getpid()) +
                        ".job.xml"));
    EXPECT_FALSE(Exists(target));

    WriteFile(target, "<Old/>");
    EXPECT_FALSE(handler.saveDomElement(nullptr, Q(target), static_cast<MXCore::XmlDocType>(2)));
    EXPECT_TRUE(
        log.Has("Failed to replace XML file. Try to remove and rename: lstat: No such file or directory"));
    EXPECT_EQ(ReadFile(target), "<Old/>");
}

TEST_F(BaseFileHandlerTest, PrewrittenHiddenFileIsPutInPlace) {
    const std::string target = tmp.Native("list.xml");
    WriteFile(target, "<Old/>");
    WriteFile(
        tmp.Native(MXCore::BaseFileHandler::GetProcessSpecificHiddenPrefix().toStdString() + "list.xml"),
        "<New/>");
    EXPECT_TRUE(handler.saveDomElement(nullptr, Q(target), static_cast<MXCore::XmlDocType>(2)));
    EXPECT_EQ(ReadFile(target), "<New/>");
    EXPECT_EQ(Names(tmp.Native()), QStringList{"list.xml"});
}

TEST_F(BaseFileHandlerTest, FailedRenameIntoANewTargetRemovesTheHiddenFile) {
    Orvanta::FileHandlerTesting::SetFaultHook(
        [](const char* point, const QString&) { return std::string(point) == "rename" ? EACCES : 0; });
    CoreDocument document("<Ticket/>");
    EXPECT_FALSE(handler.saveDomElement(&document, Q(tmp.Native("job.xml")), MXCore::XmlDocCoreDocument));
    EXPECT_TRUE(Names(tmp.Native()).isEmpty()) << Names(tmp.Native()).join(",").toStdString();
}

TEST_F(BaseFileHandlerTest, FailedReplaceDiscardsTheNewContent) {
    // A folder in the target's place cannot be replaced by a file.
    MakeFolder(tmp.Native("flow.xml"));
    WriteFile(tmp.Native("flow.xml/keep"), "kept");
    QDomDocument flow = Flow("Main");
    EXPECT_FALSE(handler.saveDomElement(&flow, Q(tmp.Native("flow.xml")), MXCore::XmlDocQtDomNode));
    EXPECT_TRUE(log.Has("Failed to replace XML file. Try to remove and rename: rename: Is a directory"));
    EXPECT_EQ(ReadFile(tmp.Native("flow.xml/keep")), "kept");
    EXPECT_EQ(Names(tmp.Native()), QStringList{"flow.xml"});
}

TEST_F(BaseFileHandlerTest, ArrivalOfAFileThatAnotherThreadWrites) {
    const std::string file = tmp.Native("job.pdf");
    EXPECT_FALSE(handler.hasArrived(Q(file), 0));
    WriteFile(file, "complete");
    EXPECT_TRUE(handler.hasArrived(Q(file), 0));
    EXPECT_TRUE(handler.hasArrived(Q(file), 0.05));
    EXPECT_FALSE(ArrivedAcross(file, [&] { WriteFile(file, "complete and then some"); }));
}

TEST_F(BaseFileHandlerTest, ArrivalOfAFolderWatchesItsWholeTreeAcrossThreads) {
    const std::string folder = tmp.Native("job");
    MakeFolder(folder);
    MakeFolder(folder + "/pages");
    WriteFile(folder + "/pages/1.pdf", "one");
    EXPECT_TRUE(handler.hasArrived(Q(folder), 0.01));

    // A file deep inside grows: the folder entries stay the same size.
    EXPECT_FALSE(ArrivedAcross(folder, [&] { WriteFile(folder + "/pages/1.pdf", "one, now longer"); }));
    // A new empty item arrives: the total size stays, the count changes.
    EXPECT_FALSE(ArrivedAcross(folder, [&] { WriteFile(folder + "/pages/2.pdf", ""); }));
    EXPECT_TRUE(handler.hasArrived(Q(folder), 0));
}

TEST_F(BaseFileHandlerTest, LockedFileHasNotArrivedAndIsNotWaitedFor) {
    const std::string file = tmp.Native("job.pdf");
    WriteFile(file, "locked");
    Undeletable lock(tmp.Native(), file);
    if (!lock.Ok() || ::geteuid() != 0) GTEST_SKIP() << "needs the immutable attribute";
    // Asked to watch the file for the hang guard's time: had it waited, that
    // time would have passed, which no load stretches a refusal to.
    const double watch = double(threadtest::kHangGuard.count());
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(handler.hasArrived(Q(file), watch));
    EXPECT_LT(std::chrono::steady_clock::now() - start, threadtest::kHangGuard);
}

TEST_F(BaseFileHandlerTest, CreationDateOfAMissingFileIsNowAndIsReported) {
    // Whole seconds: "now" comes from the coarse clock, which may lag a few
    // milliseconds behind this one across a second's boundary.
    QDateTime before = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 1);
    QDateTime date = handler.getFileCreatedDateTime(QFileInfo(Q(tmp.Native("missing"))));
    QDateTime after = QDateTime::currentDateTime().addSecs(1);
    EXPECT_GE(date, before);
    EXPECT_LE(date, after);
    EXPECT_EQ(date.time().msec(), 0);
    EXPECT_EQ(date.timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(log.Starting("Failed to get file creation date: '").empty());
}

TEST_F(BaseFileHandlerTest, DatesAreSetOnlyWhenValid) {
    const std::string file = tmp.Native("dated");
    WriteFile(file, "x");
    QDateTime modified(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);
    handler.setDateTimeInfo(Q(file), QDateTime(), modified);
    EXPECT_EQ(QFileInfo(Q(file)).lastModified().toUTC(), modified);
    handler.setDateTimeInfo(Q(file), QDateTime(), QDateTime());
    EXPECT_EQ(QFileInfo(Q(file)).lastModified().toUTC(), modified);
}

TEST_F(BaseFileHandlerTest, FontFilesOfAJob) {
    const std::string job = tmp.Native("job");
    MakeFolder(job);
    MakeFolder(job + "/fonts");
    MakeFolder(job + "/fonts/more");
    WriteFile(job + "/page.pdf", "%PDF");
    WriteFile(job + "/fonts/A.TTF", "font");
    WriteFile(job + "/fonts/more/b.otf", "font");
    WriteFile(job + "/fonts/.hidden.ttf", "font");
    WriteFile(job + "/fonts/Suitcase", "font");
    WriteFile(job + "/fonts/Lower", "font");
    WriteFile(job + "/fonts/README", "text");
    std::string out;
    ASSERT_TRUE(
        tooltest::RunTool("python3 -c \"import os; os.setxattr('" + job + "/fonts/Suitcase', " +
                              "'user.com.apple.FinderInfo', b'ffilDMOV' + bytes(24)); os.setxattr('" + job +
                              "/fonts/Lower', 'user.com.apple.FinderInfo', b'FFIlMOVR' + bytes(24))\" 2>&1",
                          out))
        << out;
    QStringList found = handler.getFontFiles(Q(job));
    found.sort();
    EXPECT_EQ(found, QStringList({Q(job + "/fonts/A.TTF"), Q(job + "/fonts/Suitcase"),
                                  Q(job + "/fonts/more/b.otf")}));
    EXPECT_TRUE(handler.getFontFiles(Q(job + "/fonts/A.TTF")).isEmpty());
}

TEST_F(BaseFileHandlerTest, FontSearchFollowsLinksButNeverLoops) {
    const std::string job = tmp.Native("job");
    MakeFolder(job);
    MakeFolder(job + "/sub");
    WriteFile(job + "/sub/f.ttf", "font");
    filetest::MakeLink(job, job + "/sub/up");
    const std::string other = tmp.Native("other");
    MakeFolder(other);
    WriteFile(other + "/g.pfb", "font");
    filetest::MakeLink(other, job + "/elsewhere");
    QStringList found = handler.getFontFiles(Q(job));
    found.sort();
    EXPECT_EQ(found, QStringList({Q(job + "/elsewhere/g.pfb"), Q(job + "/sub/f.ttf")}));
    // The search state does not outlive a call.
    EXPECT_EQ(handler.getFontFiles(Q(job)).size(), 2);
}

// Assertion and debug reports of the inherited operations reach the core's
// log, not the framework's logger; its error reports stay there.
TEST_F(BaseFileHandlerTest, FrameworkReportsGoToTheCoreLog) {
    Recorder framework;
    EXPECT_FALSE(handler.rename(Q(tmp.Native("missing")), Q(tmp.Native("other"))));
    std::vector<MXCore::LogMessage> lines = log.Starting("File does not exist: ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].severity, MXCore::Severity::Assert);
    EXPECT_EQ(lines[0].arguments, QList<QString>{"FileHandler::rename"});
    handler.LogDebug("debug text", "op");
    ASSERT_TRUE(log.Has("debug text"));
    EXPECT_EQ(log.Lines().back().severity, MXCore::Severity::Debug);
    EXPECT_TRUE(framework.Starting("File does not exist: ").empty());
    handler.LogError("error text", "op");
    EXPECT_TRUE(framework.Has("error text"));
}

}  // namespace
