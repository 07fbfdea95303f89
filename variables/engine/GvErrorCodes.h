#pragma once

#include <cstdint>

// The message codes of the variables engine, one name per code: the
// exceptions' messages and the texts the engine shows. Each code's English
// text is in the table of GvException.cpp; no file declares a code again.
namespace GvMessage {
enum : int32_t {
    kTwoParts = 4380000,
    kUnknownType = 4380005,
    kTypeNameExternalXml = 4380010,
    kTypeNameTextWithVariables = 4380011,
    kTypeNameScriptExpression = 4380012,
    kNoVariableSet = 4380100,
    kUnknownVariable = 4380101,
    kUnknownEnvironment = 4380102,
    kUnknownOperator = 4380103,
    kEvaluationError = 4380104,
    kNoConditions = 4380107,
    kMessage = 4380108,
    kSeveralRoots = 4380109,
    kCycle = 4380110,
    kInfiniteRecursion = 4380111,
    kSaveError = 4380112,
    kMissingParameters = 4380113,
    kUnsupportedParameters = 4380114,
    kUnsupportedUnit = 4380115,
    kInvalidRegex = 4380116,
    kDivideByZero = 4380117,
    kNameMultipleOf = 4380118,
    kNameMultiply = 4380119,
    kNameAdd = 4380120,
    kNameSubtract = 4380121,
    kNameDivide = 4380122,
    kNameModulo = 4380123,
    kLengthDimensions = 4380130,
    kCalculationDimensions = 4380131,
    kSyntaxError = 4380132,
    kNewVariable = 4380200,
    kCopy = 4380201,
    kNotSupported = 4380300,
};
// Entries of the English table.
constexpr int32_t kTableCount = 50;
}  // namespace GvMessage
