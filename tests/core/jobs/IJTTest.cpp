// Job tickets: the new ticket's skeleton, states, names and paths, load and
// save with their failure reports, copies and path rewriting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../support/ToolTestSupport.h"
#include "../runtime/services/TestHostServices.h"
#include "core/jobs/IJT.h"
#include "core/runtime/logging/ProblemJobInfo.h"
#include "core/xml/SDocument.h"

using MXCore::IJT;

namespace {

// Quotes a path for the shell command lines below, so that spaces in it do not split it into
// several arguments.
std::string Q(const QString& path) { return "'" + path.toStdString() + "'"; }

// A file that cannot be opened gives empty bytes, the same as an empty file, so a comparison with
// real content fails in both cases.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, as QFile::open does not. A failed ASSERT ends just this
// helper; the calling test goes on.
void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The first message of the reports since the last call, as "text|operation".
std::string FirstReport() {
    // Taking the messages empties the queue, so reports after the first are lost to later calls. A
    // test that needs them all takes the queue itself.
    const auto reports = testhost::TakeHostMessages();
    if (reports.empty()) return {};
    const auto& m = reports.front();
    // The message text lies in the field operation, and the name of the reporting method is the
    // first argument. value(0) gives an empty text when there are no arguments.
    return (m.operation + "|" + m.arguments.value(0)).toStdString();
}

// Both the ticket folder and the queue of host messages outlive a single test, so SetUp gives each
// test its own folder and an empty queue.
class IJTFiles : public testing::Test {
protected:
    void SetUp() override {
        IJT::setDir(dir.filePath("tickets"));
        testhost::TakeHostMessages();
    }
    void TearDown() override { IJT::setDir(QString()); }
    QTemporaryDir dir;
};

TEST(IJTTest, NewTicketHasItsSkeletonAndUnknownState) {
    std::unique_ptr<IJT> ticket(IJT::createEmptyIJT());
    SElement root = ticket->document().documentElement();
    EXPECT_EQ(root.nodeName(), QStringLiteral("IJT"));
    EXPECT_EQ(root.attribute("IJTVersion"), QStringLiteral("4"));
    EXPECT_EQ(root.attribute("IJTState"), QStringLiteral("Unknown"));
    // Creating a ticket is not a state change, so no time is recorded for it.
    EXPECT_TRUE(root.attribute("StateChanged").isNull());
    QStringList sections;
    for (const SNode& child : root.childNodes()) sections << child.nodeName();
    EXPECT_EQ(sections, (QStringList{"Master", "ActionList", "AuditPool", "OccurrenceList"}));
    // Clears whatever creation reported, so that the first report below belongs to getState.
    testhost::TakeHostMessages();
    EXPECT_EQ(ticket->getState(), MXCore::IJTStateUnknown);
    // The text "Unknown" is what a new ticket holds, yet getState treats it like any unrecognised
    // text: it returns the unknown state and reports the text it found.
    EXPECT_EQ(FirstReport(), "Unknown IJT state: Unknown|getState");
}

TEST(IJTTest, StatesWriteTheirTextsAndReadBackWithCase) {
    std::unique_ptr<IJT> ticket(IJT::createEmptyIJT());
    // States 1 to 4 come back unchanged. Every other value here is written as "Unknown" and read
    // as 5: 0 and 17 both become 5, so the original number is lost.
    const struct {
        int value;
        const char* text;
        int read;
    } cases[] = {{0, "Unknown", 5}, {1, "Moved", 1},   {2, "Copied", 2},  {3, "Processing", 3},
                 {4, "Failed", 4},  {5, "Unknown", 5}, {17, "Unknown", 5}};
    for (const auto& c : cases) {
        // The cast lets in numbers such as 17 that have no text of their own.
        ticket->setState(static_cast<MXCore::IJTState>(c.value));
        EXPECT_EQ(ticket->document().documentElement().attribute("IJTState"), QString::fromLatin1(c.text))
            << c.value;
        EXPECT_EQ(ticket->getState(), c.read) << c.value;
    }
    ticket->document().documentElement().setAttribute("IJTState", QStringLiteral("moved"));
    testhost::TakeHostMessages();
    EXPECT_EQ(ticket->getState(), MXCore::IJTStateUnknown);
    EXPECT_EQ(FirstReport(), "Unknown IJT state: moved|getState");
}

TEST(IJTTest, TicketWithoutMasterHasNoDetails) {
    testhost::TakeHostMessages();
    // A ticket built with the plain constructor has no Master section, unlike one from
    // createEmptyIJT. Each getter then fails and reports once under its own name.
    const IJT empty;
    MXCore::ProblemJobDetails details;
    EXPECT_FALSE(empty.getProblemJobDetails(details));
    EXPECT_TRUE(empty.getActiveFileName().isEmpty());
    const auto reports = testhost::TakeHostMessages();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].arguments, QList<QString>{"getProblemJobDetails"});
    EXPECT_EQ(reports[1].arguments, QList<QString>{"getActiveFileName"});
}

TEST(IJTTest, TicketFileNamesNeedTheJobPrefix) {
    // The code is five capital letters or digits between two underscores at the start of the name:
    // "_K3Q7P_a.pdf" gives K3Q7P.ijt. "_K3Q7_a" is one character short. isPath strips the folder
    // first; without it "/in/_K3Q7P_a.pdf" starts with a slash and is refused.
    const struct {
        const char* name;
        bool isPath;
        const char* ticket;
    } cases[] = {
        {"_K3Q7P_a.pdf", false, "K3Q7P.ijt"}, {"/in/_K3Q7P_a.pdf", true, "K3Q7P.ijt"},
        {"/in/_K3Q7P_a.pdf", false, ""},      {"K3Q7P_a.pdf", false, ""},
        {"_k3q7p_a.pdf", false, ""},          {"_K3Q7_a", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IJT::formatFileName(c.name, c.isPath), QString::fromLatin1(c.ticket)) << c.name;
}

TEST_F(IJTFiles, LookupsTakeOnlyCodesAndTicketNames) {
    const QString root = dir.filePath("tickets");
    // The subfolder is named after the third character of the code: K3Q7P goes to Q and AB12C to
    // 1. A bare code gets the extension added.
    EXPECT_EQ(IJT::getIJTPath("K3Q7P.ijt"), root + "/Q/K3Q7P.ijt");
    // The lookup itself creates the subfolder, even though no ticket has been saved yet.
    EXPECT_TRUE(QFileInfo(root + "/Q").isDir());
    EXPECT_EQ(IJT::getIJTPath("AB12C"), root + "/1/AB12C.ijt");
    EXPECT_EQ(IJT::getIJTSubdir("K3Q7P.ijt"), root + "/Q");
    // The match covers the whole name and its case. Path parts, lower case, a sixth character, a
    // trailing slash and a trailing line break must each be refused, as the name becomes part of a
    // path.
    for (const char* name : {"", "../../x.ijt", "K3/7P.ijt", "k3q7p.ijt", "K3Q7P.IJT", "K3Q7P.ijt/",
                             "K3Q7PX.ijt", "..Q7P.ijt", "K3Q7P.ijt\n", "K3Q7P\n", ".ijt"}) {
        EXPECT_TRUE(IJT::getIJTPath(name).isEmpty()) << name;
        EXPECT_TRUE(IJT::getIJTSubdir(name).isEmpty()) << name;
        // The old text must be cleared by a failed open, or a caller could go on with the path of
        // an earlier ticket.
        QString resolved = "stale";
        EXPECT_EQ(IJT::open(name, resolved), nullptr);
        EXPECT_TRUE(resolved.isEmpty());
    }
    // Since an accepted lookup creates its subfolder, this listing shows that no refused name left
    // a folder behind.
    EXPECT_EQ(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"1", "Q"}));
}

TEST_F(IJTFiles, SavedTicketLiesInItsSubfolderAndReadsBack) {
    std::unique_ptr<IJT> ticket(IJT::createEmptyIJT());
    ticket->setActiveFileName("/in/_K3Q7P_a.pdf");
    // The ampersand and the angle brackets must be escaped in the file and come back as plain
    // text.
    ticket->setFamilyID("fam & <1>");
    EXPECT_EQ(ticket->getJobId(), QStringLiteral("K3Q7P"));
    // The length fits the pattern dd.MM.yyyy hh:mm:ss.zzz: 10 characters for the date, a space and
    // 12 for the time.
    EXPECT_EQ(ticket->getActiveFileNameTime().size(), 23);
    ASSERT_TRUE(ticket->save());
    const QString path = dir.filePath("tickets/Q/K3Q7P.ijt");
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(ticket->getFileName(), path);
    // Hidden files are listed too, so a temporary file left over from the save would show up here.
    EXPECT_EQ(QDir(dir.filePath("tickets/Q")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"K3Q7P.ijt"});

    if (tooltest::RequireTool("xmllint")) {
        std::string out;
        ASSERT_TRUE(tooltest::RunTool("xmllint --noout " + Q(path) + " 2>&1", out)) << out;
        // Reads the file with a parser other than the program's own, so an error made alike in
        // writing and reading cannot cancel itself out.
        EXPECT_EQ(tooltest::RunCommand(
                      "xmllint --xpath 'concat(name(/*),\"|\",/IJT/@IJTVersion,\"|\",/IJT/@IJTState,"
                      "\"|\",count(/IJT/*),\"|\",name(/IJT/*[3]),\"|\",/IJT/Master/ActiveFileName,"
                      "\"|\",/IJT/Master/FamilyID)' " +
                      Q(path)),
                  "IJT|4|Unknown|4|AuditPool|/in/_K3Q7P_a.pdf|fam & <1>");
    }

    QString resolved;
    // This form takes a ticket name and hands back the full path it found. The one below takes a
    // path directly, as its second argument is true.
    std::unique_ptr<IJT> again(IJT::open("K3Q7P.ijt", resolved));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(resolved, path);
    EXPECT_EQ(again->getActiveFileName(), QStringLiteral("/in/_K3Q7P_a.pdf"));
    EXPECT_EQ(again->getFamilyID(), QStringLiteral("fam & <1>"));
    EXPECT_EQ(again->getActiveFileNameTime(), ticket->getActiveFileNameTime());
    std::unique_ptr<IJT> byPath(IJT::open(path, true, true));
    ASSERT_NE(byPath, nullptr);
    // Writing out the loaded document gives the bytes of the file again, so loading and saving do
    // not alter a ticket bit by bit.
    EXPECT_EQ(byPath->document().getContent(), Read(path));
}

TEST_F(IJTFiles, EveryFailureReportsItsTextAndOperation) {
    const QString foreign = dir.filePath("foreign.ijt");
    // Well-formed XML, but the root name differs in case, so it is refused as foreign and not as a
    // parse error.
    Write(foreign, "<ijt/>");
    const QString broken = dir.filePath("broken.ijt");
    Write(broken, "<IJT><Master></IJT>");
    const QString prefixed = dir.filePath("prefixed.ijt");
    // A root with a namespace prefix is accepted, since its local name is IJT.
    Write(prefixed, "<x:IJT xmlns:x='urn:x'><Master/></x:IJT>");
    const QString missing = dir.filePath("missing.ijt");
    // What the open refuses at once: a folder, a FIFO without a writer.
    const QString folder = dir.filePath("folder.ijt");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = dir.filePath("fifo.ijt");
    // Opening a FIFO for reading normally blocks until a writer appears. The load must refuse it
    // at once, or this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        bool loads;
        std::string report;  // text|operation, starts with it
        MXCore::Severity severity;
    } cases[] = {
        {QString(), false, "", MXCore::Severity::Assert},
        {missing, false, "IJT file does not exist: " + missing.toStdString() + "|load",
         MXCore::Severity::Debug},
        {broken, false, "Parse error: ", MXCore::Severity::Assert},
        {folder, false, "Failed open file: " + folder.toStdString() + "|load", MXCore::Severity::Assert},
        {fifo, false, "Failed open file: " + fifo.toStdString() + "|load", MXCore::Severity::Assert},
        {foreign, false, "The file is not an IJT file: " + foreign.toStdString() + "|load",
         MXCore::Severity::Assert},
        {prefixed, true, "", MXCore::Severity::Assert},
    };
    for (const auto& c : cases) {
        IJT ticket;
        EXPECT_EQ(ticket.load(c.path, false), c.loads) << c.path.toStdString();
        const auto reports = testhost::TakeHostMessages();
        // An empty text means that no report may come at all. That holds for the empty path, which
        // fails silently, and for the prefixed root, which loads; their severity is not checked.
        if (c.report.empty()) {
            EXPECT_TRUE(reports.empty()) << c.path.toStdString();
            continue;
        }
        // The parser's own report may come first.
        bool found = false;
        for (const auto& m : reports) {
            const std::string got = (m.operation + "|" + m.arguments.value(0)).toStdString();
            // rfind with position 0 matches only at the start, so a report that merely contains
            // the text further on does not count.
            if (got.rfind(c.report, 0) != 0) continue;
            found = true;
            EXPECT_EQ(m.severity, c.severity) << got;
            // The parser's wording in the middle is left open; only the start of the report and
            // its end with the file and the operation are fixed.
            if (c.path == broken) {
                EXPECT_NE(got.find(". File: " + broken.toStdString() + "|load"), std::string::npos);
            }
        }
        EXPECT_TRUE(found) << c.report;
    }
    EXPECT_EQ(IJT::open(QString(), true, false), nullptr);
    EXPECT_TRUE(testhost::TakeHostMessages().empty());

    // A ticket without an active file name has no file to save to.
    std::unique_ptr<IJT> ticket(IJT::createEmptyIJT());
    EXPECT_TRUE(ticket->getFileName().isEmpty());
    EXPECT_FALSE(ticket->save());
    EXPECT_EQ(FirstReport(), "Empty IJT file name|saveToFile");
    // A target in a folder that does not exist cannot be written.
    const QString unwritable = dir.filePath("no/such/K3Q7P.ijt");
    // Saving to an explicit path does not create folders, unlike the lookup by ticket name.
    EXPECT_FALSE(ticket->saveToFile(unwritable));
    bool reported = false;
    for (const auto& m : testhost::TakeHostMessages())
        reported |= m.operation == "Failed save file: " + unwritable + " (open: No such file or directory)" &&
                    m.arguments.value(0) == "saveToFile";
    EXPECT_TRUE(reported);

    IJT bare;
    bare.setActiveFileName("/in/_K3Q7P_a.pdf");
    EXPECT_EQ(FirstReport(), "Missing master section in IJT|setActiveFileName");
    EXPECT_TRUE(bare.getActiveFileNameTime().isEmpty());
    EXPECT_EQ(FirstReport(), "Missing master section in IJT|getActiveFileNameTime");
    // getFamilyID is the exception: without Master it returns an empty text and reports nothing.
    EXPECT_TRUE(bare.getFamilyID().isEmpty());
    EXPECT_TRUE(testhost::TakeHostMessages().empty());
}

// The handler may load a ticket itself: the load-save lock is released first.
QString gInnerPath;
// The handler returns nothing, so its result reaches the test through this variable.
bool gInnerLoaded = false;
void LoadFromHandler() {
    if (gInnerPath.isEmpty()) return;
    // The load inside the handler is a quiet one. With true it would notify the families again and
    // so call this handler once more.
    IJT inner;
    gInnerLoaded = inner.load(gInnerPath, false);
}

TEST_F(IJTFiles, FamiliesHearOfNamesFamiliesAndNotifyingLoads) {
    auto& families = testhost::HostFamilies();
    families.take();
    std::unique_ptr<IJT> ticket(IJT::createEmptyIJT());
    ticket->setFamilyID("fam");
    ticket->setActiveFileName("/in/_K3Q7P_a.pdf");
    ASSERT_TRUE(ticket->save());
    using Update = std::pair<QString, QString>;
    // The family is set before the file name, so the first update has no job id yet. Setting the
    // name then sends the pair with both. The save adds no update.
    EXPECT_EQ(families.take(), (std::vector<Update>{{"", "fam"}, {"K3Q7P", "fam"}}));

    const QString path = ticket->getFileName();
    IJT quiet;
    ASSERT_TRUE(quiet.load(path, false));
    EXPECT_TRUE(families.take().empty());

    gInnerPath = path;
    families.hook = LoadFromHandler;
    std::unique_ptr<IJT> opened(IJT::open("K3Q7P.ijt", false, true));
    // The hook is removed before the assertion that can leave the test early; otherwise it would
    // stay in place for the tests that follow.
    families.hook = nullptr;
    gInnerPath.clear();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(gInnerLoaded);
    // A single update shows that only the outer open notified, not the load made inside the
    // handler.
    EXPECT_EQ(families.take(), (std::vector<Update>{{"K3Q7P", "fam"}}));
}

TEST_F(IJTFiles, ConcurrentSavesAndLoadsSeeWholeTickets) {
    std::unique_ptr<IJT> ticket(IJT::createEmptyIJT());
    ticket->setActiveFileName("/in/_K3Q7P_a.pdf");
    // The file must exist before the threads start, or an early reader would count a failure that
    // has nothing to do with concurrency.
    ASSERT_TRUE(ticket->save());
    const QString path = ticket->getFileName();
    std::vector<std::thread> threads;
    // The threads only count failures in an atomic; the check itself is made after all have been
    // joined.
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                // Threads 0 and 2 save, 1 and 3 load, 25 times each, so 50 saves run against 50
                // loads of the same path.
                if (t % 2 == 0) {
                    std::unique_ptr<IJT> own(IJT::createEmptyIJT());
                    // The names differ in length, as 9 and 10 do, so files of different sizes
                    // replace each other. The code stays K3Q7P, so a reader may expect the same
                    // job id from every version.
                    own->setActiveFileName(QString("/in/_K3Q7P_%1.pdf").arg(i));
                    if (!own->saveToFile(path)) ++failures;
                } else {
                    IJT read;
                    if (!read.load(path, false) || read.getJobId() != "K3Q7P") ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    // The names set in the threads sent family updates; they are dropped so that they do not reach
    // another test.
    testhost::HostFamilies().take();
}

TEST(IJTTest, DuplicateIsDeepAndLeavesTheSource) {
    std::unique_ptr<IJT> ticket(IJT::createEmptyIJT());
    ticket->setActiveFileName("/in/_K3Q7P_a.pdf");
    std::unique_ptr<IJT> copy(ticket->duplicate());
    const QByteArray before = ticket->document().getContent();
    EXPECT_EQ(copy->document().getContent(), before);
    // Had the copy shared nodes with the source, this change would show in the source's bytes
    // below.
    copy->setActiveFileName("/out/_K3Q7P_a.pdf");
    EXPECT_EQ(ticket->document().getContent(), before);
    EXPECT_EQ(ticket->getActiveFileName(), QStringLiteral("/in/_K3Q7P_a.pdf"));
}

TEST(IJTTest, UpdatePathReplacesOnlyTheLeadingPrefixWithCase) {
    IJT ticket;
    QString error;
    ASSERT_TRUE(ticket.document().setContent(R"(<IJT P="/jobs/in/x/jobs/in"><Master>
<ActiveFileName>/jobs/in/a.pdf</ActiveFileName><OriginalPath>/jobs/inbox/a.pdf</OriginalPath>
<A V="/Jobs/In/a.pdf"/><B V="/jobs/in"/><C>x/jobs/in</C></Master></IJT>)",
                                             error, false));
    // The prefix must end at a slash or at the end of the text: "/jobs/in/a.pdf" becomes
    // "/done/a.pdf" and "/jobs/in" becomes "/done", while "/jobs/inbox/a.pdf" stays. Attributes
    // and element texts are both covered, and a later "/jobs/in" in the same value is kept.
    ticket.updatePath("/jobs/in", "/done");
    SElement root = ticket.document().documentElement();
    EXPECT_EQ(root.attribute("P"), QStringLiteral("/done/x/jobs/in"));
    EXPECT_EQ(root.evalToString("string(/IJT/Master/ActiveFileName)"), QStringLiteral("/done/a.pdf"));
    EXPECT_EQ(root.evalToString("string(/IJT/Master/OriginalPath)"), QStringLiteral("/jobs/inbox/a.pdf"));
    EXPECT_EQ(root.evalToString("string(/IJT/Master/A/@V)"), QStringLiteral("/Jobs/In/a.pdf"));
    EXPECT_EQ(root.evalToString("string(/IJT/Master/B/@V)"), QStringLiteral("/done"));
    EXPECT_EQ(root.evalToString("string(/IJT/Master/C)"), QStringLiteral("x/jobs/in"));
}

// Run in a process of its own by the test below: the setting is read once,
// at the first state change, and kept.
TEST(IJTTicketLoggingChild, StateChangedFollowsTheFirstRead) {
    const QByteArray on = qgetenv("VANDREL_TICKET_LOGGING");
    // In a normal run the variable is not set, so the test ends here without touching any
    // settings.
    if (on.isEmpty()) return;
    QSettings().setValue("TicketLogging", on == "1");
    QSettings().sync();
    IJT ticket;
    ticket.setState(MXCore::IJTStateMoved);
    // The setting is turned round between the two state changes. If setState read it again, the
    // second result would differ from the first.
    QSettings().setValue("TicketLogging", on != "1");
    QSettings().sync();
    SElement root = ticket.document().documentElement();
    const QString first = root.attribute("StateChanged");
    // Without removing the attribute, a stamp left by the first change could pass for one written
    // by the second.
    root.removeAttribute("StateChanged");
    ticket.setState(MXCore::IJTStateFailed);
    const QString second = root.attribute("StateChanged");
    if (on == "1") {
        EXPECT_EQ(first.size(), 23);
        EXPECT_EQ(second.size(), 23);
    } else {
        EXPECT_TRUE(first.isNull());
        EXPECT_TRUE(second.isNull());
    }
    // New actions read the setting on their own, at the first one: it now
    // holds the opposite value, and keeps it.
    std::unique_ptr<IJT> ticketWithActions(IJT::createEmptyIJT());
    const QString created =
        ticketWithActions->addAction("s", "e", "/a", "T", "Normal").getProperty("Created");
    QSettings().setValue("TicketLogging", on == "1");
    QSettings().sync();
    const QString later = ticketWithActions->addAction("s", "e", "/a", "T", "Normal").getProperty("Created");
    // The expectations are reversed here: with "1" the setting was off when the first action was
    // added, so neither action gets a Created time, though it is on again for the second.
    if (on == "1") {
        EXPECT_TRUE(created.isEmpty());
        EXPECT_TRUE(later.isEmpty());
    } else {
        EXPECT_EQ(created.size(), 23);
        EXPECT_EQ(later.size(), 23);
    }
}

TEST(IJTTest, TicketLoggingOnAndOffInTwoProcesses) {
    for (const char* on : {"1", "0"}) {
        // Each run gets a new folder, so the second child does not find the settings file of the
        // first.
        QTemporaryDir config;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VANDREL_TICKET_LOGGING", on);
        // On Linux QSettings keeps its files below this folder, so the child leaves the user's own
        // settings alone.
        environment.insert("XDG_CONFIG_HOME", config.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The link leads to the running test program and is resolved here, before the child
        // exists. The filter limits the child to the one test, so it does not reach this one and
        // start further processes.
        child.start(QFileInfo("/proc/self/exe").canonicalFilePath(),
                    {"--gtest_filter=IJTTicketLoggingChild.*"});
        // No bound of its own: ctest's guards against a hang.
        ASSERT_TRUE(child.waitForFinished(-1));
        // A failed expectation in the child shows up only as a nonzero exit code, so its merged
        // output is printed to tell which one it was.
        EXPECT_EQ(child.exitCode(), 0) << on << "\n" << child.readAll().toStdString();
    }
}

}  // namespace
