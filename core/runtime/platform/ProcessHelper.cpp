#include "core/runtime/platform/ProcessHelper.h"

#include <QRegularExpression>

#include "base/platform/PProcessTable.h"
#include "core/runtime/platform/PlatformUtilities.h"
#include "core/runtime/platform/ProcessUniqueIds.h"

QString ProcessUniqueId(const PProcessRecord& record) {
    if (record.startSeconds == 0) return QString();
    return QString::number(record.startSeconds) + QChar('_') + QString::number(record.id);
}

QList<QString> ProcessUniqueIds(const std::vector<PProcessRecord>& records) {
    QList<QString> ids;
    for (const PProcessRecord& record : records) {
        QString id = ProcessUniqueId(record);
        if (!id.isEmpty()) ids.append(id);
    }
    return ids;
}

QList<QString> ProcessHelper::parseCommandLine(const QString& commandLine) {
    static const QRegularExpression argument(QStringLiteral("(?:\"([^\"]*)\"(?:\\s|$)|(\\S+)(?:\\s|$))"));
    QList<QString> arguments;
    QRegularExpressionMatchIterator matches = argument.globalMatch(commandLine.trimmed());
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        arguments.append(match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2));
    }
    return arguments;
}

QString ProcessHelper::GetCurrentProcessUniqueId() {
    PProcessRecord record;
    if (!PProcessTable::Read(static_cast<int32_t>(GetCurrentProcessId()), record)) return QString();
    return ProcessUniqueId(record);
}

QList<QString> ProcessHelper::GetAllProcessesUniqueIds() {
    return ProcessUniqueIds(PProcessTable::ReadAll(false));
}
