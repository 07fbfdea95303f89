#pragma once

#include <QList>
#include <QString>

#include "core/runtime/VandrelExport.h"

// One row of a condition with variables: a text with variables compared
// with a value. The codes are the host evaluator's; this library stores,
// checks and carries them.
struct VANDREL_EXPORT ConditionItem {
    bool isValid() const;
    // True when either text is empty.
    bool isEmpty() const;

    QString leftSideExpression;
    int variableOperation = 0;
    QString comparisonValue;
    int valueType = 0;
    // A VariableType value.
    int variableType = 0;
};

// Rows joined by logical operators (0 or 1): a complete condition has one
// operator fewer than rows, which isValid leaves to its callers.
struct VANDREL_EXPORT Condition {
    void clear();
    bool isValid() const;

    QList<ConditionItem> items;
    QList<int> operators;
    int precedence = 0;
};
