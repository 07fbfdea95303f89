#include "core/flow/FlowObject.h"

#include <QDomDocument>
#include <QMutexLocker>
#include <memory>

#include "core/fields/MarloxFields.h"
#include "core/fields/ValueDescriptionData.h"
#include "core/flow/Flow.h"
#include "core/flow/PropertyRegularExpression.h"
#include "core/jobs/IJT.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/services/BaseFlowStaticManager.h"
#include "core/runtime/services/Context.h"
#include "core/services/MarloxFieldValueEngine.h"
#include "core/variables/CalculationContext.h"
#include "core/vocabulary/XMLKey.h"
#include "core/vocabulary/XMLValues.h"

namespace MXCore {

namespace {

const QString kFields = QStringLiteral("Fields");
const QString kId = QStringLiteral("Id");
const QString kType = QStringLiteral("Type");
const QString kElementIcon = QStringLiteral("ElementIcon");

}  // namespace

QBasicMutex FlowObject::mDefaultGetterMutex;
std::set<std::pair<const FlowObject*, QString>> FlowObject::mDefaultGetters;

QString GetFlowObjectType(const FlowObject& object) { return object.getFieldAsString(kType, {}); }

QRegularExpression createPropertyRegularExpression(const QString& pattern, const QString& propertyName) {
    if (pattern.startsWith(u'/') && pattern.endsWith(QStringLiteral("/i"))) {
        const QString inner = pattern.chopped(2).mid(1);
        return QRegularExpression(migrateRegExpPattern(inner, propertyName),
                                  QRegularExpression::CaseInsensitiveOption);
    }
    return QRegularExpression(migrateRegExpPattern(pattern, propertyName));
}

FlowObject::FlowObject(const QDomElement& element, const Flow* flow) : mFlow(flow), mElement(element) {}

QString FlowObject::getUniqueId() const {
    QString flowId = QStringLiteral("<unknown>");
    if (mFlow)
        flowId = mFlow->getId();
    else
        _log_assert(QStringLiteral("Flow pointer is null"), QStringLiteral("getUniqueId"));
    return flowId + u'_' + mElement.attribute(kId);
}

FlowObject* FlowObject::clone() const { return new FlowObject(clone2()); }

FlowObject FlowObject::clone2() const { return FlowObject(mElement.cloneNode(true).toElement(), nullptr); }

QString FlowObject::toXmlString() const {
    QDomDocument document;
    document.appendChild(document.importNode(mElement, true));
    return document.toString(1);
}

QString FlowObject::getProperty(const QString& name) const { return mElement.attribute(name); }

void FlowObject::setProperty(const QString& name, const QString& value) {
    mElement.setAttribute(name, value);
}

QDomElement FlowObject::fieldsElement() const { return mElement.firstChildElement(kFields); }

QDomElement FlowObject::findField(const QString& tag) const {
    const QDomElement fields = fieldsElement();
    return tag.isEmpty() ? fields.firstChildElement() : fields.firstChildElement(tag);
}

FlowObjectField FlowObject::getField(const QString& tag) { return FlowObjectField(findField(tag)); }

FlowObjectField FlowObject::getField(const QString& tag, bool withDefault) const {
    FlowObjectField field(findField(tag));
    if (field.IsNull() && withDefault) return getDefaultField(this, tag);
    return field;
}

QList<FlowObjectField> FlowObject::getFields() const {
    QList<FlowObjectField> fields;
    for (QDomNode n = fieldsElement().firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isElement())
            fields.append(FlowObjectField(n.toElement()));
        else
            _log_debug(QStringLiteral("Node should be an element"), QStringLiteral("getFields"));
    }
    return fields;
}

bool FlowObject::hasField(const QString& tag) const { return !findField(tag).isNull(); }

bool FlowObject::addField(const FlowObjectField& field) {
    const QString tag = field.GetTagName();
    if (hasField(tag)) {
        _log_assert(QStringLiteral("Flow object already has such a field: ") + tag,
                    QStringLiteral("addField"));
        return false;
    }
    QDomElement fields = fieldsElement();
    if (!fields.isNull() && !field.IsNull())
        fields.appendChild(fields.ownerDocument().importNode(field.CloneElement(), true));
    return true;
}

FlowObjectField FlowObject::createField(const QString& tag) {
    if (hasField(tag))
        _log_debug(QStringLiteral("Flow object already contains such field: ") + tag,
                   QStringLiteral("createField"));
    QDomElement fields = fieldsElement();
    if (fields.isNull()) return {};
    return FlowObjectField(fields.appendChild(fields.ownerDocument().createElement(tag)).toElement());
}

void FlowObject::removeField(const QString& tag) {
    QDomElement fields = fieldsElement();
    for (QDomElement e = fields.firstChildElement(tag); !e.isNull();) {
        const QDomElement next = e.nextSiblingElement(tag);
        fields.removeChild(e);
        e = next;
    }
}

void FlowObject::removeAllFields() {
    QDomElement fields = fieldsElement();
    for (QDomElement e = fields.firstChildElement(); !e.isNull();) {
        const QDomElement next = e.nextSiblingElement();
        fields.removeChild(e);
        e = next;
    }
}

void FlowObject::cleanupIrrelevantData(const QSet<QString>& fieldsToRemove,
                                       const QSet<QString>& attributesToRemove) {
    QDomElement fields = fieldsElement();
    for (QDomElement e = fields.firstChildElement(); !e.isNull();) {
        const QDomElement next = e.nextSiblingElement();
        if (fieldsToRemove.contains(e.tagName())) {
            fields.removeChild(e);
        } else {
            for (const QString& name : attributesToRemove) e.removeAttribute(name);
        }
        e = next;
    }
}

FlowObjectField FlowObject::getDefaultField(const FlowObject* object, const QString& tag) {
    const std::pair<const FlowObject*, QString> key{object, tag};
    {
        QMutexLocker hold(&mDefaultGetterMutex);
        if (!mDefaultGetters.insert(key).second) return {};
    }
    FlowObjectField found = getDefaultFieldPrivate(object, tag);
    QMutexLocker hold(&mDefaultGetterMutex);
    _log_debug(QStringLiteral("Default value for field '%1' was requested").arg(tag),
               QStringLiteral("getDefaultField"));
    mDefaultGetters.erase(key);
    return found;
}

FlowObjectField FlowObject::getDefaultFieldPrivate(const FlowObject* object, const QString& tag) {
    if (!object || object->isNull()) return {};
    const QString kind = GetFlowObjectType(*object);
    if (kind.isEmpty()) return {};
    BaseFlowStaticManager* manager = BaseFlowStaticManager::instance();
    if (!manager) return {};
    const QString objectClass = object->getProperty(XMLKey::CLASS);
    FlowObject* defaults = nullptr;
    if (objectClass == XMLValues::OBJECT) {
        defaults = manager->getDefaultFlowObject(kind);
    } else if (objectClass == XMLValues::CONNECTION) {
        const QString sourceId = object->getFieldAsString(XMLKey::SOURCEOBJECT, {});
        if (sourceId.isEmpty()) return {};
        if (!object->mFlow) {
            _log_assert(QStringLiteral("Flow pointer is null"), QStringLiteral("getDefaultFieldPrivate"));
            return {};
        }
        const QString sourceKind = GetFlowObjectType(object->mFlow->getFlowObject(sourceId));
        if (sourceKind.isEmpty()) return {};
        defaults = manager->getDefaultFlowObject(sourceKind, kind);
    }
    return defaults ? defaults->getField(tag, false) : FlowObjectField();
}

QString FlowObject::getFieldAsString(const QString& tag, const FieldCalculationInfo& info) const {
    const FlowObjectField field = getField(tag, true);
    const QString editor = field.GetAttribute(QStringLiteral("Editor"));
    const QString subtype = field.GetAttribute(QStringLiteral("Subtype"));
    QString value;
    if (!info.ticket) {
        value = field.GetValue();
    } else {
        if (!mFlow) {
            _log_assert(QStringLiteral("Flow pointer is null"), QStringLiteral("getFieldAsString"));
            return {};
        }
        const CalculationContext context{
            mFlow, info.ticket, info.logger, mElement.attribute(kId), info.extraText1, info.extraText2};
        value = MarloxFieldValueEngine::GetCalculatedValue(field, context, Context(info.readOnly));
    }
    const QLatin1String regexp("regexp");
    if ((editor == regexp || subtype == regexp) && !value.isEmpty()) {
        // Compiled only for the migration warnings of an obsolete quantifier.
        const MarloxSupportCommon::ValueDescriptionData description(value, false);
        if (description.type == regexp && !description.values.isEmpty() &&
            !description.values.first().isEmpty())
            createPropertyRegularExpression(description.values.first(), tag);
    }
    if (info.ticket && field.GetAttribute(kType).compare(XMLValues::BOOLEV, Qt::CaseInsensitive) == 0) {
        const bool yes = value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                         value.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
        return yes ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    return value;
}

int FlowObject::getFieldAsInt(const QString& tag, bool* ok, const FieldCalculationInfo& info) const {
    return getFieldAsString(tag, info).toInt(ok);
}

double FlowObject::getFieldAsDouble(const QString& tag, bool* ok, const FieldCalculationInfo& info) const {
    // QString::toDouble reads the C locale.
    return getFieldAsString(tag, info).toDouble(ok);
}

bool FlowObject::getFieldAsBool(const QString& tag, const FieldCalculationInfo& info) const {
    const QString text = getFieldAsString(tag, info);
    const QString lower = text.toLower();
    return lower == QLatin1String("yes") || lower == QLatin1String("true") || text == QLatin1String("1");
}

QStringList FlowObject::getFieldAsValues(const QString& tag, QString& type, bool* ok,
                                         const FieldCalculationInfo& info, bool wholeValueFallback) const {
    const QString value = getFieldAsString(tag, info);
    const QString subtype = getField(tag, true).GetAttribute(QStringLiteral("Subtype"));
    QStringList result;
    if (subtype == QLatin1String("description") || subtype == QLatin1String("html") ||
        subtype == QLatin1String("mltextwithvar")) {
        *ok = true;
        return value.split(u'\n');
    }
    result = MarloxSupportCommon::ParseValueList(value, type, ok);
    if (wholeValueFallback && !*ok) {
        *ok = true;
        return {value};
    }
    return result;
}

QStringList FlowObject::getFieldAsValuesOptionalIJT(const QString& tag, QString& type, bool* ok,
                                                    const FieldCalculationInfo& info) const {
    if (info.ticket) return getFieldAsValues(tag, type, ok, info, true);
    const std::unique_ptr<IJT> ticket(IJT::createEmptyIJT());
    FieldCalculationInfo withTicket;
    withTicket.ticket = ticket.get();
    withTicket.logger = info.logger;
    return getFieldAsValues(tag, type, ok, withTicket, true);
}

QByteArray FlowObject::extractDefaultElementIcon() {
    const QString text = getField(kElementIcon).GetValue();
    if (text.isEmpty()) return {};
    return QByteArray::fromBase64(text.toLatin1());
}

void FlowObject::putDefaultElementIcon(const QByteArray& icon) {
    FlowObjectField field = getField(kElementIcon);
    if (field.IsNull()) field = createField(kElementIcon);
    field.SetValue(QString::fromLatin1(icon.toBase64()), true);
}

void FlowObject::ClearInstanceSpecificFields() {
    for (FlowObjectField& field : getFields()) {
        if (field.GetSubtype() != QLatin1String("oauth")) continue;
        const QString value = field.GetValue();
        if (value.isEmpty()) continue;
        MarloxSupportCommon::ValueDescriptionData description(value, false);
        MarloxSupportCommon::OAuth2PropertyData kept = description.oauth2;
        kept.authorized = false;
        field.SetValue(MarloxSupportCommon::writeOAuth2ValueDescription(QStringLiteral("OAuth2"), kept),
                       false);
    }
}

QList<FlowObject> FlowObject::getOutgoingConnections() const {
    if (!mFlow) {
        _log_assert(QStringLiteral("Flow pointer is null"), QStringLiteral("getOutgoingConnections"));
        return {};
    }
    return mFlow->getOutgoingConnections(mElement.attribute(kId));
}

bool FlowObject::hasNonHoldOutgoingConnection() const {
    for (const FlowObject& connection : getOutgoingConnections()) {
        if (!connection.getFieldAsBool(XMLKey::HOLD, {})) return true;
    }
    return false;
}

QStringList FlowObject::getPOP3Accounts() const {
    return MarloxSupportCommon::getValueDescriptionValues(
        getFieldAsString(QStringLiteral("POP3Accounts"), {}));
}

QString FlowObject::getFolderPath(bool quiet) const {
    const QDomElement path = findField(QStringLiteral("Path"));
    if (path.isNull()) return {};
    QString result = path.text();
    if (result == QLatin1String("#automanaged#")) result = path.attribute(QStringLiteral("AutomanagedPath"));
    if (result.isEmpty() && !quiet)
        _log_assert(QStringLiteral("Invalid folder path"), QStringLiteral("getFolderPath"));
    return result;
}

}  // namespace MXCore
