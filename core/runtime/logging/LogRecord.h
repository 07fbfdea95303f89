#pragma once

#include <QList>
#include <QString>

#include "core/runtime/VandrelExport.h"
#include "core/runtime/logging/LogMessage.h"

class QDateTime;

// A log message as it is stored or handed to another process: the moment
// and the severity as texts.
struct VANDREL_EXPORT LogRecord : MXCore::LogTexts {
    qint32 recordNumber = 0;  // the store's own; -1 once filled from a message
    QString time;             // "yyyy-MM-ddThh:mm:ss.zzz" in the moment's own zone
    QString type;             // the severity text
    QString hostText;         // the host's own; nothing here reads or fills it
    QList<QString> arguments;

    void SetArgumentString(const QString& arguments, const QString& messageText);
    QString GetArgumentAsString() const;
    void assignLogMessage(const MXCore::LogMessage& message, const QDateTime& moment);
    void assignToLogMessage(MXCore::LogMessage& message);
};
