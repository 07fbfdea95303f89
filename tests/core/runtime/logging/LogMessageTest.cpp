#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "core/runtime/logging/LogMessage.h"
#include "core/runtime/logging/LogRecord.h"
#include "core/runtime/logging/MarloxLogFormatter.h"

using MXCore::Severity;

namespace {

const QString kListTemplate = QStringLiteral("Property '%11' is invalid: %12");
const QString kSingleTemplate = QStringLiteral("Can't copy file '%1' to '%4'");

TEST(LogMessageTest, ListPlaceholdersAreOnlyPercentOneThenADigit) {
    const struct {
        const char* text;
        bool list;
    } cases[] = {{"%11", true},        {"a %19 b", true},   {"%1 and %12", true}, {"%1", false},
                 {"%10", false},       {"%2 %3 %4", false}, {"", false},          {"%%1", false},
                 {"100%1x %1", false}, {"end %1", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(MarloxLogFormatter::ContainsArgumentListPlaceholders(c.text), c.list) << c.text;
    }
}

TEST(LogMessageTest, SeverityTextsRoundTripAndUnknownsAreInfo) {
    const struct {
        int value;
        const char* text;
    } table[] = {{-2, "assert"}, {-1, "debug"}, {1, "info"},     {2, "warning"},
                 {3, "error"},   {4, "start"},  {5, "progress"}, {6, "end"}};
    for (const auto& row : table) {
        EXPECT_EQ(MXCore::SeverityToString(static_cast<Severity>(row.value)), QString(row.text));
        EXPECT_EQ(static_cast<int>(MXCore::StringToSeverity(row.text)), row.value);
    }
    for (int odd : {0, -3, 7, 100}) {
        EXPECT_EQ(MXCore::SeverityToString(static_cast<Severity>(odd)), QStringLiteral("info")) << odd;
    }
    for (const char* text : {"Error", "ERROR", "", " error", "warn"}) {
        EXPECT_EQ(MXCore::StringToSeverity(text), Severity::Info) << text;
    }
}

TEST(LogMessageTest, ListTemplatesPackCommasAsUnderscores) {
    const QList<QString> list{"a", "b,c", ""};
    EXPECT_EQ(MXCore::GetArgumentAsString(list, kListTemplate), QStringLiteral("a,b_c,"));
    EXPECT_EQ(list[1], QStringLiteral("b,c"));  // the caller's list is left alone
    EXPECT_EQ(MXCore::GetArgumentAsList("a,b_c,", kListTemplate), (QList<QString>{"a", "b_c", ""}));
    EXPECT_EQ(MXCore::GetArgumentAsString({}, kListTemplate), QString());
}

TEST(LogMessageTest, SingleTemplatesKeepTheFirstArgumentWhole) {
    EXPECT_EQ(MXCore::GetArgumentAsString({"first,x", "second"}, kSingleTemplate), QStringLiteral("first,x"));
    EXPECT_EQ(MXCore::GetArgumentAsString({}, kSingleTemplate), QString());
    EXPECT_EQ(MXCore::GetArgumentAsList("x,y", kSingleTemplate), (QList<QString>{"x,y"}));
    for (const QString& text : {kListTemplate, kSingleTemplate, QString()}) {
        EXPECT_EQ(MXCore::GetArgumentAsList(QString(), text), (QList<QString>{QString()}))
            << text.toStdString();
    }
}

TEST(LogMessageTest, MessageArgumentsUseTheirOwnTemplateOrTheGivenOne) {
    MXCore::LogMessage message;
    message.operation = kSingleTemplate;
    message.SetArgumentString("p,q", kListTemplate);  // the given text decides, not operation
    EXPECT_EQ(message.arguments, (QList<QString>{"p", "q"}));
    EXPECT_EQ(message.GetArgumentAsString(), QStringLiteral("p"));
    message.operation = kListTemplate;
    EXPECT_EQ(message.GetArgumentAsString(), QStringLiteral("p,q"));
}

MXCore::LogMessage FullMessage() {
    MXCore::LogMessage m;
    m.severity = Severity::Warning;
    m.module = "Mod";
    m.operation = kListTemplate;
    m.ticket = "T";
    m.flow = "F";
    m.element = "E";
    m.user = "U";
    m.folder = "/in";
    m.outfolder = "/out";
    m.file = "a.pdf";
    m.outfile = "b.pdf";
    m.arguments = {"x", "y"};
    return m;
}

TEST(LogMessageTest, RecordsCarryEveryFieldBothWays) {
    LogRecord record;
    EXPECT_EQ(record.recordNumber, 0);
    EXPECT_TRUE(record.arguments.isEmpty());
    record.recordNumber = 5;
    record.hostText = "kept";
    const MXCore::LogMessage message = FullMessage();
    record.assignLogMessage(message, QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 45), Qt::UTC));
    EXPECT_EQ(record.recordNumber, -1);
    EXPECT_EQ(record.time, QStringLiteral("2024-03-05T07:08:09.045"));
    EXPECT_EQ(record.type, QStringLiteral("warning"));
    EXPECT_EQ(record.hostText, QStringLiteral("kept"));
    EXPECT_EQ(record.GetArgumentAsString(), QStringLiteral("x,y"));

    MXCore::LogMessage back;
    record.assignToLogMessage(back);
    EXPECT_EQ(back.severity, message.severity);
    for (const MXCore::LogTextField& field : MXCore::LogTextFields()) {
        QString MXCore::LogTexts::*text = field.field;
        EXPECT_FALSE((message.*text).isEmpty());
        EXPECT_EQ(back.*text, message.*text);
        EXPECT_EQ(record.*text, message.*text);
    }
    EXPECT_EQ(back.arguments, message.arguments);
}

TEST(LogMessageTest, RecordTimeKeepsTheMomentsOwnZone) {
    LogRecord record;
    MXCore::LogMessage message;
    message.severity = static_cast<Severity>(0);
    const QDateTime evening(QDate(2024, 3, 5), QTime(19, 8, 9, 45), QTimeZone(3600 * 5));
    record.assignLogMessage(message, evening);
    EXPECT_EQ(record.time, QStringLiteral("2024-03-05T19:08:09.045"));
    EXPECT_EQ(record.type, QStringLiteral("info"));
    MXCore::LogMessage back;
    back.severity = Severity::Error;
    record.assignToLogMessage(back);
    EXPECT_EQ(back.severity, Severity::Info);  // a 0 comes back as info
}

}  // namespace
