#pragma once

#include <QString>

// The messages of the variables layer, each named once. Parse messages are
// templates with "%11" to "%16" (VariableError); the reporter fills "%11".
namespace MXCore::VariableMessages {

// The text property parser.
extern const QString SPACES_NOT_ALLOWED;
extern const QString EMPTY_VARIABLE_NAME;
extern const QString ARGUMENT_NAME_START_AFTER_COLON;
extern const QString ARGUMENT_NAME_START_AFTER_COMMA;
extern const QString ARGUMENT_NAME_CONTAINS;
extern const QString UNEXPECTED_AFTER_EQUALS;
extern const QString UNEXPECTED_AFTER_VALUE;
extern const QString CLOSING_QUOTE_MISSING;
extern const QString FAILED_TO_READ_VALUE;
extern const QString INVALID_ARGUMENT_VALUE;
extern const QString UNCLOSED_VARIABLE;
extern const QString UNKNOWN_PARSE_ERROR;
extern const QString DIFFERENT_VARIABLE_COUNTS;

// The parser cache.
extern const QString UNKNOWN_VARIABLE_PARSE_ERROR;
extern const QString PARSED_VARIABLE_NOT_FOUND;

// The condition reader's reasons.
extern const QString CONDITION_NOT_XML;
extern const QString CONDITION_MISSING_ITEMS;
extern const QString CONDITION_EMPTY_COMPARISON_VALUE;
extern const QString CONDITION_INVALID_ROW;

// The Node.js expression processor.
extern const QString NODEJS_NOT_A_STRING;
extern const QString NODEJS_NOT_A_BOOL;

// The variable depot's reader and the type of a variable-set variable.
extern const QString DEPOT_OPEN_FAILED;
extern const QString DEPOT_PARSE_ERROR;
extern const QString DEPOT_NOT_A_DEPOT;
extern const QString UNKNOWN_VARIABLE_TYPE;

// Formatting of variable values.
extern const QString FORMAT_INVALID_ARGUMENT;
extern const QString FORMAT_EMPTY_ARGUMENT;
extern const QString FORMAT_INDEX_OUT_OF_RANGE;
extern const QString FORMAT_PRECISION_OUT_OF_RANGE;
extern const QString FORMAT_UNKNOWN_RESULT_TYPE;
// Logged, with "%1" and up.
extern const QString CONVERT_BOOLEAN_FAILED;
extern const QString CONVERT_INTEGER_FALLBACK;
extern const QString CONVERT_DATE_EMPTY;
extern const QString CONVERT_VALUE_TO_DATE_FAILED;
extern const QString CONVERT_VALUE_TO_BOOLEAN_FAILED;
extern const QString CONVERT_VALUE_TO_INTEGER_FAILED;
extern const QString CONVERT_ERROR_CODE;

}  // namespace MXCore::VariableMessages
