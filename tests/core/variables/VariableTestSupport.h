/*
 * Turns parsed variable records into plain text and builds condition rows, so that tests can
 * compare whole records with one string comparison. The two Dump functions call each other: a
 * variable prints its arguments, and an argument with parsed content prints that as a nested
 * record. Nothing here keeps state.
 */
#pragma once

// Comparisons and texts of the variable records for the tests.

#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "core/variables/Condition.h"
#include "core/variables/Variable.h"

namespace variabletest {

inline std::string S(const QString& text) { return text.toStdString(); }

// A record as text, nested values included, so that a difference shows in
// the failure message.
inline QString Dump(const ParsedTextProperty& parsed);

inline QString Dump(const Variable& variable) {
    QString out = "{" + variable.name;
    for (const Argument& argument : variable.arguments) {
        out += " " + argument.name + "=<" + argument.value + ">";
        // One empty text and no variables is the state of an argument that was not parsed or holds
        // nothing, so it is left out of the output.
        if (argument.parsedValue.texts != QList<QString>{QString()} ||
            !argument.parsedValue.variables.isEmpty())
            out += Dump(argument.parsedValue);
    }
    return out + "}";
}

inline QString Dump(const ParsedTextProperty& parsed) {
    QString out = "(";
    // Texts and variables alternate, starting with a text. With texts a, b and one variable, the
    // result is a, the variable, b.
    for (qsizetype i = 0; i < parsed.texts.size(); ++i) {
        out += "'" + parsed.texts[i] + "'";
        if (i < parsed.variables.size())
            out += " " + parsed.variables[i].first + "=" + Dump(parsed.variables[i].second) + " ";
    }
    return out + ")";
}

// The message with "%11" to "%16" filled, "%11" by place.
inline QString Filled(const VariableError& error, const QString& place) {
    QString text = error.message;
    const QString values[] = {place, error.text12, error.text13, error.text14, error.text15, error.text16};
    // Index 0 gives "%11" and index 5 gives "%16", in the order of the array above.
    for (int i = 0; i < 6; ++i) text.replace("%1" + QString::number(i + 1), values[i]);
    return text;
}

inline ConditionItem Row(const QString& left, int operation, const QString& value, int valueType,
                         int variableType) {
    ConditionItem item;
    item.leftSideExpression = left;
    item.variableOperation = operation;
    item.comparisonValue = value;
    item.valueType = valueType;
    item.variableType = variableType;
    return item;
}

}  // namespace variabletest
