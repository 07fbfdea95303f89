#include "core/services/MarloxFieldValueEngine.h"

#include <QMetaType>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/fields/FieldKey.h"
#include "core/fields/FieldValues.h"
#include "core/fields/MarloxFields.h"
#include "core/fields/ValueDescriptionData.h"
#include "core/fields/XmlField.h"
#include "core/flow/FlowObjectField.h"
#include "core/runtime/services/BaseScriptExpressionEvaluator.h"
#include "core/runtime/services/BaseVariableEvaluator.h"
#include "core/variables/CalculationContext.h"
#include "core/variables/DBRequest.h"
#include "core/variables/DataEscaper.h"
#include "core/variables/NodeJSScriptExpressionProcessor.h"

namespace MXCore {

namespace {

namespace Key = MarloxSupportCommon::FieldKey;
namespace Values = MarloxSupportCommon::FieldValues;

const QString kSqlStatementTag = QStringLiteral("SQL_Statement");
const QString kStatementTag = QStringLiteral("Statement");

bool IsTextWithVariables(const QString& subtype) {
    return subtype == Values::EDITOR_MLTEXTWITHVAR || subtype == Values::EDITOR_SLTEXTWITHVAR ||
           subtype == Values::EDITOR_DBQUERY || subtype == Values::EDITOR_XPATHEXP;
}

// A text that the host substitutes values into and then runs as SQL: a
// database query, or a statement field (of a database request, too).
bool IsSqlBearing(const QString& subtype, const QString& tagName) {
    return subtype == Values::EDITOR_DBQUERY || tagName == kSqlStatementTag || tagName == kStatementTag;
}

template <class T>
bool Converts(const QVariant& value) {
    return QMetaType::canConvert(value.metaType(), QMetaType::fromType<T>());
}

// The text a value is stored as. A list of texts joins its entries with
// ";", as a list of other values does (QVariant gives the empty text for a
// list of more than one text). Nothing for a value that is not text.
std::optional<QString> StoredText(const QVariant& value) {
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(u';');
    if (Converts<QString>(value)) return value.toString();
    if (Converts<QStringList>(value)) return value.toStringList().join(u';');
    return std::nullopt;
}

}  // namespace

QVariant MarloxFieldValueEngine::CalculateBySubtype(const QString& subtype, const QString& value,
                                                    const QString& tagName, const QString& localizedTagName,
                                                    const Flow* flow, const QString& elementId,
                                                    const IJT* ticket, ILogInterface* logger,
                                                    const Context& connection, QString& error) {
    BaseVariableEvaluator* evaluator = BaseVariableEvaluator::instance();
    if (!evaluator) return {};
    // The evaluator reads the flow and the ticket; it does not change them.
    Flow* hostFlow = const_cast<Flow*>(flow);
    IJT* hostTicket = const_cast<IJT*>(ticket);
    if (IsTextWithVariables(subtype)) {
        // Every value substituted into SQL is quoted, whatever calls.
        std::unique_ptr<DataEscaper> escaper;
        if (IsSqlBearing(subtype, tagName)) escaper = std::make_unique<SQLEscaper>();
        return QVariant(evaluator->evaluateText(value, localizedTagName, hostFlow, elementId, hostTicket,
                                                logger, connection, escaper.get()));
    }
    if (subtype == Values::EDITOR_CONDITIONWITHVAR)
        return QVariant(evaluator->evaluateCondition(value, localizedTagName, hostFlow, elementId, hostTicket,
                                                     logger, connection));
    if (subtype == Values::EDITOR_DBREQUEST) {
        DBRequest request(value);
        if (!request.IsValid()) {
            error = request.GetErrorText();
            return {};
        }
        CalculateMarloxFields(request, CalculationContext{flow, ticket, logger, elementId, {}, {}},
                              connection);
        QList<QString> rows;
        if (!evaluator->runDatabaseRequest(request.GetSqlStatement(), hostFlow, hostTicket,
                                           QVariant(request.GetConnection()), connection, rows, error))
            return {};
        return QVariant(QStringList(rows));
    }
    return {};
}

QVariant MarloxFieldValueEngine::GetCalculatedDynamicValue(
    const QString& subtype, const QString& value, const QString& tagName, const QString& localizedTagName,
    const CalculationContext& context, const Context& connection, QString& error, bool parseScript) {
    if (subtype != Values::EDITOR_SCRIPTEXP)
        return CalculateBySubtype(subtype, value, tagName, localizedTagName, context.flow, context.elementId,
                                  context.ticket, context.logger, connection, error);
    QString script = value;
    if (parseScript) {
        const auto expression = MarloxSupportCommon::ParseScriptExpressionValue(value);
        if (!expression) return QVariant(0u);
        if (expression->first == Values::SCRIPTTYPE_NODEJSSCRIPTEXP) {
            NodeJSScriptExpressionProcessor* processor = NodeJSScriptExpressionProcessor::GetInstance();
            if (!processor) return QVariant(0u);
            return QVariant(processor->Calculate(expression->second, context));
        }
        script = expression->second;
    }
    BaseVariableEvaluator* evaluator = BaseVariableEvaluator::instance();
    if (!evaluator) return {};
    return evaluator->evaluateValue(script, const_cast<Flow*>(context.flow), context.elementId,
                                    const_cast<IJT*>(context.ticket), context.logger, localizedTagName,
                                    connection);
}

QVariant MarloxFieldValueEngine::GetCalculatedDynamicValue(const QString& subtype, const QString& value,
                                                           const QString& tagName,
                                                           const QString& localizedTagName,
                                                           const CalculationContext& context,
                                                           const Context& connection, bool parseScript) {
    QString dropped;
    return GetCalculatedDynamicValue(subtype, value, tagName, localizedTagName, context, connection, dropped,
                                     parseScript);
}

QString MarloxFieldValueEngine::GetCalculatedValue(const MarloxSupportCommon::XmlField& field,
                                                   const CalculationContext& context,
                                                   const Context& connection) {
    const QString value = field.GetValue();
    if (!field.HasAttribute(Key::SUBTYPE) && !field.HasAttribute(Key::EDITOR)) return value;
    const QString subtype = field.GetSubtype();
    const QString editor = field.GetAttribute(Key::EDITOR);
    const QString localizedTagName = field.GetAttribute(Key::LOCALIZEDTAGNAME);
    if (subtype == Values::EDITOR_SCRIPTEXP || editor == Values::EDITOR_SCRIPTEXP) {
        const auto expression = MarloxSupportCommon::ParseScriptExpressionValue(value);
        if (!expression) return QString();
        if (expression->first == Values::SCRIPTTYPE_NODEJSSCRIPTEXP) {
            NodeJSScriptExpressionProcessor* processor = NodeJSScriptExpressionProcessor::GetInstance();
            return processor ? processor->Calculate(expression->second, context) : value;
        }
        BaseScriptExpressionEvaluator* evaluator = BaseScriptExpressionEvaluator::instance();
        if (!evaluator || !evaluator->isAvailable()) return value;
        QString displayName = localizedTagName;
        return evaluator
            ->evaluate(expression->second, const_cast<Flow*>(context.flow), context.elementId,
                       const_cast<IJT*>(context.ticket), &displayName, context.logger, connection)
            .toString();
    }
    QString dropped;
    const QVariant calculated =
        CalculateBySubtype(subtype, value, field.GetTagName(), localizedTagName, context.flow,
                           context.elementId, context.ticket, context.logger, connection, dropped);
    if (!calculated.isValid()) return value;
    return StoredText(calculated).value_or(QString());
}

bool MarloxFieldValueEngine::CalculateMarloxFields(MarloxSupportCommon::MarloxFields& description,
                                                   const CalculationContext& context,
                                                   const Context& connection) {
    if (!description.IsValid()) return false;
    for (MarloxSupportCommon::XmlField& field : description.GetFields()) {
        QString subtype = field.GetAttribute(Key::SUBTYPE);
        if (subtype.isEmpty()) subtype = field.GetAttribute(Key::EDITOR);
        QString dropped;
        const QVariant calculated = GetCalculatedDynamicValue(subtype, field.GetValue(), field.GetTagName(),
                                                              field.GetAttribute(Key::LOCALIZEDTAGNAME),
                                                              context, connection, dropped, false);
        if (calculated.isValid()) {
            if (const std::optional<QString> text = StoredText(calculated)) field.SetValue(*text, false);
        } else if (XmlFieldHelper::isDynamic(field)) {
            field.SetValue(QString(), false);
        }
    }
    return true;
}

}  // namespace MXCore
