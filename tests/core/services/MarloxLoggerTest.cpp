// The per-job logger: completion of messages, the text form, problem
// records, the log manager's calls and task descriptions.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "LoggerTestSupport.h"
#include "core/flow/Flow.h"
#include "core/flow/FlowObject.h"
#include "core/jobs/IJT.h"
#include "core/runtime/services/BaseLogManager.h"
#include "core/services/MarloxLogger.h"

using MXCore::LogMessage;
using MXCore::Severity;

namespace {

// Keeps what the loggers hand over; optionally logs again through a logger
// from inside logMessage, as a host that reports on delivery would.
class KeepingLogManager : public MXCore::BaseLogManager {
public:
    // Holds its own copy of the message, so tests can look at a delivery after the logger has
    // moved on to other messages.
    struct Delivery {
        unsigned long long jobId;
        LogMessage message;
    };

    void logMessage(unsigned long long jobId, const LogMessage& message) override {
        {
            // The lock covers the recording only. Logging the echo comes back into this method on
            // the same thread, and a QMutex is not recursive by default, so holding it any longer
            // would deadlock.
            QMutexLocker hold(&lock);
            deliveries.push_back({jobId, message});
        }
        // The test on the operation ends the recursion after one step: a message is echoed once,
        // the echo itself is not.
        if (echo && message.operation != QLatin1String("echo")) echo->log(Severity::Debug, "echo", false);
    }
    void releaseJob(unsigned long long jobId) override {
        QMutexLocker hold(&lock);
        released.push_back(jobId);
    }
    MXCore::ILogInterface* defaultLogger() override { return &fallback; }
    MXCore::ILogInterface* createLogger(const QString&) override { return new MXCore::SimpleLogger; }
    MXCore::ILogInterface* createLogger(unsigned long long, const QString&) override {
        return new MXCore::SimpleLogger;
    }

    QMutex lock;
    std::vector<Delivery> deliveries;
    std::vector<unsigned long long> released;
    // Null means no echo; the concurrency test points it at its shared logger.
    MXCore::ILogInterface* echo = nullptr;
    MXCore::SimpleLogger fallback;
};

// A fixed moment in UTC whose day, month, hour, minute, second and milliseconds all need leading
// zeros, and whose day and month differ, so missing padding or a swapped order shows in the text.
QDateTime Moment() { return QDateTime(QDate(2024, 2, 1), QTime(9, 5, 3, 7), QTimeZone::utc()); }

TEST(MarloxLoggerTest, TextFormHeadLineAlone) {
    LogMessage message;
    message.module = "Mover";
    EXPECT_EQ(MarloxLogger::formatMessage(Moment(), message), "01.02.2024 09:05:03.007 info Mover\n");
    message.module.clear();
    message.severity = Severity::Progress;
    // With no module, the space after the severity stays, so the line ends in a blank.
    EXPECT_EQ(MarloxLogger::formatMessage(Moment(), message), "01.02.2024 09:05:03.007 progress \n");
    // The hand-written time agrees with Qt's own writing of it.
    for (const QDateTime& moment : {QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()),
                                    QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc()),
                                    QDateTime(QDate(10000, 1, 2), QTime(1, 2, 3, 4), QTimeZone::utc())}) {
        // Years 1, 9999 and 10000 cover a year that needs padding, the last with four digits, and
        // the first that outgrows them.
        const QString head = MarloxLogger::formatMessage(moment, LogMessage());
        EXPECT_EQ(head, moment.toString("dd.MM.yyyy hh:mm:ss.zzz") + " info \n");
    }
}

TEST(MarloxLoggerTest, TextFormFieldsInOrderWithFilledMessage) {
    LogMessage message;
    message.severity = Severity::Error;
    message.module = "Mover";
    // The marks are out of order on purpose. Filling gives %2 the folder "/in", %3 the outfolder
    // "/out", %4 the outfile "b.pdf" and %5 the user "ann". For %1 the single argument and the
    // file field hold the same text.
    message.operation = "Can't copy file '%1' to file '%4' in folder '%3' for %5 from %2";
    message.arguments = {"a.pdf"};
    message.flow = "F";
    message.element = "E";
    message.ticket = "T";
    message.file = "a.pdf";
    message.folder = "/in";
    message.outfile = "b.pdf";
    message.outfolder = "/out";
    message.user = "ann";
    EXPECT_EQ(MarloxLogger::formatMessage(Moment(), message),
              "01.02.2024 09:05:03.007 error Mover\n"
              "    Message: Can't copy file 'a.pdf' to file 'b.pdf' in folder '/out' for ann from /in\n"
              "    Flow: F\n"
              "    Element: E\n"
              "    Ticket: T\n"
              "    File: a.pdf\n"
              "    Folder: /in\n"
              "    Outfile: b.pdf\n"
              "    Outfolder: /out\n"
              "    User: ann\n");
    // Without an operation there is no Message line, even though an argument is present, and empty
    // fields leave no line behind.
    LogMessage sparse;
    sparse.flow = "F";
    sparse.user = "ann";
    sparse.arguments = {"unused"};
    EXPECT_EQ(MarloxLogger::formatMessage(Moment(), sparse),
              "01.02.2024 09:05:03.007 info \n    Flow: F\n    User: ann\n");
}

TEST(MarloxLoggerTest, JobIdDecidesHowMessagesAreCompleted) {
    KeepingLogManager manager;
    LogMessage base;
    base.module = "X";
    base.flow = "Own flow";
    base.user = "ann";
    {
        // The block ends the life of both loggers before the checks, because the list of released
        // jobs is compared further down.
        MarloxLogger moduleLogger("M", &manager);
        moduleLogger.log(base, false);
        MarloxLogger job(7, Job(), nullptr, &manager);
        job.log(base, false);
        LogMessage empty;
        job.log(empty, false);
    }
    // Stops the test on a wrong count, since the checks below index into the list.
    ASSERT_EQ(manager.deliveries.size(), 3u);
    // Job id 0: only the module changes, to the logger's own.
    const LogMessage& first = manager.deliveries[0].message;
    EXPECT_EQ(manager.deliveries[0].jobId, 0u);
    EXPECT_EQ(first.module, "M");
    EXPECT_EQ(first.flow, "Own flow");
    EXPECT_TRUE(first.ticket.isEmpty() && first.file.isEmpty());
    // A job: the message's own members stay, empty ones come from the task.
    const LogMessage& second = manager.deliveries[1].message;
    EXPECT_EQ(manager.deliveries[1].jobId, 7u);
    EXPECT_EQ(second.module, "X");
    EXPECT_EQ(second.flow, "Own flow");
    EXPECT_EQ(second.ticket, "AB12C");
    EXPECT_EQ(second.element, "Mover 1");
    EXPECT_EQ(second.folder, "/jobs/in");
    EXPECT_EQ(second.file, "_AB12C_a.pdf");
    EXPECT_EQ(second.user, "ann");
    const LogMessage& third = manager.deliveries[2].message;
    // An empty message takes its members from the task, but user, outfile and outfolder stay
    // empty, as the task has nothing to offer for them.
    EXPECT_EQ(third.module, "TaskModule");
    EXPECT_EQ(third.flow, "Flow 1");
    EXPECT_TRUE(third.user.isEmpty() && third.outfile.isEmpty() && third.outfolder.isEmpty());
    // Only the job's logger is released.
    EXPECT_EQ(manager.released, std::vector<unsigned long long>{7});
}

TEST(MarloxLoggerTest, LogFormsSetSeverityTemplateAndArguments) {
    KeepingLogManager manager;
    MarloxLogger logger(5, Job(), nullptr, &manager);
    LogMessage base;
    // The base carries an argument and a user, so the deliveries show which of its members a log
    // form keeps and which it replaces.
    base.arguments = {"kept"};
    base.user = "bob";
    logger.log(Severity::Error, "T", false);
    logger.log(Severity::Warning, "T5", base, false);
    logger.log(Severity::Info, "T4", QList<QString>{"n1", "n2"}, base, false);
    // This call and the next both pass "a,b" as a single string. Here, with a base message and %11
    // and %12 in the template, it arrives as two arguments, "a" and "b"; in the next, with %1 and
    // no base, it stays whole.
    logger.log(Severity::Info, "List %11 %12", QString("a,b"), base, false);
    logger.log(Severity::Info, "One %1", QString("a,b"), false);
    logger.log(Severity::Debug, "T7", QList<QString>{"x"}, false);
    ASSERT_EQ(manager.deliveries.size(), 6u);
    const LogMessage& slot8 = manager.deliveries[0].message;
    EXPECT_EQ(slot8.severity, Severity::Error);
    EXPECT_EQ(slot8.operation, "T");
    EXPECT_TRUE(slot8.arguments.isEmpty());
    EXPECT_EQ(slot8.module, "TaskModule");
    EXPECT_EQ(slot8.file, "_AB12C_a.pdf");
    EXPECT_EQ(manager.deliveries[1].message.arguments, QList<QString>{"kept"});
    EXPECT_EQ(manager.deliveries[1].message.user, "bob");
    // A list given in the call replaces the base's "kept"; it is not appended to it.
    EXPECT_EQ(manager.deliveries[2].message.arguments, (QList<QString>{"n1", "n2"}));
    EXPECT_EQ(manager.deliveries[3].message.arguments, (QList<QString>{"a", "b"}));
    EXPECT_EQ(manager.deliveries[4].message.arguments, QList<QString>{"a,b"});
    EXPECT_EQ(manager.deliveries[5].message.severity, Severity::Debug);
    EXPECT_EQ(manager.deliveries[5].message.arguments, QList<QString>{"x"});
    EXPECT_EQ(logger.getLastMessage().operation, "T7");
    EXPECT_EQ(logger.getModule(), "TaskModule");
    EXPECT_EQ(logger.getJob(), "_AB12C_a.pdf");
    // The re-send hands over the stored message again.
    logger.log(false);
    ASSERT_EQ(manager.deliveries.size(), 7u);
    EXPECT_EQ(manager.deliveries[6].message.operation, "T7");
}

TEST(MarloxLoggerTest, FlaggedMessageBringsTheProblemRecordUpToDate) {
    KeepingLogManager manager;
    // The pointer goes to the logger and is kept here only to look at the record, which is read
    // while the logger is alive.
    auto* problem = new ProblemJobInfo;
    // Values set beforehand tell the fields apart: a flagged message must clear problemMessage,
    // but leave flowId and retryFolderId as they were.
    problem->problemMessage = "set by the host";
    problem->flowId = "flow-id";
    problem->retryFolderId = "retry";
    MarloxLogger logger(9, Job(), problem, &manager);
    // Logged without the flag, so the record must stay untouched.
    logger.log(Severity::Info, "not recorded", false);
    EXPECT_TRUE(problem->formattedMessage.isEmpty());
    // The window is a second wider on both sides, so that the check doesn't hang on single
    // milliseconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    logger.log(Severity::Error, "Failed: %1", QString("why"), true);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    EXPECT_TRUE(problem->problemMessage.isEmpty());
    EXPECT_EQ(problem->logMessage.operation, "Failed: %1");
    EXPECT_EQ(problem->logMessage.module, "TaskModule");
    EXPECT_EQ(problem->flowId, "flow-id");
    EXPECT_EQ(problem->retryFolderId, "retry");
    const QRegularExpression timeForm("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$");
    // The form is checked first, because text that doesn't fit would parse to an invalid date and
    // the comparison below would say little about the cause.
    ASSERT_TRUE(timeForm.match(problem->problemTime).hasMatch()) << problem->problemTime.toStdString();
    const QDateTime recorded = QDateTime::fromString(problem->problemTime, "dd.MM.yyyy hh:mm:ss.zzz");
    EXPECT_TRUE(recorded >= before && recorded <= after) << problem->problemTime.toStdString();
    // The formatted text must begin with the very same time as problemTime, down to the
    // millisecond, so two separate readings of the clock would not do.
    EXPECT_TRUE(problem->formattedMessage.startsWith(problem->problemTime + " error TaskModule\n"));
    EXPECT_TRUE(problem->formattedMessage.contains("    Message: Failed: why\n"));
    // A logger without a record changes only its last message.
    MarloxLogger bare(10, Job(), nullptr, &manager);
    bare.log(Severity::Error, "x", true);
    EXPECT_EQ(bare.getProblemJobInfo(), nullptr);
    EXPECT_EQ(bare.getLastMessage().operation, "x");
}

TEST(MarloxLoggerTest, ShouldBeLoggedBySeverity) {
    // The columns plain and debug are the results expected when the second argument is false and
    // true. Negative severities pass only with debug, 1 to 3 pass either way, and 0 and 4 to 7 in
    // neither case, so a simple lower limit can't replace the rule.
    const struct {
        int severity;
        bool plain;
        bool debug;
    } table[] = {{-2, false, true}, {-1, false, true}, {0, false, false}, {1, true, true},
                 {2, true, true},   {3, true, true},   {4, false, false}, {5, false, false},
                 {6, false, false}, {7, false, false}};
    for (const auto& row : table) {
        LogMessage message;
        // The numbers are cast so that the table can go through a whole range without naming each
        // severity.
        message.severity = static_cast<Severity>(row.severity);
        EXPECT_EQ(MarloxLogger::shouldBeLogged(message, false), row.plain) << row.severity;
        EXPECT_EQ(MarloxLogger::shouldBeLogged(message, true), row.debug) << row.severity;
    }
}

TEST(MarloxLoggerTest, ClonesAndCreatedLoggers) {
    KeepingLogManager manager;
    auto* problem = new ProblemJobInfo;
    problem->actionId = "a1";
    {
        // The flag after the problem record marks the job as a problem from the start, which the
        // clone has to take over.
        MarloxLogger source(3, "Own", Job(), problem, true, &manager);
        // Gives the source a last message; without it, the clone's empty one below would prove
        // nothing.
        source.log(Severity::Info, "last", false);
        std::unique_ptr<MarloxLogger> copy(source.clone());
        ASSERT_NE(copy->getProblemJobInfo(), nullptr);
        // The clone gets its own record, so changing the action id there leaves the source's "a1"
        // alone.
        EXPECT_NE(copy->getProblemJobInfo(), problem);
        copy->getProblemJobInfo()->actionId = "changed";
        EXPECT_EQ(problem->actionId, "a1");
        EXPECT_TRUE(copy->getLastMessage().operation.isEmpty());
        EXPECT_TRUE(copy->jobMarkedAsProblem());
        EXPECT_EQ(copy->getTaskDescription().file, Job().file);
        TaskDescription other;
        other.module = "Other";
        // Given a task description, clone uses it in place of the source's, so the module becomes
        // "Other".
        std::unique_ptr<MarloxLogger> moved(source.clone(other));
        EXPECT_EQ(moved->getModule(), "Other");
    }
    // The source and its two clones share job id 3, and each of them releases it when it goes, so
    // a manager must expect several releases for one job.
    EXPECT_EQ(manager.released, (std::vector<unsigned long long>{3, 3, 3}));

    std::unique_ptr<MarloxLogger> created(MarloxLogger::createLogger(5, "M", &manager));
    // The "M" handed to createLogger does not show up as the module: it stays empty here and in
    // the delivered message, until a task description is merged in.
    EXPECT_TRUE(created->getModule().isEmpty());
    created->log(Severity::Info, "t", false);
    EXPECT_TRUE(manager.deliveries.back().message.module.isEmpty());
    // Merging fills gaps only. The first description sets the module but has no file; the second
    // then can't replace "TaskModule" with "ignored", yet its "late.pdf" fills the file that is
    // still empty.
    TaskDescription supplied = Job();
    supplied.file.clear();
    created->mergeTaskDescription(supplied);
    TaskDescription more;
    more.module = "ignored";
    more.file = "late.pdf";
    created->mergeTaskDescription(more);
    EXPECT_EQ(created->getModule(), "TaskModule");
    EXPECT_EQ(created->getJob(), "late.pdf");
    EXPECT_FALSE(created->jobMarkedAsProblem());
    created->markJobAsProblem();
    EXPECT_TRUE(created->jobMarkedAsProblem());
}

// Threads share a logger while the manager logs through it from within its
// delivery: the manager is called without the logger's lock.
TEST(MarloxLoggerTest, ConcurrentLoggingReachesTheManagerWithoutTheLoggerLock) {
    KeepingLogManager manager;
    // The record is there so that flagged messages from several threads update it at the same
    // time.
    MarloxLogger logger(11, Job(), new ProblemJobInfo, &manager);
    manager.echo = &logger;
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&logger, t] {
            // Every tenth message is flagged, 20 of the 200 in each thread, so updates of the
            // problem record mix with plain logging.
            for (int i = 0; i < kEach; ++i)
                logger.log(Severity::Info, "n %11 %12",
                           QList<QString>{QString::number(t), QString::number(i)}, i % 10 == 0);
        });
    }
    // Once all threads have been joined nothing is added any more, so the deliveries can be read
    // below without the manager's lock.
    for (std::thread& thread : threads) thread.join();
    // Four threads with 200 messages each make 800, and each is echoed once, so 1600 deliveries
    // are due.
    ASSERT_EQ(manager.deliveries.size(), size_t(2 * kThreads * kEach));
    int echoes = 0;
    for (const auto& delivery : manager.deliveries) {
        EXPECT_EQ(delivery.message.module, "TaskModule");
        if (delivery.message.operation == "echo") {
            ++echoes;
        } else {
            // An echo is sent without arguments, so a count other than two would mean that
            // messages of different threads, or a message and an echo, got mixed up in the shared
            // logger.
            EXPECT_EQ(delivery.message.arguments.size(), 2);
        }
    }
    EXPECT_EQ(echoes, kThreads * kEach);
}

TEST(MarloxLoggerTest, TaskDescriptionsFromTicketFlowAndPath) {
    // With neither ticket nor flow, only the module can be filled; null is allowed for both.
    const TaskDescription onlyModule = TaskDescription::createTaskDescription("M", nullptr, nullptr);
    EXPECT_EQ(onlyModule.module, "M");
    EXPECT_TRUE(onlyModule.flow.isEmpty() && onlyModule.file.isEmpty() && onlyModule.element.isEmpty());

    // File, ticket and folder are taken from the new path, while module, flow and element stay as
    // given. The ticket is the part between the underscores at the start of the file name:
    // "_XY9Z1_b.pdf" gives "XY9Z1".
    const TaskDescription updated =
        TaskDescription::getUpdatedTaskDescription(Job(), "/data/out/_XY9Z1_b.pdf");
    EXPECT_EQ(updated.module, "TaskModule");
    EXPECT_EQ(updated.flow, "Flow 1");
    EXPECT_EQ(updated.element, "Mover 1");
    EXPECT_EQ(updated.file, "_XY9Z1_b.pdf");
    EXPECT_EQ(updated.ticket, "XY9Z1");
    EXPECT_EQ(updated.folder, "/data/out");
    // An empty path clears file, ticket and folder; the old job's values must not survive it.
    const TaskDescription noPath = TaskDescription::getUpdatedTaskDescription(Job(), QString());
    EXPECT_EQ(noPath.element, "Mover 1");
    EXPECT_TRUE(noPath.file.isEmpty() && noPath.ticket.isEmpty() && noPath.folder.isEmpty());
    // A name without the underscored start is still a valid file, it just yields no ticket.
    const TaskDescription plainName = TaskDescription::getUpdatedTaskDescription(Job(), "/data/plain.pdf");
    EXPECT_EQ(plainName.file, "plain.pdf");
    EXPECT_TRUE(plainName.ticket.isEmpty());

    // A real flow with one object is needed here, as the element's name comes from the object's
    // Name field.
    std::unique_ptr<MXCore::Flow> flow(MXCore::Flow::createEmptyFlow("Printing"));
    MXCore::FlowObject object = flow->createFromXml(
        R"(<Object Class="object" Id="e7"><Fields><Name>Mover 1</Name></Fields></Object>)");
    ASSERT_FALSE(object.isNull());
    std::unique_ptr<MXCore::IJT> ticket(MXCore::IJT::createEmptyIJT());
    // The action carries the id of the flow's object, which ties the ticket to the element, and
    // its path supplies the file "_AB12C_job.pdf", the ticket "AB12C" and the folder "/jobs/hot".
    ticket->addAction("src", object.getProperty("Id"), "/jobs/hot/_AB12C_job.pdf", "Process", "High");
    ticket->setActiveActionId("1");
    const TaskDescription full = TaskDescription::createTaskDescription("Mod", ticket.get(), flow.get());
    EXPECT_EQ(full.module, "Mod");
    EXPECT_EQ(full.file, "_AB12C_job.pdf");
    EXPECT_EQ(full.ticket, "AB12C");
    EXPECT_EQ(full.folder, "/jobs/hot");
    EXPECT_EQ(full.flow, flow->getFlowName());
    EXPECT_EQ(full.element, "Mover 1");
    // Without a flow there is no element; without a ticket no job.
    EXPECT_TRUE(TaskDescription::createTaskDescription("Mod", ticket.get(), nullptr).element.isEmpty());
    // The flow alone doesn't tell which of its objects is at work; that takes the ticket's action.
    EXPECT_TRUE(TaskDescription::createTaskDescription("Mod", nullptr, flow.get()).element.isEmpty());
}

}  // namespace
