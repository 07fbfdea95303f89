#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "core/runtime/VandrelExport.h"
#include "core/runtime/logging/LogMessage.h"

// The problem record that a job's logger keeps while the job is processed.
// A default record has every text empty and a message of severity 0.
struct VANDREL_EXPORT ProblemJobInfo {
    QString formattedMessage;
    MXCore::LogMessage logMessage;
    QString flowId;
    QString elementId;
    QString retryFolderId;
    QString actionId;
    QString problemTime;  // "dd.MM.yyyy hh:mm:ss.zzz"
    QString jobPath;
    QString problemMessage;
    QString problemModule;

    // 21 values: the formatted message, the message's 12 values, then the
    // eight texts from flowId on.
    QList<QVariant> serialize() const;
    // Takes 21 values off the front of the list; false, taking nothing and
    // changing nothing, when the list holds fewer.
    bool deserialize(QList<QVariant>& values);
};

namespace MXCore {

// A log message as 12 values: severity, module, message text, arguments,
// then ticket to output file.
VANDREL_EXPORT QList<QVariant> LogMessageToVariants(const LogMessage& message);
// Reads the first 12 values; a value beyond the end reads as empty.
VANDREL_EXPORT LogMessage LogMessageFromVariants(const QList<QVariant>& values);

// Why and where a job failed, as its ticket keeps it.
struct VANDREL_EXPORT ProblemJobDetails {
    QString jobId;
    QString problemFlowId;
    QString problemElementId;
    QString retryFolderId;
    QString problemActionId;
    QString problemTime;
    QString problemModule;
    QString retryJobPath;
    QString problemMessage;
    QString pathInProblemJobFolder;  // the job's copy in a problem-jobs folder
    quint32 status = 0;
    LogMessage logMessage;

    // Fills the empty fields from the record, never pathInProblemJobFolder;
    // status becomes 0. Nothing for a null record.
    void attachProblemJobInfo(const ProblemJobInfo* info);
};

}  // namespace MXCore
