// The two variant-list forms in which a job's logger travels between the
// server and the script executor.
#include <gtest/gtest.h>

#include <QMetaType>
#include <memory>

#include "LoggerTestSupport.h"
#include "core/runtime/services/BaseLogManager.h"
#include "core/services/MarloxLogger.h"

using MXCore::LogMessage;
using MXCore::Severity;

namespace {

// Each field set here has a text of its own, so two fields swapped or dropped on the way change
// the serialized list and show up in a comparison.
ProblemJobInfo* Record() {
    auto* problem = new ProblemJobInfo;
    problem->formattedMessage = "text form";
    problem->logMessage.severity = Severity::Error;
    problem->logMessage.operation = "Failed %1";
    problem->logMessage.arguments = {"x", "y"};
    problem->flowId = "f";
    problem->elementId = "e";
    problem->retryFolderId = "r";
    problem->actionId = "a";
    problem->problemTime = "01.02.2024 09:05:03.007";
    problem->jobPath = "/p";
    problem->problemMessage = "m";
    problem->problemModule = "mod";
    return problem;
}

// Compares what serialize writes; a difference in a field that is not serialized would go
// unnoticed.
bool SameRecord(const ProblemJobInfo& a, const ProblemJobInfo& b) { return a.serialize() == b.serialize(); }

// Both forms end with the same block for the problem record. The server form has 14 values before
// it and the executor form 10, so the block is 35 - 14 = 31 - 10 = 21 values long.
TEST(LoggerTransferTest, FormsHaveTheirLengthsAndTypes) {
    MXCore::SimpleLogManager manager;
    MarloxLogger bare(42, "Own", Job(), nullptr, false, &manager);
    bare.log(Severity::Warning, "w %1", QString("arg"), false);
    const QList<QVariant> server = bare.serialize(true);
    ASSERT_EQ(server.size(), 35);
    EXPECT_EQ(server.at(0).toInt(), 2);
    // The message travels as a template with its arguments beside it at index 3; "arg" is not put
    // in for %1.
    EXPECT_EQ(server.at(2).toString(), "w %1");
    EXPECT_EQ(server.at(3).typeId(), QMetaType::QStringList);
    EXPECT_EQ(server.at(12).typeId(), QMetaType::Bool);
    EXPECT_FALSE(server.at(13).toBool());
    // This logger has no record, yet the form carries the block of a default one, which keeps its
    // length fixed.
    EXPECT_EQ(server.mid(14), ProblemJobInfo().serialize());
    const QList<QVariant> executor = bare.serialize(false);
    ASSERT_EQ(executor.size(), 31);
    EXPECT_EQ(executor.at(0).typeId(), QMetaType::ULongLong);
    EXPECT_EQ(executor.at(0).toULongLong(), 42u);
    EXPECT_EQ(executor.at(1).toString(), "Own");
    EXPECT_EQ(executor.at(2).toString(), "TaskModule");
    // Job sets six fields, and indices 2 to 7 are six places, checked here at both ends.
    EXPECT_EQ(executor.at(7).toString(), "_AB12C_a.pdf");
    EXPECT_FALSE(executor.at(9).toBool());
    EXPECT_EQ(executor.mid(10), ProblemJobInfo().serialize());
}

TEST(LoggerTransferTest, ScriptExecutorFormRoundTrips) {
    MXCore::SimpleLogManager manager;
    // The largest unsigned 64-bit id would turn into -1 if it passed through a signed type
    // anywhere on the way.
    MarloxLogger source(0xFFFFFFFFFFFFFFFFull, "Own", Job(), Record(), true, &manager);
    source.log(Severity::Info, "not carried", false);
    QList<QVariant> values = source.serialize(false);
    // A value after the form shows that reading takes exactly its own 31 values from the front and
    // leaves the rest to the next reader.
    values << QString("behind");
    std::unique_ptr<MarloxLogger> read(MarloxLogger::deserializeForScriptExecutor(values, &manager));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(values, QList<QVariant>{QString("behind")});
    // The source is serialized again because the reading has emptied its values out of the list.
    EXPECT_EQ(read->serialize(false), source.serialize(false));
    EXPECT_TRUE(read->getLastMessage().operation.isEmpty());
    ASSERT_NE(read->getProblemJobInfo(), nullptr);
    EXPECT_TRUE(SameRecord(*read->getProblemJobInfo(), *source.getProblemJobInfo()));

    // The counterpart without a record: ten values are taken, no record is created, and the 21
    // values of the default block remain.
    MarloxLogger bare(3, Job(), nullptr, &manager);
    QList<QVariant> bareValues = bare.serialize(false);
    std::unique_ptr<MarloxLogger> readBare(MarloxLogger::deserializeForScriptExecutor(bareValues, &manager));
    ASSERT_NE(readBare, nullptr);
    EXPECT_EQ(readBare->getProblemJobInfo(), nullptr);
    // Without a record its block stays in the list.
    EXPECT_EQ(bareValues, ProblemJobInfo().serialize());
}

TEST(LoggerTransferTest, ServerFormCarriesMessageFlagAndRecord) {
    MXCore::SimpleLogManager manager;
    MarloxLogger executor(5, "Exec", Job(), Record(), true, &manager);
    // The placeholders and arguments have to arrive separately, so that the receiver can still see
    // the unfilled template.
    executor.log(Severity::Error, "Script failed: %11 %12", QList<QString>{"a", "b"}, false);
    QList<QVariant> values = executor.serialize(true);

    // The receiver starts with another id, another name, an empty job, a default record and a
    // cleared flag, so whatever matches the executor afterwards came from the list.
    MarloxLogger server(6, "Srv", TaskDescription(), new ProblemJobInfo, false, &manager);
    ASSERT_TRUE(server.deserializeForServer(values));
    EXPECT_TRUE(values.isEmpty());
    EXPECT_EQ(MXCore::LogMessageToVariants(server.getLastMessage()),
              MXCore::LogMessageToVariants(executor.getLastMessage()));
    EXPECT_TRUE(server.jobMarkedAsProblem());
    EXPECT_TRUE(SameRecord(*server.getProblemJobInfo(), *executor.getProblemJobInfo()));
    // Identity stays the receiver's.
    EXPECT_EQ(server.serialize(false).at(0).toULongLong(), 6u);
    EXPECT_EQ(server.serialize(false).at(1).toString(), "Srv");
    EXPECT_TRUE(server.getTaskDescription().file.isEmpty());

    // A receiver without a record leaves the block in the list.
    MarloxLogger bare(7, TaskDescription(), nullptr, &manager);
    // A fresh list is needed, as the first one was used up. Of its 35 values the receiver without
    // a record takes 14.
    QList<QVariant> again = executor.serialize(true);
    ASSERT_TRUE(bare.deserializeForServer(again));
    EXPECT_EQ(again, executor.getProblemJobInfo()->serialize());
    EXPECT_EQ(bare.getLastMessage().operation, "Script failed: %11 %12");

    // A false flag clears a set one.
    MarloxLogger clean(8, TaskDescription(), nullptr, &manager);
    // The server's flag is still set from the transfer above, so this list with false at index 13
    // shows that the flag is assigned and not merely added to.
    QList<QVariant> cleared = clean.serialize(true);
    ASSERT_TRUE(server.deserializeForServer(cleared));
    EXPECT_FALSE(server.jobMarkedAsProblem());
}

TEST(LoggerTransferTest, ShortOrBadFormsAreRefusedWhole) {
    MXCore::SimpleLogManager manager;
    MarloxLogger source(5, "Exec", Job(), Record(), true, &manager);
    // 34 is one value short of the full form, and 13 ends just before the flag at index 13. The
    // executor cuts below follow the same idea with 30 and 9.
    for (int cut : {0, 1, 13, 34}) {
        QList<QVariant> server = source.serialize(true).mid(0, cut);
        const QList<QVariant> before = server;
        MarloxLogger target(6, TaskDescription(), new ProblemJobInfo, &manager);
        EXPECT_FALSE(target.deserializeForServer(server)) << cut;
        // A refusal must come before anything is consumed or assigned: the list keeps its values,
        // and the target keeps its empty message and cleared flag.
        EXPECT_EQ(server, before);
        EXPECT_TRUE(target.getLastMessage().operation.isEmpty());
        EXPECT_FALSE(target.jobMarkedAsProblem());
    }
    for (int cut : {0, 1, 9, 30}) {
        QList<QVariant> executor = source.serialize(false).mid(0, cut);
        const QList<QVariant> before = executor;
        EXPECT_EQ(MarloxLogger::deserializeForScriptExecutor(executor, &manager), nullptr) << cut;
        EXPECT_EQ(executor, before);
    }
    // A job id that would wrap is no job id.
    for (const QVariant& id :
         {QVariant(-1), QVariant(qlonglong(-5)), QVariant(1.5), QVariant("-1"), QVariant(QStringList{"1"})}) {
        // All 31 values are present and only the id is replaced, so the refusal can come only from
        // the id. Read as unsigned, -1 would become 18446744073709551615, and 1.5 would lose its
        // fraction.
        QList<QVariant> executor = source.serialize(false);
        executor[0] = id;
        EXPECT_EQ(MarloxLogger::deserializeForScriptExecutor(executor, &manager), nullptr) << id.typeName();
        EXPECT_EQ(executor.size(), 31);
    }
    // A severity beyond 32 bits reads as 0 rather than wrapping.
    for (const QVariant& severity :
         {QVariant(qlonglong(0x100000003LL)), QVariant(qulonglong(0xFFFFFFFFFFFFFFFFull)),
          QVariant(qulonglong(0x80000000u)), QVariant("x")}) {
        // Cut to 32 bits, 0x100000003 would read as 3, a plausible but wrong severity; 0x80000000
        // is one more than a signed 32-bit integer holds. Unlike a bad job id, a bad severity does
        // not refuse the form.
        QList<QVariant> server = source.serialize(true);
        server[0] = severity;
        MarloxLogger target(6, TaskDescription(), nullptr, &manager);
        ASSERT_TRUE(target.deserializeForServer(server));
        EXPECT_EQ(static_cast<int>(target.getLastMessage().severity), 0) << severity.toString().toStdString();
    }
    QList<QVariant> negative = source.serialize(true);
    // A negative number within 32 bits is kept, so the range check must not treat everything below
    // zero as out of range.
    negative[0] = QVariant(qlonglong(-2));
    MarloxLogger asserting(6, TaskDescription(), nullptr, &manager);
    ASSERT_TRUE(asserting.deserializeForServer(negative));
    EXPECT_EQ(asserting.getLastMessage().severity, Severity::Assert);
    QList<QVariant> textId = source.serialize(false);
    // A text that is a whole non-negative number is accepted as an id, in contrast to "-1" above.
    textId[0] = QString("12");
    std::unique_ptr<MarloxLogger> fromText(MarloxLogger::deserializeForScriptExecutor(textId, &manager));
    ASSERT_NE(fromText, nullptr);
    EXPECT_EQ(fromText->serialize(false).at(0).toULongLong(), 12u);
}

}  // namespace
