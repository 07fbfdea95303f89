#pragma once

#include <QString>

#include "core/fields/XmlField.h"
#include "core/runtime/VandrelExport.h"
#include "core/variables/Condition.h"

namespace MXCore {

class FieldValueChecker;

// What a property field holds, including the fields of the value
// descriptions nested in its value, at any depth. The value checkers call
// back into the tests of texts and conditions below.
class VANDREL_EXPORT MarloxFieldValue {
public:
    static bool ContainsScriptExpression(const MarloxSupportCommon::XmlField& field);
    static bool ContainsVariableFromGroup(const MarloxSupportCommon::XmlField& field, const QString& group);
    static bool ContainsValuesFromDataset(const MarloxSupportCommon::XmlField& field);
    static bool ContainsDatabaseRequest(const MarloxSupportCommon::XmlField& field);

    static bool HasVariablesFromGroup(const QString& text, const QString& group);
    // Some row names a variable of the group on its left side, or in a
    // comparison value that holds text with variables.
    static bool ConditionHasVariablesFromGroup(const QString& condition, const QString& group,
                                               const QString& propertyName);
    // Some row compares with a script expression.
    static bool ConditionHasScriptExpression(const QString& condition, const QString& propertyName);
    // Reads a complete condition: at least one row and one operator fewer
    // than rows. XML that does not read is logged at debug level with the
    // property's name.
    static bool ParseCondition(const QString& condition, const QString& propertyName, Condition& parsed);

private:
    static bool ContainsValue(const MarloxSupportCommon::XmlField& field, const FieldValueChecker& checker,
                              const QString& container);
};

}  // namespace MXCore
