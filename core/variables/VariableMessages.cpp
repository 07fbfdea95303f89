#include "core/variables/VariableMessages.h"

namespace MXCore::VariableMessages {

const QString SPACES_NOT_ALLOWED = QStringLiteral("Spaces are not allowed in variable definition in '%11'");
const QString EMPTY_VARIABLE_NAME = QStringLiteral("Empty variable name in '%11'");
const QString ARGUMENT_NAME_START_AFTER_COLON = QStringLiteral(
    "Variable '%12' has incorrect syntax in '%11': argument name cannot start with '%13' character after "
    "':'");
const QString ARGUMENT_NAME_START_AFTER_COMMA = QStringLiteral(
    "Variable '%12' has incorrect syntax in '%11': argument name cannot start with '%13' character after "
    "','");
const QString ARGUMENT_NAME_CONTAINS = QStringLiteral(
    "Variable '%12' has incorrect syntax in '%11': argument name cannot contain '%13' character after '%14'");
const QString UNEXPECTED_AFTER_EQUALS = QStringLiteral(
    "Variable '%12' has incorrect syntax in '%11': unexpected '%13' character after '='; expected characters "
    "are ''' or '\"'");
const QString UNEXPECTED_AFTER_VALUE = QStringLiteral(
    "Variable '%12' has incorrect syntax in '%11': unexpected '%13' character after the argument value; "
    "expected characters are ',' or ']'");
const QString CLOSING_QUOTE_MISSING =
    QStringLiteral("Closing quote is missing for the value of argument '%14' for variable '%12' in '%11'");
const QString FAILED_TO_READ_VALUE =
    QStringLiteral("Failed to read the value of argument '%14' for variable '%12' in '%11'");
const QString INVALID_ARGUMENT_VALUE =
    QStringLiteral("Invalid value of argument '%14' for variable '%12' in '%11'");
const QString UNCLOSED_VARIABLE =
    QStringLiteral("Encountered opening variable delimiter '[' without closing delimiter ']' in '%11'");
const QString UNKNOWN_PARSE_ERROR = QStringLiteral("Unknown parse error in '%11'");
const QString DIFFERENT_VARIABLE_COUNTS =
    QStringLiteral("Different numbers of original and parsed variables (%14 and %15) in '%11'");

const QString UNKNOWN_VARIABLE_PARSE_ERROR = QStringLiteral("Unknown parse error in variable %14 in '%11'");
const QString PARSED_VARIABLE_NOT_FOUND = QStringLiteral("Failed to find parsed variable: ");

const QString CONDITION_NOT_XML = QStringLiteral("condition is not well-formed XML");
const QString CONDITION_MISSING_ITEMS = QStringLiteral("missing condition items");
const QString CONDITION_EMPTY_COMPARISON_VALUE = QStringLiteral("comparison value must not be empty");
const QString CONDITION_INVALID_ROW = QStringLiteral("condition row is invalid");

const QString NODEJS_NOT_A_STRING = QStringLiteral(
    "Failed to calculate the Node.js script expression: the returned value cannot be converted to a string");
const QString NODEJS_NOT_A_BOOL = QStringLiteral(
    "Failed to calculate the Node.js script expression: the returned value cannot be converted to bool");

}  // namespace MXCore::VariableMessages
