#include "core/variables/FieldValueCheckers.h"

#include "core/fields/FieldKey.h"
#include "core/fields/FieldValues.h"
#include "core/services/MarloxFieldValue.h"

namespace MXCore {

namespace {

namespace Key = MarloxSupportCommon::FieldKey;
namespace Values = MarloxSupportCommon::FieldValues;

}  // namespace

FieldValueChecker::~FieldValueChecker() = default;

VariableChecker::VariableChecker(const QString& group) : mGroup(group) {}

bool VariableChecker::Check(const MarloxSupportCommon::XmlField& field, const QString& container) const {
    const QString subtype = field.GetSubtype();
    const QString value = field.GetValue();
    if (subtype.isEmpty() && field.GetAttribute(Key::EDITOR).isEmpty() &&
        (container == Values::EDITOR_EINFOEDIT || container == Values::EDITOR_MAPEINFOEDIT) &&
        MarloxFieldValue::HasVariablesFromGroup(field.GetAttribute(Key::SENDTO) + value, mGroup))
        return true;
    if (container == Values::EDITOR_METADATAFIELDS &&
        field.GetAttribute(Key::DEPENDENCYVALUESUBTYPE) == Values::EDITOR_SLTEXTWITHVAR &&
        MarloxFieldValue::HasVariablesFromGroup(field.GetAttribute(Key::DEPENDENCYVALUE), mGroup))
        return true;
    if (value.isEmpty()) return false;
    if (subtype == Values::EDITOR_SLTEXTWITHVAR || subtype == Values::EDITOR_MLTEXTWITHVAR ||
        subtype == Values::EDITOR_XPATHEXP || subtype == Values::EDITOR_DBQUERY)
        return MarloxFieldValue::HasVariablesFromGroup(value, mGroup);
    if (subtype == Values::EDITOR_CONDITIONWITHVAR)
        return MarloxFieldValue::ConditionHasVariablesFromGroup(value, mGroup, field.GetTagName());
    return false;
}

bool ScriptExpressionChecker::Check(const MarloxSupportCommon::XmlField& field,
                                    const QString& container) const {
    if (container == Values::EDITOR_METADATAFIELDS &&
        field.GetAttribute(Key::DEPENDENCYVALUESUBTYPE) == Values::EDITOR_SCRIPTEXP)
        return true;
    const QString value = field.GetValue();
    if (value.isEmpty()) return false;
    const QString subtype = field.GetSubtype();
    if (subtype == Values::EDITOR_SCRIPTEXP) return true;
    if (subtype == Values::EDITOR_CONDITIONWITHVAR)
        return MarloxFieldValue::ConditionHasScriptExpression(value, field.GetTagName());
    return false;
}

bool ValueFromDatasetChecker::Check(const MarloxSupportCommon::XmlField& field, const QString&) const {
    if (field.GetValue().isEmpty()) return false;
    const QString subtype = field.GetSubtype();
    return subtype == Values::EDITOR_XPATHEXP || subtype == Values::EDITOR_XMPPATHFROMEMBEDDEDDATASET;
}

bool DatabaseRequestChecker::Check(const MarloxSupportCommon::XmlField& field, const QString&) const {
    return !field.GetValue().isEmpty() && field.GetSubtype() == Values::EDITOR_DBREQUEST;
}

}  // namespace MXCore
