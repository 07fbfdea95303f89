#include "core/flow/EmailInfoHelper.h"

#include <QDomDocument>
#include <QDomElement>

#include "core/fields/FieldKey.h"
#include "core/fields/FieldValues.h"
#include "core/fields/ValueDocument.h"
#include "core/flow/Flow.h"
#include "core/flow/FlowObject.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/services/BaseVariableEvaluator.h"
#include "core/runtime/services/Context.h"
#include "core/vocabulary/XMLKey.h"

namespace MXCore {

namespace {

namespace FieldKey = MarloxSupportCommon::FieldKey;

const QString kNotEmailInfo = QStringLiteral("The XML string does not represent email info");

bool InSubfolders(const QString& name, const QList<QString>& subfolderNames) {
    for (const QString& subfolder : subfolderNames)
        if (name.compare(subfolder, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

EmailInfo EmailInfoHelper::CreateEmailInfo(const QString& addresses, const QString& body) {
    QString text = addresses;
    text.replace(u',', u';');
    text.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
    text.replace(u'\n', u';');
    text.replace(u'\r', u';');
    EmailInfo info;
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts))
        info.emailAddresses.append(part.trimmed());
    info.emailBody = body;
    return info;
}

EmailInfo EmailInfoHelper::GetEmailInfoFromMap(const FlowObject& object, const QList<QString>& subfolderNames,
                                               const IJT* ticket, ILogInterface* logger) {
    static const QString operation = QStringLiteral("GetEmailInfoFromMap");
    const QString text = object.getFieldAsString(XMLKey::EMAILINFO, FieldCalculationInfo());
    if (text.isEmpty()) return {};
    const QString displayName =
        object.getField(XMLKey::EMAILINFO, true).GetAttribute(FieldKey::LOCALIZEDTAGNAME);

    QDomDocument document;
    QString error;
    const QDomElement root = MarloxSupportCommon::ParseValueDocument(text, document, &error);
    if (root.isNull()) {
        _log_assert(error, operation);
        return {};
    }
    if (root.attribute(FieldKey::TYPE) != MarloxSupportCommon::FieldValues::EDITOR_MAPEINFOEDIT) {
        _log_assert(kNotEmailInfo, operation);
        return {};
    }
    // The host's evaluator takes the flow and the ticket as it may change
    // them; evaluating a text changes neither.
    Flow* flow = const_cast<Flow*>(object.getFlow());
    if (!flow) {
        _log_assert(QStringLiteral("Flow pointer is null"), operation);
        return {};
    }
    IJT* job = const_cast<IJT*>(ticket);
    const QString objectId = object.getProperty(XMLKey::ID);
    const Context context(false);
    BaseVariableEvaluator* evaluator = BaseVariableEvaluator::instance();

    QString addresses;
    QString body;
    for (QDomElement entry = root.firstChildElement(); !entry.isNull(); entry = entry.nextSiblingElement()) {
        if (!InSubfolders(entry.attribute(FieldKey::SUBFOLDERNAME), subfolderNames)) continue;
        const QString sendTo = evaluator->evaluateText(entry.attribute(FieldKey::SENDTO), displayName, flow,
                                                       objectId, job, logger, context, nullptr);
        if (!sendTo.isEmpty()) {
            if (!addresses.isEmpty()) addresses += u';';
            addresses += sendTo;
        }
        const QString message =
            evaluator->evaluateText(entry.text(), displayName, flow, objectId, job, logger, context, nullptr);
        if (!message.isEmpty()) {
            if (!body.isEmpty()) body += u'\n';
            body += message;
        }
    }
    return CreateEmailInfo(addresses, body);
}

EmailInfo EmailInfoHelper::DecodeEmailInfo(const QString& value) {
    static const QString operation = QStringLiteral("DecodeEmailInfo");
    if (value.isEmpty()) return {};
    QDomDocument document;
    QString error;
    const QDomElement root = MarloxSupportCommon::ParseValueDocument(value, document, &error);
    if (root.isNull()) {
        // A well-formed text with another root is told apart from a parse
        // error by the document the parser left.
        _log_assert(document.documentElement().isNull() ? error : kNotEmailInfo, operation);
        return {};
    }
    const QDomElement entry = root.firstChildElement(FieldKey::VALUE);
    if (entry.isNull()) return {};
    return CreateEmailInfo(entry.attribute(FieldKey::SENDTO), entry.text());
}

}  // namespace MXCore
