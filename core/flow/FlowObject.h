#pragma once

#include <QByteArray>
#include <QDomElement>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <utility>

#include "core/flow/FileFilters.h"
#include "core/flow/FlowObjectField.h"
#include "core/runtime/VandrelExport.h"

namespace MXCore {

class Flow;
class IJT;
class ILogInterface;
class ScriptPackageWrapper;

// What a typed property read calculates against; a value-initialised one
// reads the stored text.
struct VANDREL_EXPORT FieldCalculationInfo {
    const IJT* ticket = nullptr;
    ILogInterface* logger = nullptr;
    QString extraText1;
    QString extraText2;
    bool readOnly = false;
};

// One element, connection or the header of a flow: a handle on its element
// in the flow document with the flow it belongs to (null for a clone or a
// stand-alone element). Copies share the element.
class VANDREL_EXPORT FlowObject {
public:
    FlowObject() = default;
    FlowObject(const QDomElement& element, const Flow* flow);

    const Flow* getFlow() const { return mFlow; }
    bool isNull() const { return mElement.isNull(); }
    const QDomElement& element() const { return mElement; }
    // The flow's id, "_" and the object's id.
    QString getUniqueId() const;
    // A new detached deep copy without a flow.
    FlowObject* clone() const;
    FlowObject clone2() const;
    // The element as the root of its own document, without a declaration.
    QString toXmlString() const;

    QString getProperty(const QString& name) const;
    void setProperty(const QString& name, const QString& value);

    FlowObjectField getField(const QString& tag);
    FlowObjectField getField(const QString& tag, bool withDefault) const;
    QList<FlowObjectField> getFields() const;
    bool hasField(const QString& tag) const;
    bool addField(const FlowObjectField& field);
    FlowObjectField createField(const QString& tag);
    void removeField(const QString& tag);
    void removeAllFields();
    void cleanupIrrelevantData(const QSet<QString>& fieldsToRemove, const QSet<QString>& attributesToRemove);

    // The default of the property for the object's class, from the host's
    // default objects; a lookup that comes back to itself gets a null field.
    static FlowObjectField getDefaultField(const FlowObject* object, const QString& tag);
    static FlowObjectField getDefaultFieldPrivate(const FlowObject* object, const QString& tag);

    QString getFieldAsString(const QString& tag, const FieldCalculationInfo& info) const;
    int getFieldAsInt(const QString& tag, bool* ok, const FieldCalculationInfo& info) const;
    double getFieldAsDouble(const QString& tag, bool* ok, const FieldCalculationInfo& info) const;
    bool getFieldAsBool(const QString& tag, const FieldCalculationInfo& info) const;
    QStringList getFieldAsValues(const QString& tag, QString& type, bool* ok,
                                 const FieldCalculationInfo& info, bool wholeValueFallback) const;
    QStringList getFieldAsValuesOptionalIJT(const QString& tag, QString& type, bool* ok,
                                            const FieldCalculationInfo& info) const;

    // The icon kept as Base64 in the "ElementIcon" property.
    QByteArray extractDefaultElementIcon();
    void putDefaultElementIcon(const QByteArray& icon);
    // Drops the authorisation of every OAuth property.
    void ClearInstanceSpecificFields();
    QList<FlowObject> getOutgoingConnections() const;
    bool hasNonHoldOutgoingConnection() const;
    QStringList getPOP3Accounts() const;

    // The properties in display order, every master before its dependents
    // (hidden, unnamed and repeated properties left out); masters receives
    // each listed tag, true when a listed property names it as its master.
    // The logger may be null.
    QList<FlowObjectField> getSortedFields(ILogInterface* logger, QHash<QString, bool>& masters) const;
    // A master up the property's chain is dynamic; a cycle of masters ends
    // the walk with false.
    bool HasDynamicPredecessor(const QString& tag) const;
    // The property's chain of masters is relevant and its own condition holds
    // on its master's value; a property on a cycle of masters is not
    // relevant. dynamicValues holds the values calculated for dynamic
    // properties.
    bool CheckDependencyRecursively(const FlowObjectField& field,
                                    const std::optional<QHash<QString, QString>>& dynamicValues,
                                    ILogInterface* logger) const;
    static bool CheckDependency(const QString& masterValue, const QString& masterType,
                                const QString& dependencyValue, const QString& condition);

    // A connection on hold, an element with a problem process or whose
    // connections cannot pass a job on, is not enabled.
    bool isEnabled() const;
    // The include, then the exclude file filter of a connection.
    FilterResult checkFileFilters(const QFileInfo& item, const IJT* ticket) const;
    // The folder parts of relativePath through the connection's folder
    // filters; under "All Other Folders" a folder no sibling takes passes.
    FilterResult checkFolderFilters(const QFileInfo& item, const QString& relativePath, bool lastPartIsFolder,
                                    const QList<FlowObject>* siblingConnections, const IJT* ticket) const;
    // A connection: its folder and file filters; an element: the first of its
    // outgoing connections that does not refuse.
    FilterResult canTransmit(const QFileInfo& item, const QString& relativePath, bool lastPartIsFolder,
                             const QList<FlowObject>* siblingConnections, const IJT* ticket) const;
    FilterResult canTransmitFile(const QFileInfo& item, const IJT* ticket, const QString& relativePath,
                                 bool lastPartIsFolder) const;
    FilterResult canTransmitJob(const QFileInfo& item, const IJT* ticket, const QString& relativePath,
                                bool lastPartIsFolder, const QList<FlowObject>* siblingConnections) const;
    QList<FlowObject> getIncomingConnections() const;
    bool canHaveLeaveOriginalsProperty() const;
    bool hasFolderPath() const;

    // The "Path" property (an automanaged one gives its "AutomanagedPath");
    // empty for an object without one, reported unless quiet.
    QString getFolderPath(bool quiet) const;

    // Adds the properties of an object description ("Object" with its
    // "Fields") until one is refused.
    bool injectPropertiesFromXML(const QString& objectDescription);
    // Rebuilds a scripted element's properties from the generic script
    // element's description and the package's declaration; the element's
    // name, description, debug settings, abort timeout, package path,
    // position and icon stay, and with keepValues the user's values of the
    // script's own properties too.
    bool injectScriptProperties(const ScriptPackageWrapper& package, const QString& scriptElementDescription,
                                bool keepValues);
    // Adds the connection properties the package declares, with the values of
    // the previous connection when there is one.
    bool injectScriptConnectProp(const ScriptPackageWrapper& package, const FlowObject* previousConnection);
    // Sets the flags (never clears them) from the declaration's
    // "PerformanceTuning" and "ExecutionMode".
    void checkPerformanceTuning(const QDomElement& declarationPart, bool& performanceTuning,
                                bool& concurrent) const;

private:
    void restoreKeptProperties(QHash<QString, FlowObjectField>& saved, bool withPackagePath);
    QDomElement fieldsElement() const;
    QDomElement findField(const QString& tag) const;
    bool checkDependency(const FlowObjectField& field,
                         const std::optional<QHash<QString, QString>>& dynamicValues, ILogInterface* logger,
                         QSet<QString>& walked) const;

    const Flow* mFlow = nullptr;
    QDomElement mElement;

    // The default lookups under way: (object address, tag). The mutex guards
    // the set only and is never held during a lookup.
    static QBasicMutex mDefaultGetterMutex;
    static std::set<std::pair<const FlowObject*, QString>> mDefaultGetters;
};

// The object's kind: its "Type" property as stored (or its class default).
VANDREL_EXPORT QString GetFlowObjectType(const FlowObject& object);

// A pattern property's value as an expression: "/.../i" ignores case; the
// pattern is migrated (warning with the property's name) and anchored.
VANDREL_EXPORT QRegularExpression createPropertyRegularExpression(const QString& pattern,
                                                                  const QString& propertyName);

}  // namespace MXCore
