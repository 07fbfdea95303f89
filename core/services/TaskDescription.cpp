#include "core/services/TaskDescription.h"

#include <QFileInfo>

#include "core/flow/Flow.h"
#include "core/flow/FlowObject.h"
#include "core/jobs/IJT.h"
#include "core/runtime/jobfiles/StaticFileManager.h"

namespace {

void SetJobPath(TaskDescription& description, const QString& path) {
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    description.file = info.fileName();
    description.ticket = MXCore::StaticFileManager::getPrefix(description.file);
    description.folder = info.absolutePath();
}

}  // namespace

TaskDescription TaskDescription::createTaskDescription(const QString& module, const MXCore::IJT* ticket,
                                                       const MXCore::Flow* flow) {
    TaskDescription description;
    description.module = module;
    QString elementId;
    if (ticket) {
        const MXCore::IJTAction action = ticket->getActiveAction();
        QString path = action.getProperty(QStringLiteral("SourceFileName"));
        if (path.isEmpty()) path = ticket->getActiveFileName();
        SetJobPath(description, path);
        elementId = action.getProperty(QStringLiteral("ObjectId"));
    }
    if (flow) {
        description.flow = flow->getFlowName();
        if (!elementId.isEmpty()) {
            const MXCore::FlowObject object = flow->getFlowObject(elementId);
            if (!object.isNull())
                description.element =
                    object.getFieldAsString(QStringLiteral("Name"), MXCore::FieldCalculationInfo{});
        }
    }
    return description;
}

TaskDescription TaskDescription::getUpdatedTaskDescription(const TaskDescription& description,
                                                           const QString& path) {
    TaskDescription updated;
    updated.module = description.module;
    updated.flow = description.flow;
    updated.element = description.element;
    SetJobPath(updated, path);
    return updated;
}
