#include <QFileInfo>

#include "core/flow/Flow.h"
#include "core/jobs/IJT.h"
#include "core/runtime/jobfiles/StaticFileManager.h"
#include "core/runtime/logging/ProblemJobInfo.h"
#include "core/vocabulary/XMLValues.h"

// The job-file operations that read a ticket stand with the ticket.
namespace MXCore {

namespace {

// The ticket's copy in a problem-jobs folder, when it names one that exists.
bool HasExistingProblemCopy(const IJT& ticket) {
    ProblemJobDetails details;
    if (!ticket.getProblemJobDetails(details)) return false;
    return !details.pathInProblemJobFolder.isEmpty() && QFileInfo::exists(details.pathInProblemJobFolder);
}

}  // namespace

bool StaticFileManager::isExistingProblemJob(const IJT* ticket) {
    return ticket && HasExistingProblemCopy(*ticket);
}

bool StaticFileManager::fileIsAccessible(const IJT* ticket) {
    if (!ticket) return false;
    const QString active = ticket->getActiveFileName();
    if (!QFileInfo::exists(active) && !HasExistingProblemCopy(*ticket)) return false;
    return !getPrefix(QFileInfo(active).fileName()).isEmpty();
}

int StaticFileManager::getJobState(const IJT* ticket, const Flow* flow) {
    if (!ticket || !flow || !fileIsAccessible(ticket)) return 0;
    if (HasExistingProblemCopy(*ticket)) return 2;
    const QString folderId = flow->findFolderObjectId(ticket->getActiveFileName());
    if (folderId.isEmpty()) return 1;
    if (!flow->getOutgoingConnections(folderId).isEmpty()) return 2;
    const QString type = flow->getFlowObject(folderId).getFieldAsString(QStringLiteral("Type"), {});
    return type == XMLValues::RECYCLEBIN || type == XMLValues::ARCHIVEHIERARCHY ? 2 : 1;
}

}  // namespace MXCore
