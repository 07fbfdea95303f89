#include "core/runtime/jobfiles/Flow.h"

#include "core/runtime/jobfiles/StaticFileManager.h"
#include "core/runtime/logging/CoreDiagnostics.h"

namespace MXCore {

namespace {

const QString kObject = QStringLiteral("Object");
const QString kFields = QStringLiteral("Fields");
const QString kElementClass = QStringLiteral("object");
const QString kConnectionClass = QStringLiteral("connection");

}  // namespace

FlowObject::FlowObject(const QDomElement& object, const Flow* flow) : object(object), flow(flow) {}

QString FlowObject::getId() const { return object.attribute(QStringLiteral("Id")); }

QString FlowObject::getClass() const { return object.attribute(QStringLiteral("Class")); }

QDomElement FlowObject::field(const QString& name) const {
    return object.firstChildElement(kFields).firstChildElement(name);
}

bool FlowObject::hasField(const QString& name) const { return !field(name).isNull(); }

QString FlowObject::getFieldAsString(const QString& name, const FieldCalculationInfo&) const {
    return field(name).text();
}

QString FlowObject::getFolderPath(bool quiet) const {
    const QDomElement path = field(QStringLiteral("Path"));
    if (path.isNull()) return {};
    QString result = path.text();
    if (result == QLatin1String("#automanaged#")) result = path.attribute(QStringLiteral("AutomanagedPath"));
    if (result.isEmpty() && !quiet)
        _log_assert(QStringLiteral("Invalid folder path"), QStringLiteral("getFolderPath"));
    return result;
}

Flow::Flow(const QDomDocument& document) : document(document) {}

QList<FlowObject> Flow::objects(const QString* ofClass) const {
    QList<FlowObject> found;
    for (QDomElement e = document.documentElement().firstChildElement(kObject); !e.isNull();
         e = e.nextSiblingElement(kObject)) {
        FlowObject object(e, this);
        if (!ofClass || object.getClass() == *ofClass) found.append(object);
    }
    return found;
}

FlowObject Flow::getFlowObject(const QString& id) const {
    for (const FlowObject& object : objects(nullptr)) {
        if (object.getId() == id) return object;
    }
    return {};
}

QList<FlowObject> Flow::getFlowObjects() const { return objects(&kElementClass); }

QList<FlowObject> Flow::getOutgoingConnections(const QString& id) const {
    QList<FlowObject> outgoing;
    for (const FlowObject& connection : objects(&kConnectionClass)) {
        if (connection.getFieldAsString(QStringLiteral("Sourceobject"), {}) == id)
            outgoing.append(connection);
    }
    return outgoing;
}

QString Flow::findFolderObjectId(const QString& path) const {
    if (path.isEmpty()) return {};
    const QString wanted = StaticFileManager::cleanPath(path);
    for (const FlowObject& object : getFlowObjects()) {
        const QString raw = object.getFolderPath(true);
        if (raw.isEmpty()) continue;  // no folder; never the current one
        const QString folder = StaticFileManager::cleanPath(raw);
        if (StaticFileManager::isFirstInSecond(wanted, folder)) return object.getId();
    }
    return {};
}

}  // namespace MXCore
