#include <QFileInfo>

#include "core/runtime/jobfiles/StaticFileManager.h"
#include "core/runtime/logging/ProblemJobInfo.h"

// Filling a ticket's problem details needs the job's code from its name.
namespace MXCore {

void ProblemJobDetails::attachProblemJobInfo(const ProblemJobInfo* info) {
    if (!info) return;
    const auto fill = [](QString& field, const QString& value) {
        if (field.isEmpty()) field = value;
    };
    fill(jobId, StaticFileManager::getPrefix(QFileInfo(info->jobPath).fileName()));
    fill(retryJobPath, info->jobPath);
    fill(problemFlowId, info->flowId);
    fill(problemElementId, info->elementId);
    fill(retryFolderId, info->retryFolderId);
    fill(problemActionId, info->actionId);
    fill(problemMessage, info->problemMessage);
    if (static_cast<int>(logMessage.severity) == 0) logMessage = info->logMessage;
    fill(problemModule, info->problemModule);
    fill(problemTime, info->problemTime);
    status = 0;
}

}  // namespace MXCore
