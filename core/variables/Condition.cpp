#include "core/variables/Condition.h"

#include <algorithm>

bool ConditionItem::isValid() const { return variableOperation >= 0 && valueType >= 0 && variableType >= 0; }

bool ConditionItem::isEmpty() const { return leftSideExpression.isEmpty() || comparisonValue.isEmpty(); }

void Condition::clear() {
    items.clear();
    operators.clear();
    precedence = 0;
}

bool Condition::isValid() const {
    // Unsigned, so that negative codes fail as well.
    const auto binary = [](int code) { return unsigned(code) <= 1u; };
    return std::all_of(operators.begin(), operators.end(), binary) && binary(precedence);
}
