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

const QString DEPOT_OPEN_FAILED = QStringLiteral("Failed to open file");
const QString DEPOT_PARSE_ERROR = QStringLiteral("Parse error: ");
const QString DEPOT_NOT_A_DEPOT = QStringLiteral("The file is not a variable depot data file");
const QString UNKNOWN_VARIABLE_TYPE = QStringLiteral("Unknown variable type");

const QString FORMAT_INVALID_ARGUMENT =
    QStringLiteral("Invalid argument '%14' value '%15' for variable '%16' in '%11'");
const QString FORMAT_EMPTY_ARGUMENT =
    QStringLiteral("Empty argument '%14' value for variable '%16' in '%11'");
const QString FORMAT_INDEX_OUT_OF_RANGE =
    QStringLiteral("Index '%14' in variable '%15' is out of range in '%11'");
const QString FORMAT_PRECISION_OUT_OF_RANGE =
    QStringLiteral("Precision '%14' in variable '%15' is out of range in '%11'");
const QString FORMAT_UNKNOWN_RESULT_TYPE = QStringLiteral("Unknown result type in variable '%14' in '%11'");
const QString CONVERT_BOOLEAN_FAILED = QStringLiteral("Error happened when converting string to boolean: %1");
const QString CONVERT_INTEGER_FALLBACK =
    QStringLiteral("Cannot convert integer using XMP library (probably the number is too long): %1");
const QString CONVERT_DATE_EMPTY = QStringLiteral("Cannot convert '%11' to date; variable '%12' is empty");
const QString CONVERT_VALUE_TO_DATE_FAILED =
    QStringLiteral("Error happened when converting value to date: %1");
const QString CONVERT_VALUE_TO_BOOLEAN_FAILED =
    QStringLiteral("Error happened when converting value to boolean: %1");
const QString CONVERT_VALUE_TO_INTEGER_FAILED =
    QStringLiteral("Error happened when converting value to integer: %1");
const QString CONVERT_ERROR_CODE = QStringLiteral("error code '%1'");

}  // namespace MXCore::VariableMessages
