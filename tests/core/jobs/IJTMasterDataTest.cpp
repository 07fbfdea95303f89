// Ticket master data: typed elements and their two caches, root attributes,
// the element start time, the active action's flags and new tickets.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "../../support/ToolTestSupport.h"
#include "TicketTestSupport.h"
#include "core/jobs/IJT.h"
#include "core/runtime/logging/ProblemJobInfo.h"
#include "core/xml/SDocument.h"

using flowtest::Messages;
using MXCore::IJT;
using tickettest::Ticket;
using tickettest::WithoutSection;

namespace {

// Reads the text straight from the document, past the ticket's getters and their cached values, so
// a test can compare what is stored with what a getter returns.
QString MasterText(IJT& ticket, const char* name) {
    return ticket.document().documentElement().firstChildElement("Master").firstChildElement(name).value();
}

// Sets a Master element's text behind the ticket's back.
void PutMasterText(IJT& ticket, const char* name, const QString& text) {
    SElement master = ticket.document().documentElement().firstChildElement("Master").toElement();
    SElement element = master.firstChildElement(name).toElement();
    // The element is made only when absent, so a second call overwrites the text instead of adding
    // a twin. Master itself is not created and must already exist.
    if (element.isNull()) {
        element = ticket.document().createElement(name, nullptr);
        master.appendChild(element);
    }
    element.setData(text);
}

}  // namespace

TEST(IJTMasterDataTest, ElementsWriteTextAndReadBackByType) {
    auto ticket = Ticket();
    ticket->setOriginalFileName("in.pdf");
    ticket->setOriginalPath("/hot/in.pdf");
    // A negative count is stored and read back as it is, neither clamped nor refused.
    ticket->setOutputFileCount(-3);
    ticket->setActiveActionId("4");
    ticket->setTimeStamp("T1", "N1");
    EXPECT_EQ(ticket->getOriginalFileName(), "in.pdf");
    EXPECT_EQ(ticket->getOriginalPath(), "/hot/in.pdf");
    EXPECT_EQ(ticket->getOutputFileCount(), -3);
    EXPECT_EQ(ticket->getActiveActionId(), "4");
    // The stamp comes back as the return value and the name that was stored with it through the
    // reference argument.
    QString name;
    EXPECT_EQ(ticket->getTimeStamp(name), "T1");
    EXPECT_EQ(name, "N1");
    ticket->setOriginalFileName("again.pdf");
    // The second setOriginalFileName must replace the text of the existing element. Counting the
    // nodes shows this, since a getter that reads just the first match would not reveal a
    // duplicate.
    EXPECT_EQ(ticket->document()
                  .documentElement()
                  .firstChildElement("Master")
                  .childNodes("OriginalFileName")
                  .size(),
              1);
    EXPECT_EQ(MasterText(*ticket, "OriginalFileName"), "again.pdf");
    ticket->setCheckpointEnterTime();
    EXPECT_TRUE(QDateTime::fromString(ticket->getCheckpointEnterTime(), "dd.MM.yyyy hh:mm:ss.zzz").isValid());
    EXPECT_TRUE(Messages().isEmpty());
}

TEST(IJTMasterDataTest, MalformedNumbersReadAsZero) {
    // The texts sit at the edges of their types: 2147483648 is one more than a 32-bit int holds,
    // and 18446744073709551616 is one more than an unsigned 64-bit number holds. The "-1" must not
    // wrap round to 18446744073709551615.
    const struct {
        const char* element;
        const char* text;
    } cases[] = {{"JobPriority", "abc"},    {"JobPriority", ""},    {"OutputFileCount", "2147483648"},
                 {"OutputFileCount", "x1"}, {"ArrivalStamp", "-1"}, {"ArrivalStamp", "18446744073709551616"}};
    for (const auto& c : cases) {
        // Each case needs a fresh ticket, because priority and arrival stamp are cached after a
        // read and would hide the next text.
        auto ticket = Ticket();
        PutMasterText(*ticket, c.element, c.text);
        const QString element = c.element;
        // All three results are widened to one signed type. A wrapped "-1" would arrive here as
        // -1, which still differs from 0, so the cast cannot hide it.
        const long long value = element == "JobPriority" ? ticket->getPriority()
                                : element == "OutputFileCount"
                                    ? ticket->getOutputFileCount()
                                    : static_cast<long long>(ticket->getArrivalStamp());
        EXPECT_EQ(value, 0) << c.element << " " << c.text;
    }
    EXPECT_TRUE(Messages().isEmpty());
}

TEST(IJTMasterDataTest, PriorityAndArrivalStampAreCachedUntilSetData) {
    auto ticket = Ticket();
    ticket->setPriority(-5);
    // The largest unsigned 64-bit value shows that the stamp passes through neither a signed nor a
    // floating type on its way to text and back.
    ticket->setArrivalStamp(18446744073709551615ull);
    EXPECT_EQ(MasterText(*ticket, "JobPriority"), "-5");
    EXPECT_EQ(MasterText(*ticket, "ArrivalStamp"), "18446744073709551615");
    // The document now says 9 and 10 while the ticket still answers -5 and the old stamp, so the
    // getters must be answering from the cache.
    PutMasterText(*ticket, "JobPriority", "9");
    PutMasterText(*ticket, "ArrivalStamp", "10");
    EXPECT_EQ(ticket->getPriority(), -5);
    EXPECT_EQ(ticket->getArrivalStamp(), 18446744073709551615ull);
    // Without this call an edit made directly in the document stays unseen by the two cached
    // getters. Afterwards they return the document's 9 and 10.
    ticket->setData();
    EXPECT_EQ(ticket->getPriority(), 9);
    EXPECT_EQ(ticket->getArrivalStamp(), 10u);
    // A read fills the cache as well.
    PutMasterText(*ticket, "JobPriority", "11");
    EXPECT_EQ(ticket->getPriority(), 9);
}

TEST(IJTMasterDataTest, WithoutMasterEveryAccessorReportsItsOwnName) {
    auto ticket = WithoutSection("Master");
    ticket->setOriginalFileName("a");
    EXPECT_EQ(Messages(), QStringList{"Missing master section in IJT|setOriginalFileName"});
    EXPECT_EQ(ticket->getOriginalFileName(), "");
    EXPECT_EQ(Messages(), QStringList{"Missing master section in IJT|getOriginalFileName"});
    // A value set beforehand shows that a failed getTimeStamp leaves the caller's variable alone
    // instead of clearing it.
    QString name = "kept";
    EXPECT_EQ(ticket->getTimeStamp(name), "");
    EXPECT_EQ(name, "kept");
    ticket->setCheckpointEnterTime();
    EXPECT_EQ(Messages(), (QStringList{"Missing master section in IJT|getTimeStamp",
                                       "Missing master section in IJT|setCheckpointEnterTime"}));
    // The cache follows the document only: a failed write leaves it unset.
    ticket->setArrivalStamp(7);
    ticket->setPriority(7);
    EXPECT_EQ(ticket->getArrivalStamp(), 0u);
    EXPECT_EQ(ticket->getPriority(), 0);
    // The getters report as well, which shows that they went back to the document: had the failed
    // writes filled the cache with 7, they would have returned it without looking for Master.
    EXPECT_EQ(Messages(), (QStringList{"Missing master section in IJT|setArrivalStamp",
                                       "Missing master section in IJT|setPriority",
                                       "Missing master section in IJT|getArrivalStamp",
                                       "Missing master section in IJT|getPriority"}));
    // Unlike the accessors above, the element time pair stays silent without Master: the write is
    // dropped and the read gives an invalid time.
    ticket->setElementTime("A");
    EXPECT_FALSE(ticket->getElementTime("A").isValid());
    EXPECT_TRUE(Messages().isEmpty());
}

TEST(IJTMasterDataTest, RootAttributesAreWrittenEvenWhenEmpty) {
    auto ticket = Ticket();
    // The element is a handle on the ticket's own node, so writes made later through the ticket
    // show up in it.
    SElement root = ticket->document().documentElement();
    EXPECT_TRUE(ticket->getFlowId().isEmpty());
    ticket->setFlowInfo("", "");
    // isNull tells a missing attribute from an empty one. The flow getters return an empty text in
    // both cases, so the check has to go to the attribute itself.
    EXPECT_FALSE(root.attribute("FlowId").isNull());
    EXPECT_FALSE(root.attribute("FlowName").isNull());
    ticket->setFlowId("F1");
    ticket->setFlowName("Flow one");
    ticket->setCopiedForConnection("C");
    ticket->setCheckTime("now");
    EXPECT_EQ(ticket->getFlowId(), "F1");
    EXPECT_EQ(ticket->getFlowName(), "Flow one");
    EXPECT_EQ(ticket->getCopiedForConnection(), "C");
    EXPECT_EQ(ticket->getCheckTime(), "now");
    ticket->clearCheckTime();
    // Clearing removes the attribute altogether; an empty text left behind would not count as null
    // here.
    EXPECT_TRUE(root.attribute("DeletionCheckTime").isNull());
    EXPECT_TRUE(Messages().isEmpty());
}

TEST(IJTMasterDataTest, ElementTimeIsKeptForOneElementToTheMillisecond) {
    auto ticket = Ticket();
    // The two clock readings bracket the call, so the stored time can be checked without knowing
    // it exactly. The lower bound allows one millisecond of slack.
    const QDateTime before = QDateTime::currentDateTime();
    ticket->setElementTime("A");
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime time = ticket->getElementTime("A");
    ASSERT_TRUE(time.isValid());
    EXPECT_GE(time, before.addMSecs(-1));
    EXPECT_LE(time, after);
    // The last three characters of the stored text are the milliseconds. Comparing them with the
    // time read back shows that parsing did not drop them.
    EXPECT_EQ(time.toString("zzz"), ticket->document()
                                        .documentElement()
                                        .firstChildElement("Master")
                                        .firstChildElement("ActiveElement")
                                        .attribute("Started")
                                        .right(3));
    EXPECT_FALSE(ticket->getElementTime("B").isValid());
    EXPECT_EQ(Messages(), QStringList{"Could not find the start time for the element 'B'|getElementTime"});
    // There is room for one start time only: storing B's replaces A's in the same ActiveElement,
    // so A can no longer be found and the node count stays at 1.
    ticket->setElementTime("B");
    EXPECT_FALSE(ticket->getElementTime("A").isValid());
    // Discards the report caused by asking for A, which would otherwise fail the empty check at
    // the end.
    Messages();
    EXPECT_EQ(
        ticket->document().documentElement().firstChildElement("Master").childNodes("ActiveElement").size(),
        1);

    auto fresh = Ticket();
    // With no start time stored yet, an empty id must not count as a match for the missing
    // element. The result is invalid and nothing is reported.
    EXPECT_FALSE(fresh->getElementTime("").isValid());
    EXPECT_TRUE(Messages().isEmpty());
}

TEST(IJTMasterDataTest, CreateWritesMasterAndFlowAttributes) {
    // Drops family updates left by earlier tests, so that the count at the end covers just the
    // tickets made here.
    testhost::HostFamilies().take();
    const auto flow = flowtest::FlowOf({}, "<Name>Proof</Name>");
    const auto nameless = flowtest::FlowOf({});
    // A null name or id means that the attribute must be absent, not empty. A flow without a name
    // leaves out FlowName, and a null flow leaves out both attributes.
    const struct {
        const MXCore::Flow* flow;
        const char* id;
        const char* name;
    } cases[] = {{flow.get(), "F", "Proof"}, {nameless.get(), "F", nullptr}, {nullptr, nullptr, nullptr}};
    for (const auto& c : cases) {
        std::unique_ptr<IJT> ticket(IJT::createIJT("job.pdf", c.flow, 42));
        SElement root = ticket->document().documentElement();
        EXPECT_EQ(root.attribute("FlowId").isNull(), c.id == nullptr);
        EXPECT_EQ(root.attribute("FlowName").isNull(), c.name == nullptr);
        if (c.id) {
            EXPECT_EQ(ticket->getFlowId(), c.id);
        }
        if (c.name) {
            EXPECT_EQ(ticket->getFlowName(), c.name);
        }
        QStringList master;
        for (const SNode& child : root.firstChildElement("Master").childNodes()) master << child.nodeName();
        // The whole list is compared, so an additional element or a changed order fails as well.
        EXPECT_EQ(master, (QStringList{"OriginalFileName", "ArrivalStamp", "JobPriority", "FamilyID"}));
        EXPECT_EQ(MasterText(*ticket, "OriginalFileName"), "job.pdf");
        EXPECT_EQ(MasterText(*ticket, "ArrivalStamp"), "42");
        EXPECT_EQ(MasterText(*ticket, "JobPriority"), "0");
        EXPECT_EQ(ticket->getState(), MXCore::IJTStateUnknown);
        // Reading the state of a new ticket reports its "Unknown" text, so the messages are
        // emptied before the next round.
        Messages();
    }
    const auto updates = testhost::HostFamilies().take();
    // Each of the three creations sends one update. The first carries an empty job id and an empty
    // family, since neither is known at that point.
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_EQ(updates.front(), std::make_pair(QString(), QString()));
}

// Points the ticket folder, which is static and so shared by the whole process, at a temporary
// one. TearDown resets it before the member dir is destroyed and its folder deleted.
class IJTMasterFiles : public testing::Test {
protected:
    void SetUp() override {
        IJT::setDir(dir.filePath("tickets"));
        Messages();
    }
    void TearDown() override { IJT::setDir(QString()); }
    QTemporaryDir dir;
};

TEST_F(IJTMasterFiles, FlagsOfTheLatestActiveActionSaveTheTicket) {
    std::unique_ptr<IJT> ticket(IJT::createIJT("job.pdf", nullptr, 1));
    // The ticket's own file name is derived from the code in the active file name, so this must be
    // set before the flag setters can save anything.
    ticket->setActiveFileName(dir.filePath("_K3Q7P_job.pdf"));
    ticket->addAction("s", "e1", "/a", "T1", "Normal");
    ticket->addAction("s", "e2", "/b", "T2", "Normal");
    ticket->setActiveActionId("2");
    // A second action under the same id, as after a dropped action.
    SElement list = ticket->document().documentElement().firstChildElement("ActionList").toElement();
    SElement copy = ticket->document().createElement("Action", nullptr);
    copy.setAttribute("Id", "2");
    copy.setAttribute("ObjectId", "e3");
    copy.setAttribute("Type", "T3");
    // Appended last, the copy is the one that counts: with two actions under id 2, the getters and
    // the flags use e3 and pass over e2.
    list.appendChild(copy);
    EXPECT_EQ(ticket->getActiveElementId(), "e3");
    EXPECT_EQ(ticket->getActiveActionType(), "T3");
    EXPECT_FALSE(ticket->failedOnce());
    EXPECT_FALSE(ticket->putOnHold());
    const QString path = ticket->getFileName();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
    // Setting a flag saves the ticket by itself, with no call to save(). The file that was missing
    // just above exists afterwards, even though the value false changes nothing for a reader.
    ticket->setFailedOnce(false);
    EXPECT_EQ(copy.attribute("FailedOnce"), "false");
    EXPECT_FALSE(ticket->failedOnce());
    ASSERT_TRUE(QFileInfo::exists(path));
    ticket->setFailedOnce(true);
    ticket->setPutOnHold();
    EXPECT_TRUE(ticket->failedOnce());
    EXPECT_TRUE(ticket->putOnHold());
    // Opening the file again reads the flags from disk, not from the ticket in memory, so both
    // setters must have saved.
    std::unique_ptr<IJT> saved(IJT::open(path, true, false));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->failedOnce());
    EXPECT_TRUE(saved->putOnHold());
    // The flag text is compared with case: "TRUE" does not count as set.
    copy.setAttribute("FailedOnce", "TRUE");
    EXPECT_FALSE(ticket->failedOnce());
    if (tooltest::RequireTool("xmllint")) {
        std::string out;
        EXPECT_TRUE(tooltest::RunTool("xmllint --noout '" + path.toStdString() + "' 2>&1", out)) << out;
    }
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(IJTMasterFiles, FlagsWithoutActiveActionChangeNothing) {
    std::unique_ptr<IJT> ticket(IJT::createIJT("job.pdf", nullptr, 1));
    ticket->setActiveFileName(dir.filePath("_K3Q7P_job.pdf"));
    ticket->addAction("s", "e1", "/a", "T1", "Normal");
    // The ticket has an action, but none was made active. The snapshot shows that the setters then
    // leave the document untouched, byte for byte, and the missing file shows that they skip the
    // save too.
    const QByteArray before = ticket->document().getContent();
    ticket->setFailedOnce(true);
    ticket->setPutOnHold();
    EXPECT_EQ(ticket->document().getContent(), before);
    EXPECT_FALSE(QFileInfo::exists(ticket->getFileName()));
    EXPECT_EQ(ticket->getActiveElementId(), "");
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(IJTMasterFiles, ActualFileFallsBackToTheProblemJobCopy) {
    std::unique_ptr<IJT> ticket(IJT::createIJT("job.pdf", nullptr, 1));
    const QString active = dir.filePath("_K3Q7P_job.pdf");
    const QString problem = dir.filePath("problem/_K3Q7P_job.pdf");
    ticket->setActiveFileName(active);
    // Neither file exists yet, so the active name is returned as it is. The caller gets a path,
    // not a promise that something lies there.
    EXPECT_EQ(ticket->getActualFileName(), active);
    MXCore::ProblemJobDetails details;
    details.pathInProblemJobFolder = problem;
    ticket->setProblemJobDetails(details);
    // Knowing the problem path is not enough: the copy must exist on disk before it is chosen.
    EXPECT_EQ(ticket->getActualFileName(), active);
    // QFile::open does not create folders, so the parent has to be made first.
    QDir().mkpath(dir.filePath("problem"));
    QFile file(problem);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(ticket->getActualFileName(), problem);
    QFile original(active);
    ASSERT_TRUE(original.open(QIODevice::WriteOnly));
    original.close();
    // With both files present the active one wins, so the copy serves only while the active file
    // is missing.
    EXPECT_EQ(ticket->getActualFileName(), active);
    EXPECT_TRUE(Messages().isEmpty());
}
