/*
 * Finds the variables in a text by parsing it and walking the parsed tree; nothing is computed.
 * Arguments can hold variables of their own, so two recursive helpers do the walking: one gathers
 * all of them, the other stops at the first hit. The yes-or-no questions go through the shared
 * caching parser and discard its errors, so a text that does not parse answers the same as one
 * without variables.
 */
#include "core/variables/VariableHelper.h"

#include "core/variables/CachingVariableParser.h"
#include "core/variables/TextPropertyParser.h"

namespace MXCore {

namespace {

// Adds each variable before its own children and only appends, so the caller can collect several
// trees in one list.
void AppendChildVariables(const Variable& variable, QList<Variable>& children) {
    for (const Argument& argument : variable.arguments) {
        if (!argument.supportsNestedVariables()) continue;
        for (const auto& nested : argument.parsedValue.variables) {
            children.append(nested.second);
            AppendChildVariables(nested.second, children);
        }
    }
}

// The prefix includes the dot, so "Job." does not match "Jobs.Name".
bool HoldsVariableOfGroup(const ParsedTextProperty& parsed, const QString& prefix) {
    for (const auto& entry : parsed.variables) {
        const Variable& variable = entry.second;
        if (variable.name.startsWith(prefix)) return true;
        for (const Argument& argument : variable.arguments)
            if (argument.supportsNestedVariables() && HoldsVariableOfGroup(argument.parsedValue, prefix))
                return true;
    }
    return false;
}

}  // namespace

bool VariableHelper::validateTextProperty(const QString& text, int position, Variable& variable,
                                          QList<VariableError>& errors, int& start, int& end,
                                          QList<Variable>& variables) {
    variable.clear();
    errors.clear();
    variables.clear();
    start = 0;
    end = 0;
    ParsedTextProperty parsed;
    TextPropertyParser parser(text);
    if (!parser.parse(parsed, errors)) return false;
    // Positions count in the text rebuilt from the parts, in which "[[" is
    // one character.
    qsizetype rebuilt = 0;
    // texts[j] is the literal part before variable j, so adding its size gives the variable's
    // start. For "ab[X.Y]" the start is 2 and the end 7; positions 3 to 6 hit the variable, while
    // 2 and 7 lie on its edges and do not.
    for (qsizetype j = 0; j < parsed.variables.size(); ++j) {
        const auto& [original, found] = parsed.variables[j];
        // Added before the position test, so the variable that is hit and its children are still
        // part of the list.
        variables.append(found);
        AppendChildVariables(found, variables);
        rebuilt += parsed.texts[j].size();
        if (rebuilt < position && position < rebuilt + original.size()) {
            variable = found;
            start = int(rebuilt);
            end = int(rebuilt + original.size());
            break;
        }
        rebuilt += original.size();
    }
    return true;
}

QList<Variable> VariableHelper::getChildVariables(const Variable& variable) {
    QList<Variable> children;
    AppendChildVariables(variable, children);
    return children;
}

bool VariableHelper::hasVariablesInText(const QString& text) {
    ParsedTextProperty parsed;
    QList<VariableError> errors;
    return CachingVariableParser::GetInstance()->GetParsedTextProperty(text, parsed, errors) &&
           !parsed.variables.isEmpty();
}

bool VariableHelper::hasVariablesFromGroupInText(const QString& text, const QString& group) {
    ParsedTextProperty parsed;
    QList<VariableError> errors;
    if (!CachingVariableParser::GetInstance()->GetParsedTextProperty(text, parsed, errors)) return false;
    return HoldsVariableOfGroup(parsed, group + u'.');
}

}  // namespace MXCore
