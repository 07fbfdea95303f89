#pragma once

#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {
class IJT;
class Flow;
}  // namespace MXCore

// Where a job is: the module that logs, the job's unique code, its flow and
// element, and the folder and name of its file. Empty members are unknown.
struct VANDREL_EXPORT TaskDescription {
    QString module;
    QString ticket;  // the five-character code of the file name, or empty
    QString flow;
    QString element;
    QString folder;  // absolute
    QString file;    // with its unique prefix

    // The module, and what the ticket's active action and the flow tell of
    // the job; either may be null. The element needs both.
    static TaskDescription createTaskDescription(const QString& module, const MXCore::IJT* ticket,
                                                 const MXCore::Flow* flow);
    // Module, flow and element of the given one, with the job at that path
    // (nothing of a job for an empty path).
    static TaskDescription getUpdatedTaskDescription(const TaskDescription& description, const QString& path);
};
