// The properties of scripted elements and their connections, rebuilt from the
// generic script element's description and the package's declaration.
#include <QDomDocument>
#include <QHash>

#include "core/flow/FlowObject.h"
#include "core/jobs/ScriptPackageWrapper.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/vocabulary/XMLKey.h"
#include "core/vocabulary/XMLValues.h"
#include "core/xml/BoundedXml.h"

namespace MXCore {

namespace {

const QString kName = QStringLiteral("Name");
const QString kDebugEntryPoints = QStringLiteral("SPSDebugEntryPoints");
const QString kIdleAfterJob = QStringLiteral("IdleAfterJob");
const QString kNumberOfSlots = QStringLiteral("NumberOfSlots");
const QString kDisplayName = QStringLiteral("DisplayName");

// The properties of the element's place and identity, in the order they are
// put back.
QStringList KeptProperties(bool withPackagePath) {
    QStringList kept{kName,
                     XMLKey::ELEMENTDESCRIPTION,
                     XMLKey::LOGDEBUGMESSAGES,
                     XMLKey::SPSDEBUGMODE,
                     XMLKey::SPSDEBUGPORT,
                     kDebugEntryPoints,
                     XMLKey::ABORTTIMEOUTMINUTES};
    if (withPackagePath) kept.append(XMLKey::SCRIPTPACKAGEPATH);
    kept << XMLKey::XPOS << XMLKey::YPOS << XMLKey::ELEMENTICON;
    return kept;
}

bool ParseDocument(const QString& text, QDomDocument& document, const QString& operation) {
    QString message;
    if (!BoundedXml::ParseDom(document, text, true, &message)) {
        _log_assert(QStringLiteral("Parse error: ") + message, operation);
        return false;
    }
    return true;
}

void Rename(FlowObject& object, const QString& name) {
    FlowObjectField field = object.getField(kName, false);
    if (!field.IsNull()) field.SetValue(name, false);
}

}  // namespace

bool FlowObject::injectPropertiesFromXML(const QString& objectDescription) {
    QDomDocument document;
    if (!ParseDocument(objectDescription, document, QStringLiteral("injectPropertiesFromXML"))) return false;
    const QDomElement root = document.documentElement();
    if (root.tagName() != XMLKey::OBJECT) {
        _log_assert(QStringLiteral("The XML string does not represent flow object"),
                    QStringLiteral("injectPropertiesFromXML"));
        return false;
    }
    const FlowObject description(root, nullptr);
    for (const FlowObjectField& field : description.getFields())
        if (!addField(field)) return false;
    return true;
}

void FlowObject::restoreKeptProperties(QHash<QString, FlowObjectField>& saved, bool withPackagePath) {
    const QString debugGroup[] = {XMLKey::SPSDEBUGMODE, XMLKey::SPSDEBUGPORT, kDebugEntryPoints};
    const auto injected = [this](const QString& tag) { return getField(tag, false); };
    if (saved[XMLKey::LOGDEBUGMESSAGES].IsNull())
        saved[XMLKey::LOGDEBUGMESSAGES] = injected(XMLKey::LOGDEBUGMESSAGES);
    bool debugMissing = false;
    for (const QString& tag : debugGroup) debugMissing = debugMissing || saved[tag].IsNull();
    if (debugMissing)
        for (const QString& tag : debugGroup) saved[tag] = injected(tag);
    if (saved[XMLKey::ABORTTIMEOUTMINUTES].IsNull())
        saved[XMLKey::ABORTTIMEOUTMINUTES] = injected(XMLKey::ABORTTIMEOUTMINUTES);
    removeField(XMLKey::LOGDEBUGMESSAGES);
    for (const QString& tag : debugGroup) removeField(tag);
    removeField(XMLKey::ABORTTIMEOUTMINUTES);
    for (const QString& tag : KeptProperties(withPackagePath)) {
        // A property the element never had stays missing.
        const FlowObjectField& field = saved[tag];
        if (!field.IsNull()) addField(field);
    }
}

bool FlowObject::injectScriptProperties(const ScriptPackageWrapper& package,
                                        const QString& scriptElementDescription, bool keepValues) {
    const bool withPackage = package.isValid();
    QHash<QString, FlowObjectField> saved;
    for (const QString& tag : KeptProperties(withPackage)) saved.insert(tag, getField(tag, false));
    QList<FlowObjectField> userFields;
    if (withPackage && keepValues) {
        const QStringList kept = KeptProperties(true);
        for (const FlowObjectField& field : getFields())
            if (!kept.contains(field.GetTagName())) userFields.append(field);
    }

    removeAllFields();
    injectPropertiesFromXML(scriptElementDescription);
    if (!withPackage) {
        for (const QString& tag : {kName, XMLKey::ELEMENTDESCRIPTION, kIdleAfterJob, kNumberOfSlots,
                                   XMLKey::XPOS, XMLKey::YPOS, XMLKey::ELEMENTICON})
            removeField(tag);
        restoreKeptProperties(saved, false);
        return true;
    }
    for (const QString& tag : {kName, XMLKey::ELEMENTDESCRIPTION, XMLKey::SCRIPTPACKAGEPATH, XMLKey::XPOS,
                               XMLKey::YPOS, XMLKey::ELEMENTICON})
        removeField(tag);
    restoreKeptProperties(saved, true);
    for (const QString& tag :
         {QStringLiteral("Description"), XMLKey::POSITIONINELEMENTPANE, XMLKey::DISPOSITIONINELEMENTPANE,
          QStringLiteral("Keywords"), QStringLiteral("Tooltip")})
        removeField(tag);

    bool ok = false;
    const QString declaration = package.getDeclarationElementText(&ok);
    if (!ok) {
        _log_assert(QStringLiteral("Error getting declaration from scriptpackage"),
                    QStringLiteral("injectScriptProperties"));
        return false;
    }
    QDomDocument document;
    if (!ParseDocument(declaration, document, QStringLiteral("injectScriptProperties"))) return false;
    const QDomElement part = document.documentElement();
    bool performanceTuning = false;
    bool concurrent = false;
    checkPerformanceTuning(part, performanceTuning, concurrent);
    if (!performanceTuning) {
        removeField(kIdleAfterJob);
        removeField(kNumberOfSlots);
    } else if (!concurrent) {
        removeField(kNumberOfSlots);
    }

    bool allAdded = true;
    bool displayNameSet = false;
    for (QDomElement child = part.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        const bool appliedValue = (tag == kIdleAfterJob && performanceTuning) ||
                                  (tag == kNumberOfSlots && performanceTuning && concurrent);
        if (appliedValue) {
            FlowObjectField own = getField(tag, false);
            if (!own.IsNull()) own.SetValue(child.text(), false);
        } else if (tag == kName) {
            if (!keepValues && !displayNameSet) Rename(*this, child.text());
        } else if (tag == kDisplayName) {
            if (!keepValues && !child.text().isEmpty()) {
                Rename(*this, child.text());
                displayNameSet = true;
            }
        } else if (allAdded) {
            allAdded = addField(FlowObjectField(child));
        }
    }

    if (keepValues) {
        for (const FlowObjectField& old : userFields) {
            FlowObjectField now = getField(old.GetTagName(), false);
            if (!now.IsNull()) now.Merge(old);
        }
    }
    return allAdded;
}

bool FlowObject::injectScriptConnectProp(const ScriptPackageWrapper& package,
                                         const FlowObject* previousConnection) {
    if (!package.isValid()) return false;
    bool ok = false;
    const QString declaration = package.getDeclarationConnectionText(&ok);
    if (!ok) {
        _log_assert(QStringLiteral("Error getting declaration from scriptpackage"),
                    QStringLiteral("injectScriptConnectProp"));
        return false;
    }
    QDomDocument document;
    if (!ParseDocument(declaration, document, QStringLiteral("injectScriptConnectProp"))) return false;
    const QDomElement part = document.documentElement();
    if (declaration.contains(XMLKey::DATASETNAME) && part.hasChildNodes()) {
        QDomNode first = part.firstChild();
        const QDomElement dataset =
            first.toElement().elementsByTagName(XMLKey::DATASETNAME).item(0).toElement();
        if (!dataset.isNull() && dataset.parentNode() == first) first.removeChild(dataset);
    }
    bool allAdded = true;
    for (QDomElement child = part.firstChildElement(); !child.isNull() && allAdded;
         child = child.nextSiblingElement())
        allAdded = addField(FlowObjectField(child));
    if (previousConnection) {
        for (const FlowObjectField& old : previousConnection->getFields()) {
            FlowObjectField now = getField(old.GetTagName(), false);
            if (!now.IsNull()) now.Merge(old);
        }
    }
    return allAdded;
}

void FlowObject::checkPerformanceTuning(const QDomElement& declarationPart, bool& performanceTuning,
                                        bool& concurrent) const {
    const QDomElement tuning = declarationPart.firstChildElement(XMLKey::PERFORMANCETUNING);
    if (tuning.isNull() || tuning.text().compare(QLatin1String("Yes"), Qt::CaseInsensitive) != 0) return;
    performanceTuning = true;
    const QDomElement mode = declarationPart.firstChildElement(XMLKey::EXECUTIONMODE);
    if (!mode.isNull() && mode.text().compare(XMLValues::CONCURRENT, Qt::CaseInsensitive) == 0)
        concurrent = true;
}

}  // namespace MXCore
