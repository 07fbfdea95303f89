#include "variables/engine/GvOperatorControl.h"

#include <cstring>

#include "base/core/GNumberConversions.h"
#include "base/io/GEncoding.h"
#include "base/io/GLocalizedString.h"
#include "variables/engine/GvErrorCodes.h"
#include "variables/engine/GvException.h"
#include "variables/engine/GvVariableEngine.h"

const GName GvOperatorFail::kID("com.orvanta.operator.fail");
const GName GvOperatorInRange::kID("com.orvanta.operator.inrange");
const GName GvOperatorVariable::kID("com.orvanta.operator.variable");
const GName GvOperatorSaveImpossible::kID("com.orvanta.operator.saveimpossible");

namespace {

// The environment these operators name; an operator run elsewhere has no
// variable being evaluated.
GvEnvironmentVariable* AsVariableEnvironment(GvEnvironment& environment) {
    return dynamic_cast<GvEnvironmentVariable*>(&environment);
}

GString CurrentName(GvEnvironment& environment) {
    GvEnvironmentVariable* variables = AsVariableEnvironment(environment);
    return variables ? variables->GetCurrentVariableName() : GString();
}

}  // namespace

GName GvOperatorFail::GetEnvironmentID() const { return GvIds::kEnvironmentVariable; }

GvValue GvOperatorFail::Evaluate(GvEnvironment& environment, GvArguments& arguments) {
    const int32_t count = arguments.GetCount();
    if (count == 0) {
        GLocalizedString message(GvMessage::kNoConditions);
        message.AddStringArgument(CurrentName(environment));
        throw GvException(GvMessage::kMessage, message);
    }
    GLocalizedString message(arguments.GetValue(0).ToString());
    for (int32_t i = 1; i < count; ++i) message.AddStringArgument(arguments.GetValue(i).ToString());
    throw GvException(GvMessage::kMessage, message);
}

std::unique_ptr<GvOperator> GvOperatorFail::Clone() const { return std::make_unique<GvOperatorFail>(); }

GvValue GvOperatorInRange::Evaluate(GvEnvironment& environment, GvArguments& arguments) {
    (void)environment;
    const int32_t count = arguments.GetCount();
    if (count < 2) return GvValue::Bool(false);
    const double x = arguments.GetValue(0).ToNumber();
    for (int32_t i = 1; i < count; ++i) {
        double low = 0;
        double high = 0;
        if (ParseRange(arguments.GetValue(i), low, high) && low <= x && x <= high) return GvValue::Bool(true);
    }
    return GvValue::Bool(false);
}

std::unique_ptr<GvOperator> GvOperatorInRange::Clone() const { return std::make_unique<GvOperatorInRange>(); }

namespace {

bool ReadBound(const GBuffer& utf8, int32_t from, int32_t to, double& out) {
    GBuffer part(utf8.GetData() + from, to - from);
    if (part.GetLength() == 0 || std::memchr(part.GetData(), 0, static_cast<size_t>(part.GetLength())))
        return false;
    if (!GIsNumberSyntax(part)) return false;
    out = GString(part).ToDouble();
    return true;
}

}  // namespace

bool GvOperatorInRange::ParseRange(const GvVariant& value, double& low, double& high) {
    // Blanks, brackets and the comma are ASCII, so the UTF-8 form splits
    // where the UTF-16 form would.
    GBuffer text = value.ToString().ToBuffer(GEncoding::GetUTF8());
    GBuffer packed;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        if (text.GetData()[i] != ' ') packed += text.GetData()[i];
    }
    const int32_t n = packed.GetLength();
    const char* bytes = packed.GetData();
    if (n < 2 || bytes[0] != '[' || bytes[n - 1] != ']') return false;
    int32_t comma = -1;
    for (int32_t i = 1; i < n - 1; ++i) {
        if (bytes[i] != ',') continue;
        if (comma >= 0) return false;
        comma = i;
    }
    if (comma < 0) return false;
    double a = 0;
    double b = 0;
    if (!ReadBound(packed, 1, comma, a) || !ReadBound(packed, comma + 1, n - 1, b)) return false;
    low = a < b ? a : b;
    high = a < b ? b : a;
    return true;
}

GvVariant GvOperatorInRange::MakeRangeText(double a, double b) {
    GBuffer text("[");
    text += GBuffer(a < b ? a : b);
    text += ',';
    text += GBuffer(a < b ? b : a);
    text += ']';
    GvVariant result;
    result.SetString(GString(text));
    return result;
}

GName GvOperatorVariable::GetEnvironmentID() const { return GvIds::kEnvironmentVariable; }

GvValue GvOperatorVariable::Evaluate(GvEnvironment& environment, GvArguments& arguments) {
    GString name;
    if (arguments.GetCount() > 0) name = arguments.GetValue(0).ToString();
    GvEnvironmentVariable* variables = AsVariableEnvironment(environment);
    if (!variables) throw GvException(GvMessage::kNoVariableSet);
    return variables->GetReferencedValue(name);
}

std::unique_ptr<GvOperator> GvOperatorVariable::Clone() const {
    return std::make_unique<GvOperatorVariable>();
}

GName GvOperatorSaveImpossible::GetEnvironmentID() const { return GvIds::kEnvironmentVariable; }

GvValue GvOperatorSaveImpossible::Evaluate(GvEnvironment& environment, GvArguments& arguments) {
    (void)arguments;
    GLocalizedString message(GvMessage::kSyntaxError);
    message.AddStringArgument(CurrentName(environment));
    throw GvException(GvMessage::kMessage, message);
}

std::unique_ptr<GvOperator> GvOperatorSaveImpossible::Clone() const {
    return std::make_unique<GvOperatorSaveImpossible>();
}
