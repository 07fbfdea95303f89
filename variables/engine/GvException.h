#pragma once

#include <cstdint>

#include "base/core/GException.h"
#include "base/io/GLocalizedString.h"

class GName;
class GString;

// The message codes of the variables engine.
namespace GvMessage {
enum : int32_t {
    kTwoParts = 4380000,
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
};
// Entries of the English table.
constexpr int32_t kTableCount = 50;
}  // namespace GvMessage

// The one exception of the variables engine: a message of its table with
// its arguments. The code is the message code.
class GvException : public GException {
public:
    explicit GvException(int32_t code);
    GvException(int32_t code, const GString& argument);
    GvException(int32_t code, const GString& first, const GString& second);
    // The name's bytes read as UTF-8.
    GvException(int32_t code, const GName& argument);
    GvException(int32_t code, const GLocalizedString& nested);
    explicit GvException(const GLocalizedString& message);

    GLocalizedString GetMessage() const override;

    // Registers the English message table ("enUS", WinAnsi).
    static void RegisterMessages();

private:
    GLocalizedString message;
};
