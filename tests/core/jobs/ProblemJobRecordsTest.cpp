// Problem records: the 21-value transfer form, filling details from a
// record, and the details element of a ticket.
#include <gtest/gtest.h>

#include <memory>

#include "../runtime/services/TestHostServices.h"
#include "core/jobs/IJT.h"
#include "core/runtime/logging/ProblemJobInfo.h"
#include "core/xml/SDocument.h"

using MXCore::IJT;
using MXCore::ProblemJobDetails;

namespace {

ProblemJobInfo Sample() {
    ProblemJobInfo info;
    info.formattedMessage = "formatted";
    info.logMessage.severity = MXCore::Severity::Error;
    info.logMessage.module = "Mod";
    info.logMessage.operation = "Failed '%11' '%12'";
    info.logMessage.arguments = {"a,1", "b"};
    info.logMessage.ticket = "t";
    info.logMessage.outfile = "of";
    info.flowId = "F";
    info.elementId = "E";
    info.retryFolderId = "R";
    info.actionId = "A";
    info.problemTime = "05.03.2026 14:07:09.042";
    info.jobPath = "/in/_K3Q7P_a.pdf";
    info.problemMessage = "M";
    info.problemModule = "PM";
    return info;
}

TEST(ProblemJobRecordsTest, TransferFormHas21ValuesAndReadsBack) {
    const ProblemJobInfo info = Sample();
    QList<QVariant> values = info.serialize();
    ASSERT_EQ(values.size(), 21);
    EXPECT_EQ(values[1].toInt(), 3);
    EXPECT_EQ(values[4].toStringList(), (QStringList{"a,1", "b"}));
    EXPECT_EQ(values[13].toString(), QStringLiteral("F"));
    EXPECT_EQ(values[20].toString(), QStringLiteral("PM"));
    values << QStringLiteral("caller's own");
    ProblemJobInfo back;
    ASSERT_TRUE(back.deserialize(values));
    EXPECT_EQ(values, QList<QVariant>{QStringLiteral("caller's own")});
    EXPECT_EQ(back.serialize(), info.serialize());

    // A short list is refused whole and left as it was.
    for (int size : {0, 1, 13, 20}) {
        QList<QVariant> shortList = info.serialize().mid(0, size);
        ProblemJobInfo untouched = Sample();
        EXPECT_FALSE(untouched.deserialize(shortList)) << size;
        EXPECT_EQ(shortList.size(), size);
        EXPECT_EQ(untouched.serialize(), info.serialize());
    }
    // A severity that is no number reads as 0.
    QList<QVariant> odd = info.serialize();
    odd[1] = QStringLiteral("high");
    ASSERT_TRUE(back.deserialize(odd));
    EXPECT_EQ(static_cast<int>(back.logMessage.severity), 0);
}

TEST(ProblemJobRecordsTest, AttachFillsOnlyGaps) {
    const ProblemJobInfo info = Sample();
    ProblemJobDetails details;
    details.problemFlowId = "kept";
    details.pathInProblemJobFolder = "/problems/x";
    details.status = 9;
    details.attachProblemJobInfo(&info);
    EXPECT_EQ(details.jobId, QStringLiteral("K3Q7P"));
    EXPECT_EQ(details.retryJobPath, info.jobPath);
    EXPECT_EQ(details.problemFlowId, QStringLiteral("kept"));
    EXPECT_EQ(details.problemElementId, QStringLiteral("E"));
    EXPECT_EQ(details.problemActionId, QStringLiteral("A"));
    EXPECT_EQ(details.problemModule, QStringLiteral("PM"));
    EXPECT_EQ(details.logMessage.module, QStringLiteral("Mod"));
    EXPECT_EQ(details.pathInProblemJobFolder, QStringLiteral("/problems/x"));
    EXPECT_EQ(details.status, 0u);
    ProblemJobDetails same = details;
    same.attachProblemJobInfo(nullptr);
    EXPECT_EQ(same.jobId, details.jobId);
}

TEST(ProblemJobRecordsTest, DetailsElementRoundTripsThroughTheTicket) {
    std::unique_ptr<IJT> ticket(IJT::createEmptyIJT());
    const ProblemJobInfo info = Sample();
    ProblemJobDetails details;
    details.pathInProblemJobFolder = "/problems/_K3Q7P_a.pdf";
    details.attachProblemJobInfo(&info);
    ASSERT_TRUE(ticket->setProblemJobDetails(details));
    details.problemMessage = "second";
    ASSERT_TRUE(ticket->setProblemJobDetails(details));
    SElement root = ticket->document().documentElement();
    EXPECT_EQ(root.evalToNumber("count(/IJT/Master/ProblemJobDetails)"), 1.0);
    EXPECT_EQ(root.evalToString("string(/IJT/Master/ProblemJobDetails/@ProblemMessage)"),
              QStringLiteral("second"));
    EXPECT_EQ(root.evalToString("string(/IJT/Master/ProblemJobDetails/LogMessage/@time)"),
              QStringLiteral("2026-03-05T14:07:09.042"));
    EXPECT_EQ(root.evalToString("string(/IJT/Master/ProblemJobDetails/LogMessage/@argument)"),
              QStringLiteral("a_1,b"));
    EXPECT_EQ(root.evalToNumber("count(/IJT/Master/ProblemJobDetails/LogMessage/@user)"), 0.0);

    ProblemJobDetails back;
    back.jobId = "own";
    ASSERT_TRUE(ticket->getProblemJobDetails(back));
    EXPECT_EQ(back.jobId, QStringLiteral("own"));
    EXPECT_EQ(back.problemMessage, QStringLiteral("second"));
    EXPECT_EQ(back.problemTime, info.problemTime);
    EXPECT_EQ(back.logMessage.severity, MXCore::Severity::Error);
    EXPECT_EQ(back.logMessage.arguments, (QList<QString>{"a_1", "b"}));
    EXPECT_EQ(back.logMessage.outfile, QStringLiteral("of"));

    IJT bare;
    testhost::TakeHostMessages();
    EXPECT_FALSE(bare.setProblemJobDetails(details));
    const auto reports = testhost::TakeHostMessages();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].arguments, QList<QString>{"setProblemJobDetails"});
}

}  // namespace
