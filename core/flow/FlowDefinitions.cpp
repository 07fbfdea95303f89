#include "core/flow/FlowDefinitions.h"

namespace MXCore {

namespace {

using Role = FlowDefinitions::Role;

constexpr FlowDefinitions::Definition kDefinitions[] = {
    {FlowDefinitions::HeaderPath, Role::Header, ""},
    {":/Designer/Resources/Flow/Basics/xml_FolderDefaults.xml", Role::Element, "Folder"},
    {":/Designer/Resources/Flow/Basics/xml_ProblemJobsFolderDefaults.xml", Role::Element,
     "ProblemFilesFolder"},
    {":/Designer/Resources/Flow/Basics/xml_ProblemJobsFolderInjected.xml", Role::Injected,
     "ProblemFilesFolder"},
    {":/Designer/Resources/Flow/Communication/xml_CheckpointDefaults.xml", Role::Element, "Checkpoint"},
    {":/Designer/Resources/Flow/Communication/xml_CheckpointInjected.xml", Role::Injected, "Checkpoint"},
    {":/Designer/Resources/Flow/Communication/xml_SubmitPointDefaults.xml", Role::Element, "SubmitPoint"},
    {":/Designer/Resources/Flow/Communication/xml_SubmitPointInjected.xml", Role::Injected, "SubmitPoint"},
    {":/Designer/Resources/Flow/Basics/xml_ConnectionMoveDefaults.xml", Role::Connection, "Move"},
    {":/Designer/Resources/Flow/Basics/xml_ConnectionFilterDefaults.xml", Role::Connection, "Filter"},
    {":/Designer/Resources/Flow/Basics/xml_ConnectionTrafficLightDefaults.xml", Role::Connection,
     "TrafficLight"},
    {":/Designer/Resources/Flow/Basics/xml_ConnectionNoOpDefaults.xml", Role::Connection, "NoOp"},
};

}  // namespace

std::span<const FlowDefinitions::Definition> FlowDefinitions::all() { return kDefinitions; }

QString FlowDefinitions::pathOf(Role role, const QString& kind) {
    for (const Definition& definition : kDefinitions)
        if (definition.role == role && kind == QLatin1String(definition.kind))
            return QString::fromLatin1(definition.path);
    return {};
}

}  // namespace MXCore
