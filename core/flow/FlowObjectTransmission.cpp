#include <QSharedPointer>
#include <algorithm>

#include "core/flow/FileFilter.h"
#include "core/flow/Flow.h"
#include "core/flow/FlowObject.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/services/BaseProblemProcessManager.h"
#include "core/vocabulary/XMLKey.h"
#include "core/vocabulary/XMLValues.h"

namespace MXCore {

namespace {

const QString kClass = QStringLiteral("Class");
const QString kId = QStringLiteral("Id");
const QString kDestination = QStringLiteral("Destobject");
const QString kPath = QStringLiteral("Path");

bool IsConnection(const FlowObject& object) {
    return object.getProperty(kClass) == QLatin1String("connection");
}
bool IsElement(const FlowObject& object) { return object.getProperty(kClass) == QLatin1String("object"); }

bool IsAllOtherFolders(const FlowObject& connection) {
    return connection.getFieldAsString(XMLKey::INCLUDEFOLDERMASK, {})
               .compare(QLatin1String("All Other Folders"), Qt::CaseInsensitive) == 0;
}

bool HasProblemProcess(const Flow* flow, const QString& elementId) {
    BaseProblemProcessManager* manager = BaseProblemProcessManager::instance();
    return manager && manager->hasProblemProcess(flow->getId(), elementId);
}

bool ConnectionEnabled(const FlowObject& connection) {
    const QString kind = GetFlowObjectType(connection);
    const bool holdable =
        kind == XMLValues::FILTER || kind == XMLValues::MOVE || kind == XMLValues::CONNECTION_TRAFFICLIGHT;
    return !(holdable && connection.getFieldAsString(XMLKey::HOLD, {}) == QLatin1String("Yes"));
}

void ReportNullFlow(const char* operation) {
    _log_assert(QStringLiteral("Flow pointer is null"), QString::fromLatin1(operation));
}

}  // namespace

bool FlowObject::isEnabled() const {
    if (IsConnection(*this)) return ConnectionEnabled(*this);
    if (!IsElement(*this)) return true;
    if (!mFlow) {
        ReportNullFlow("isEnabled");
        return false;
    }
    if (HasProblemProcess(mFlow, getProperty(kId))) return false;
    if (GetFlowObjectType(*this) == XMLValues::FOLDER) return true;
    const QList<FlowObject> connections = mFlow->getOutgoingConnections(getProperty(kId));
    if (connections.isEmpty()) return true;
    const auto passes = [this](const FlowObject& connection) {
        return ConnectionEnabled(connection) &&
               !HasProblemProcess(mFlow, connection.getFieldAsString(kDestination, {}));
    };
    if (GetFlowObjectType(connections.first()) == XMLValues::MOVE)
        return std::any_of(connections.begin(), connections.end(), passes);
    return std::all_of(connections.begin(), connections.end(), passes);
}

FilterResult FlowObject::checkFileFilters(const QFileInfo& item, const IJT* ticket) const {
    FileFilter::Pointer include;
    FileFilter::Pointer exclude;
    FileFilter::getFromActionFileFilters(*this, include, exclude);
    const FilterResult included = include->match(item, ticket);
    if (included != Match) return included;
    switch (exclude->match(item, ticket)) {
        case Failed:
            return Failed;
        case Match:
            return NoMatch;
        case NoMatch:
            break;
    }
    return Match;
}

FilterResult FlowObject::checkFolderFilters(const QFileInfo& item, const QString& relativePath,
                                            bool lastPartIsFolder,
                                            const QList<FlowObject>* siblingConnections,
                                            const IJT* ticket) const {
    FileFilter::Pointer include;
    FileFilter::Pointer exclude;
    FileFilter::getFromActionFolderFilters(*this, include, exclude);
    if (!include && !exclude) return Match;

    QStringList parts = (relativePath.startsWith(u'/') ? relativePath.mid(1) : relativePath).split(u'/');
    if (!lastPartIsFolder) parts.removeLast();

    FilterResult answer = Match;
    if (!parts.isEmpty() && include) {
        const FilterResult first = include->match(QFileInfo(parts.first()), ticket);
        if (first == Failed) return Failed;
        if (first == NoMatch) answer = NoMatch;
    }
    if (!parts.isEmpty() && exclude) {
        for (const QString& part : parts) {
            const FilterResult excluded = exclude->match(QFileInfo(part), ticket);
            if (excluded == Failed) return Failed;
            if (excluded == Match) {
                answer = NoMatch;
                break;
            }
        }
    }
    if (siblingConnections && answer != Match && IsAllOtherFolders(*this)) {
        bool taken = false;
        for (const FlowObject& sibling : *siblingConnections) {
            if (IsAllOtherFolders(sibling)) continue;
            const FilterResult result =
                sibling.checkFolderFilters(item, relativePath, lastPartIsFolder, nullptr, ticket);
            if (result == Failed) return Failed;
            if (result == Match) taken = true;
        }
        if (!taken) answer = Match;
    }
    return answer;
}

FilterResult FlowObject::canTransmit(const QFileInfo& item, const QString& relativePath,
                                     bool lastPartIsFolder, const QList<FlowObject>* siblingConnections,
                                     const IJT* ticket) const {
    if (IsConnection(*this)) {
        const FilterResult folders =
            checkFolderFilters(item, relativePath, lastPartIsFolder, siblingConnections, ticket);
        if (folders == Failed) return Failed;
        const FilterResult files = checkFileFilters(item, ticket);
        if (files == Failed) return Failed;
        return folders == Match && files == Match ? Match : NoMatch;
    }
    if (!IsElement(*this)) return NoMatch;
    if (!mFlow) {
        ReportNullFlow("canTransmit");
        return NoMatch;
    }
    const QList<FlowObject> connections = mFlow->getOutgoingConnections(getProperty(kId));
    for (const FlowObject& connection : connections) {
        const FilterResult result =
            connection.canTransmit(item, relativePath, lastPartIsFolder, &connections, ticket);
        if (result != NoMatch) return result;
    }
    return NoMatch;
}

FilterResult FlowObject::canTransmitFile(const QFileInfo& item, const IJT* ticket,
                                         const QString& relativePath, bool lastPartIsFolder) const {
    return canTransmit(item, relativePath, lastPartIsFolder, nullptr, ticket);
}

FilterResult FlowObject::canTransmitJob(const QFileInfo& item, const IJT* ticket, const QString& relativePath,
                                        bool lastPartIsFolder,
                                        const QList<FlowObject>* siblingConnections) const {
    return canTransmit(item, relativePath, lastPartIsFolder, siblingConnections, ticket);
}

QList<FlowObject> FlowObject::getIncomingConnections() const {
    if (!mFlow) {
        ReportNullFlow("getIncomingConnections");
        return {};
    }
    return mFlow->getIncomingConnections(getProperty(kId));
}

bool FlowObject::canHaveLeaveOriginalsProperty() const {
    const QString kind = GetFlowObjectType(*this);
    if (kind == XMLValues::FOLDER)
        return getFieldAsString(kPath, {}) != QLatin1String("#automanaged#") &&
               getIncomingConnections().isEmpty();
    return kind == XMLValues::MAILRECEIVE || kind == XMLValues::FTPRECEIVE ||
           kind == XMLValues::SUBMITHIERARCHY;
}

bool FlowObject::hasFolderPath() const {
    const QString kind = GetFlowObjectType(*this);
    if (kind == XMLValues::RECYCLEBIN) return getProperty(XMLKey::VERSION).isEmpty();
    return kind == XMLValues::FOLDER || kind == XMLValues::CHECKPOINT || kind == XMLValues::SUBMITPOINT ||
           kind == XMLValues::ARCHIVEHIERARCHY || kind == XMLValues::SUBMITHIERARCHY;
}

QString Flow::getFolderPath(const QString& id) const { return getFlowObject(id).getFolderPath(false); }

QList<FlowObject> Flow::getLeaveOriginalsObjects() const {
    QList<FlowObject> result;
    for (const QString& kind : {XMLValues::MAILRECEIVE, XMLValues::SUBMITHIERARCHY, XMLValues::FOLDER}) {
        for (const FlowObject& object : getFlowObjects(kind)) {
            if (object.canHaveLeaveOriginalsProperty() &&
                object.getFieldAsString(XMLKey::LEAVEORIGINALS, {}) == QLatin1String("Yes"))
                result.append(object);
        }
    }
    result.append(getFlowObjects(XMLValues::FTPRECEIVE));
    return result;
}

}  // namespace MXCore
