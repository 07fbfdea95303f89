#pragma once

#include <QString>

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
};

namespace MXCore {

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
};

}  // namespace MXCore
