#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

class Flow;

// What a typed property read calculates against; a value-initialised one
// reads the stored text.
struct FieldCalculationInfo {};

// One element or connection of a flow: a handle on its "Object" element.
class VANDREL_EXPORT FlowObject {
public:
    FlowObject() = default;
    FlowObject(const QDomElement& object, const Flow* flow);

    bool isNull() const { return object.isNull(); }
    QString getId() const;
    // "object" for an element, "connection" for a connection.
    QString getClass() const;
    bool hasField(const QString& name) const;
    QString getFieldAsString(const QString& name, const FieldCalculationInfo& info) const;
    // The "Path" property (an automanaged one gives its "AutomanagedPath");
    // empty for an object without one, reported unless quiet.
    QString getFolderPath(bool quiet) const;

private:
    QDomElement field(const QString& name) const;

    QDomElement object;
    // The flow the object belongs to, kept for the operations still to come.
    [[maybe_unused]] const Flow* flow = nullptr;
};

// A flow document: the root "Data" with one "Object" element for each
// element and connection, each with its properties under "Fields".
class VANDREL_EXPORT Flow {
public:
    explicit Flow(const QDomDocument& document);

    // The object with that "Id", or a null object.
    FlowObject getFlowObject(const QString& id) const;
    // The elements (not the connections), in document order.
    QList<FlowObject> getFlowObjects() const;
    // The connections whose "Sourceobject" is id.
    QList<FlowObject> getOutgoingConnections(const QString& id) const;
    // The "Id" of the first element whose folder holds path; empty when none
    // does or path is empty.
    QString findFolderObjectId(const QString& path) const;

private:
    QList<FlowObject> objects(const QString* ofClass) const;

    QDomDocument document;
};

}  // namespace MXCore
