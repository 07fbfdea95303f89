#include "core/runtime/logging/LogRecord.h"

#include <QCalendar>
#include <QDateTime>

void LogRecord::SetArgumentString(const QString& argumentText, const QString& messageText) {
    arguments = MXCore::GetArgumentAsList(argumentText, messageText);
}

QString LogRecord::GetArgumentAsString() const { return MXCore::GetArgumentAsString(arguments, operation); }

void LogRecord::assignLogMessage(const MXCore::LogMessage& message, const QDateTime& moment) {
    recordNumber = -1;
    time =
        moment.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"), QCalendar(QCalendar::System::Gregorian));
    type = MXCore::SeverityToString(message.severity);
    static_cast<MXCore::LogTexts&>(*this) = message;
    arguments = message.arguments;
}

void LogRecord::assignToLogMessage(MXCore::LogMessage& message) {
    message.severity = MXCore::StringToSeverity(type);
    static_cast<MXCore::LogTexts&>(message) = *this;
    message.arguments = arguments;
}
