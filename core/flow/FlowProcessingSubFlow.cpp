// The flow for processing one element alone.
#include "core/flow/Flow.h"

#include <QSet>

#include "core/vocabulary/XMLKey.h"

namespace MXCore {

namespace {

const QSet<QString>& DesignAreaSet() {
    static const QSet<QString> names{"ElementDescription", "ElementIcon", "Ypos", "Xpos", "Category"};
    return names;
}

const QSet<QString>& HeaderRemovals() {
    static const QSet<QString> names{"Description",      "TimeStamp",
                                     "FlowFolder",       "LastObjId",
                                     "Locked",           "AutomanagedCounter",
                                     "ImagePath",        "HeaderImagePath",
                                     "MarkerImage",      "AdvancedTuningEnabled",
                                     "TimeOfDayWindow",  "AllowFromHour",
                                     "AllowToHour",      "DayOfWeekWindow",
                                     "AllowFromDay",     "AllowToDay",
                                     "DayOfMonthWindow", "Day",
                                     "RelativeTo"};
    return names;
}

const QSet<QString>& ElementRemovals() {
    static const QSet<QString> names = DesignAreaSet() + QSet<QString>{"Keywords",
                                                                       "DispositionInElementPane",
                                                                       "SubcategoryInElementPane",
                                                                       "PositionInElementPane",
                                                                       "Tooltip",
                                                                       "IncomingConnections",
                                                                       "OutgoingConnections",
                                                                       "DisplayName",
                                                                       "Version",
                                                                       "ScriptFunctions",
                                                                       "ExecutionMode",
                                                                       "NumberOfSlots",
                                                                       "ExecutionGroup",
                                                                       "PerformanceTuning",
                                                                       "IdleAfterJob",
                                                                       "Description",
                                                                       "Compatibility",
                                                                       "SupportInfo",
                                                                       "AppDiscovery",
                                                                       "FlowUpgradeWarning",
                                                                       "UpgradeMaximumVersion",
                                                                       "Connections",
                                                                       "ObsoleteProperties",
                                                                       "ObsoleteConnectionProperties"};
    return names;
}

const QSet<QString>& NeighbourRemovals() {
    static const QSet<QString> names = DesignAreaSet() + QSet<QString>{"MinimumFileSize",
                                                                       "ScanEvery",
                                                                       "TimeOfDayWindow",
                                                                       "AllowFromHour",
                                                                       "AllowToHour",
                                                                       "DayOfWeekWindow",
                                                                       "AllowFromDay",
                                                                       "AllowToDay",
                                                                       "DayOfMonthWindow",
                                                                       "Day",
                                                                       "RelativeTo",
                                                                       "AttachHierarchyInfo",
                                                                       "IncludeFolderName",
                                                                       "AttachEmailAddresses",
                                                                       "AttachEmailBodyText",
                                                                       "JobState",
                                                                       "FlowStage",
                                                                       "SetJobPriority",
                                                                       "SetJobPrivateData",
                                                                       "StripUnikName",
                                                                       "DuplicateLogic",
                                                                       "MiniStat",
                                                                       "SkipTheseFolders",
                                                                       "LeaveOriginalsListPathExported",
                                                                       "LeaveOriginalsIgnoreUpdates"};
    return names;
}

const QSet<QString>& ConnectionRemovals() {
    static const QSet<QString> names{"ElementDescription", "CorneringFactor"};
    return names;
}

const QSet<QString>& TooltipOnly() {
    static const QSet<QString> names{"Tooltip"};
    return names;
}

const QSet<QString>& ElementAttributes() {
    static const QSet<QString> names{"Tooltip", "DetailedInfo", "SelectFromLibMes", "Default"};
    return names;
}

}  // namespace

Flow* Flow::createProcessingSubFlow(const QString& elementId) const {
    std::unique_ptr<Flow> sub(createEmptyFlow(getId()));
    sub->setFlowName(getFlowName());
    sub->getHeader().cleanupIrrelevantData(HeaderRemovals(), TooltipOnly());
    sub->createFlowObject(getFlowObject(elementId))
        .cleanupIrrelevantData(ElementRemovals(), ElementAttributes());
    const auto copyNeighbours = [&](const QList<FlowObject>& connections, const QString& otherEnd) {
        for (const FlowObject& connection : connections) {
            const QString neighbour = connection.getFieldAsString(otherEnd, {});
            sub->createFlowObject(getFlowObject(neighbour))
                .cleanupIrrelevantData(NeighbourRemovals(), TooltipOnly());
            sub->createFlowObject(connection).cleanupIrrelevantData(ConnectionRemovals(), TooltipOnly());
        }
    };
    copyNeighbours(getIncomingConnections(elementId), XMLKey::SOURCEOBJECT);
    copyNeighbours(getOutgoingConnections(elementId), XMLKey::DESTOBJECT);
    return sub.release();
}

}  // namespace MXCore
