#include "core/services/MarloxFieldValue.h"

#include <QList>
#include <memory>
#include <vector>

#include "core/fields/FieldValues.h"
#include "core/fields/MarloxFields.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/logging/ILogInterface.h"
#include "core/runtime/logging/LogMessage.h"
#include "core/variables/FieldValueCheckers.h"
#include "core/variables/VariableHelper.h"

namespace MXCore {

namespace {

namespace Values = MarloxSupportCommon::FieldValues;

const QString kConditionInvalid =
    QStringLiteral("Condition with variables in property '%11' is incomplete or invalid: %12");

// The subtypes whose value is itself a field description.
bool HoldsDescription(const QString& subtype) {
    for (const QString* nesting :
         {&Values::EDITOR_METADATAFIELDS, &Values::EDITOR_UPDATEXMPRULES, &Values::EDITOR_DYNAMICLIST,
          &Values::EDITOR_DBREQUEST, &Values::EDITOR_EINFOEDIT, &Values::EDITOR_MAPEINFOEDIT})
        if (subtype == *nesting) return true;
    return false;
}

// One nested description being walked: it owns the document its fields
// are handles on.
struct Level {
    std::unique_ptr<MarloxSupportCommon::MarloxFields> description;
    QList<MarloxSupportCommon::XmlField> fields;
    qsizetype next = 0;
    QString type;
};

// The description in the field's value, when it holds a valid one.
std::unique_ptr<Level> Nested(const MarloxSupportCommon::XmlField& field) {
    if (!HoldsDescription(field.GetSubtype())) return nullptr;
    auto level = std::make_unique<Level>();
    level->description = std::make_unique<MarloxSupportCommon::MarloxFields>(field.GetValue());
    if (!level->description->IsValid()) return nullptr;
    level->fields = level->description->GetFields();
    level->type = level->description->GetType();
    return level;
}

}  // namespace

bool MarloxFieldValue::ContainsScriptExpression(const MarloxSupportCommon::XmlField& field) {
    return ContainsValue(field, ScriptExpressionChecker(), QString());
}

bool MarloxFieldValue::ContainsVariableFromGroup(const MarloxSupportCommon::XmlField& field,
                                                 const QString& group) {
    return ContainsValue(field, VariableChecker(group), QString());
}

bool MarloxFieldValue::ContainsValuesFromDataset(const MarloxSupportCommon::XmlField& field) {
    return ContainsValue(field, ValueFromDatasetChecker(), QString());
}

bool MarloxFieldValue::ContainsDatabaseRequest(const MarloxSupportCommon::XmlField& field) {
    return ContainsValue(field, DatabaseRequestChecker(), QString());
}

bool MarloxFieldValue::ContainsValue(const MarloxSupportCommon::XmlField& field,
                                     const FieldValueChecker& checker, const QString& container) {
    if (checker.Check(field, container)) return true;
    // Depth first in document order; the nested levels stay on the heap,
    // since a value may nest descriptions as deep as its length allows.
    std::vector<std::unique_ptr<Level>> levels;
    if (auto first = Nested(field)) levels.push_back(std::move(first));
    while (!levels.empty()) {
        Level& level = *levels.back();
        if (level.next == level.fields.size()) {
            levels.pop_back();
            continue;
        }
        const MarloxSupportCommon::XmlField& child = level.fields[level.next++];
        if (checker.Check(child, level.type)) return true;
        if (auto inner = Nested(child)) levels.push_back(std::move(inner));
    }
    return false;
}

bool MarloxFieldValue::HasVariablesFromGroup(const QString& text, const QString& group) {
    return VariableHelper::hasVariablesFromGroupInText(text, group);
}

bool MarloxFieldValue::ConditionHasVariablesFromGroup(const QString& condition, const QString& group,
                                                      const QString& propertyName) {
    Condition parsed;
    if (!ParseCondition(condition, propertyName, parsed)) return false;
    for (const ConditionItem& item : parsed.items) {
        if (!item.leftSideExpression.isEmpty() && HasVariablesFromGroup(item.leftSideExpression, group))
            return true;
        if (item.valueType == 1 && !item.comparisonValue.isEmpty() &&
            HasVariablesFromGroup(item.comparisonValue, group))
            return true;
    }
    return false;
}

bool MarloxFieldValue::ConditionHasScriptExpression(const QString& condition, const QString& propertyName) {
    Condition parsed;
    if (!ParseCondition(condition, propertyName, parsed)) return false;
    for (const ConditionItem& item : parsed.items)
        if (item.valueType == 2 && !item.comparisonValue.isEmpty()) return true;
    return false;
}

bool MarloxFieldValue::ParseCondition(const QString& condition, const QString& propertyName,
                                      Condition& parsed) {
    QString error;
    if (VariableHelper::getConditionFromXML(condition, parsed, error))
        return !parsed.items.isEmpty() && parsed.items.size() == parsed.operators.size() + 1;
    if (ILogInterface* logger = DefaultCoreLogger()) {
        LogMessage message;
        message.severity = Severity::Debug;
        message.operation = kConditionInvalid;
        message.arguments = {propertyName, error};
        logger->log(message, false);
    }
    return false;
}

}  // namespace MXCore
