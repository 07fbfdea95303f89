#include "variables/engine/GvValue.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "base/core/GArray.h"
#include "base/core/GNumberConversions.h"
#include "base/core/GNumericHelpers.h"
#include "base/core/GRegEx.h"
#include "base/core/GUnit.h"
#include "base/io/GEncoding.h"
#include "variables/engine/GvErrorCodes.h"
#include "variables/engine/GvException.h"

namespace {

GString Trimmed(const GString& text) {
    GString copy(text);
    GString::TrimLeft(copy);
    GString::TrimRight(copy);
    return copy;
}

// The whole buffer has number syntax (a NUL byte inside never does).
bool IsNumberSyntax(const GBuffer& bytes) {
    if (std::memchr(bytes.GetData(), 0, static_cast<size_t>(bytes.GetLength())) != nullptr) return false;
    return GIsNumberSyntax(bytes);
}

// floor(x + 0.5) as a 64-bit integer, saturated; NaN gives 0.
int64_t RoundHalfUp(double x) {
    double r = std::floor(x + 0.5);
    if (std::isnan(r)) return 0;
    if (r >= 9223372036854775807.0) return INT64_MAX;
    if (r <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(r);
}

// printf "%f" in the C locale, trailing zeros and a trailing point removed.
GString DoubleText(double value) {
    char buffer[400];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    if (error != std::errc()) return GString("0");
    std::string_view view(buffer, static_cast<size_t>(end - buffer));
    if (view.find('.') != std::string_view::npos) {
        while (!view.empty() && view.back() == '0') view.remove_suffix(1);
        if (!view.empty() && view.back() == '.') view.remove_suffix(1);
    }
    GBuffer bytes(view.data(), static_cast<int>(view.size()));
    return GString(std::move(bytes));
}

const char kUnitPattern[] = "^ *([0-9,\\.\\,\\-eE\\+]+) *([a-zA-Z]+) *$";

// Number and unit of a text such as "10 mm"; false when the text is plain
// number syntax or does not read so.
bool SplitNumberWithUnit(const GString& text, GString& number, GString& unit) {
    GBuffer utf8 = text.ToBuffer(GEncoding::GetUTF8());
    if (IsNumberSyntax(utf8)) return false;
    GArray<GString> groups;
    try {
        if (!GRegEx::MatchGroups(text, kUnitPattern, groups) || groups.GetCount() < 3) return false;
    } catch (const std::runtime_error&) {
        return false;
    }
    if (groups[1].IsEmpty() || groups[2].IsEmpty()) return false;
    number = groups[1];
    unit = groups[2];
    return true;
}

int32_t LookUpUnit(const GString& name) {
    int32_t unit = GUnit::kPoints;
    if (!GUnit::TryFromName(name, unit)) throw GvException(GvMessage::kUnsupportedUnit, name);
    return unit;
}

}  // namespace

void GvVariant::SetBool(bool value) {
    kind = kBool;
    number.b = value;
    text.Clear();
}

void GvVariant::SetInt(int32_t value) {
    kind = kInt;
    number.i = value;
    text.Clear();
}

void GvVariant::SetInt64(int64_t value) {
    kind = kInt64;
    number.l = value;
    text.Clear();
}

void GvVariant::SetDouble(double value) {
    kind = kDouble;
    number.d = value;
    text.Clear();
}

void GvVariant::SetString(const GString& value) {
    kind = kText;
    text = value;
}

void GvVariant::SetString(const char* ascii) {
    kind = kText;
    text = GString(ascii);
}

void GvVariant::SetNumber(double value) {
    if (!std::isnan(value) && value >= -9223372036854775808.0 && value < 9223372036854775808.0 &&
        value == std::trunc(value)) {
        int64_t whole = static_cast<int64_t>(value);
        if (whole >= INT32_MIN && whole <= INT32_MAX)
            SetInt(static_cast<int32_t>(whole));
        else
            SetInt64(whole);
        return;
    }
    SetDouble(value);
}

void GvVariant::Clear() {
    kind = kEmpty;
    number.l = 0;
    text.Clear();
}

GvVariant::Type GvVariant::GetType() const {
    switch (kind) {
        case kBool:
            return kTypeBool;
        case kInt:
            return kTypeInt;
        case kInt64:
            return kTypeInt64;
        case kDouble:
            return kTypeDouble;
        case kText:
            return kTypeText;
        case kEmpty:
            break;
    }
    return kTypeEmpty;
}

bool GvVariant::ToBool() const {
    switch (kind) {
        case kEmpty:
            return false;
        case kBool:
            return number.b;
        case kInt:
            return number.i != 0;
        case kInt64:
            return number.l != 0;
        case kDouble:
            return std::floor(number.d + 0.5) != 0;
        case kText: {
            if (text.IsEmpty()) return false;
            GString lower(text);
            lower.ToLower();
            return !(lower == GString("0") || lower == GString("false"));
        }
    }
    return false;
}

int32_t GvVariant::ToInt(bool* ok) const {
    if (kind == kText) {
        GString trimmed = Trimmed(text);
        int32_t value = trimmed.ToLong();
        bool exact = !trimmed.IsEmpty() && GString(static_cast<int>(value)) == trimmed;
        if (ok) *ok = exact;
        return exact ? value : 0;
    }
    if (kind == kInt64) {
        if (ok) *ok = true;
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(number.l)));
    }
    if (kind == kDouble) {
        if (ok) *ok = true;
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(RoundHalfUp(number.d))));
    }
    return static_cast<int32_t>(ToInt64(ok));
}

int64_t GvVariant::ToInt64(bool* ok) const {
    bool good = true;
    int64_t value = 0;
    switch (kind) {
        case kEmpty:
            good = false;
            break;
        case kBool:
            value = number.b ? 1 : 0;
            break;
        case kInt:
            value = number.i;
            break;
        case kInt64:
            value = number.l;
            break;
        case kDouble:
            value = RoundHalfUp(number.d);
            break;
        case kText: {
            GString trimmed = Trimmed(text);
            value = trimmed.ToInteger();
            good = !trimmed.IsEmpty() && GString(static_cast<long long>(value)) == trimmed;
            if (!good) value = 0;
            break;
        }
    }
    if (ok) *ok = good;
    return value;
}

double GvVariant::ToNumber(bool* ok) const {
    bool good = true;
    double value = 0;
    switch (kind) {
        case kEmpty:
            good = false;
            break;
        case kBool:
            value = number.b ? 1 : 0;
            break;
        case kInt:
            value = number.i;
            break;
        case kInt64:
            value = static_cast<double>(number.l);
            break;
        case kDouble:
            value = number.d;
            break;
        case kText: {
            GString trimmed = Trimmed(text);
            good = IsNumberSyntax(trimmed.ToBuffer(GEncoding::GetASCII()));
            value = good ? trimmed.ToDouble() : 0;
            break;
        }
    }
    if (ok) *ok = good;
    return value;
}

GString GvVariant::ToString() const {
    switch (kind) {
        case kEmpty:
            return GString();
        case kBool:
            return GString(number.b ? "true" : "false");
        case kInt:
            return GString(static_cast<int>(number.i));
        case kInt64:
            return GString(static_cast<long long>(number.l));
        case kDouble:
            return DoubleText(number.d);
        case kText:
            return text;
    }
    return GString();
}

bool GvVariant::Equals(const GvVariant& other) const {
    bool ok = false;
    switch (kind) {
        case kEmpty:
            return other.IsEmpty();
        case kBool:
            return number.b == other.ToBool();
        case kInt: {
            int32_t value = other.ToInt(&ok);
            return ok && value == number.i;
        }
        case kInt64: {
            int64_t value = other.ToInt64(&ok);
            return ok && value == number.l;
        }
        case kDouble: {
            double value = other.ToNumber(&ok);
            return ok && GAlmostEqual(false, value, number.d, kGAlmostEqualTolerance);
        }
        case kText:
            return other.ToString() == text;
    }
    return false;
}

GvValue GvValue::Bool(bool value) {
    GvValue result;
    result.SetBool(value);
    return result;
}

GvValue GvValue::Text(const GString& value) {
    GvValue result;
    result.SetString(value);
    return result;
}

GvValue GvValue::Double(double value, int32_t dimension) {
    GvValue result;
    result.SetDouble(value);
    result.dimension = dimension;
    return result;
}

bool GvPredefinedValue::Equals(const GvPredefinedValue& other) const {
    return value.Equals(other.value) && label == other.label;
}

namespace {

const char* const kResultNames[] = {"Number", "Length", "String", "Boolean", "Variant"};

}  // namespace

GString GvVariableTypes::ResultToString(int32_t result) {
    if (result < 0 || result > kVariant) return GString();
    return GString(kResultNames[result]);
}

int32_t GvVariableTypes::ResultFromString(const GBuffer& text) {
    for (int32_t i = 0; i <= kVariant; ++i) {
        if (text == GBuffer(kResultNames[i])) return i;
    }
    return -1;
}

const GArray<GvVariableTypes::Result>& GvVariableTypes::GetResultTypes() {
    static const GArray<Result> types = [] {
        GArray<Result> list;
        list.Append(kNumber);
        list.Append(kLength);
        list.Append(kString);
        list.Append(kBoolean);
        return list;
    }();
    return types;
}

GvValue GvVariableTypes::ConvertToNumber(const GvValue& value) {
    GvValue result;
    switch (value.GetType()) {
        case GvVariant::kTypeDouble:
        case GvVariant::kTypeInt:
        case GvVariant::kTypeInt64:
            return value;
        case GvVariant::kTypeText:
            result.SetNumber(value.GetText().ToDouble());
            break;
        default:
            result.SetNumber(value.ToNumber());
            break;
    }
    return result;
}

GvValue GvVariableTypes::ConvertToLength(const GvValue& value, const GString& defaultUnit) {
    int32_t unit = GUnit::kPoints;
    if (!defaultUnit.IsEmpty()) unit = LookUpUnit(defaultUnit);
    GvValue w = value;
    GString number;
    GString unitName;
    if (value.GetType() == GvVariant::kTypeText && SplitNumberWithUnit(value.GetText(), number, unitName)) {
        w = GvValue::Text(number);
        if (IsNumberSyntax(number.ToBuffer(GEncoding::GetUTF8()))) {
            unitName.ToLower();
            unit = LookUpUnit(unitName);
        }
    }
    if (value.GetDimension() != 0 && value.GetDimension() != 1)
        throw GvException(GvMessage::kLengthDimensions);
    double n = ConvertToNumber(w).ToNumber();
    return GvValue::Double(n * GUnit::GetFactor(unit), 1);
}

GvValue GvVariableTypes::ConvertToResult(const GvValue& value, int32_t result, const GString& defaultUnit) {
    switch (result) {
        case kNumber:
            return ConvertToNumber(value);
        case kLength:
            return ConvertToLength(value, defaultUnit);
        case kString:
            return GvValue::Text(value.ToString());
        case kBoolean:
            return GvValue::Bool(value.ToBool());
        default:
            return value;
    }
}

GvValue GvVariableTypes::ConvertToResult(const GvValue& value, int32_t result) {
    return ConvertToResult(value, result, GString());
}

bool GvVariableTypes::HasNumberWithUnit(const GvVariant& value) {
    if (value.GetType() != GvVariant::kTypeText) return false;
    GString number;
    GString unit;
    if (!SplitNumberWithUnit(value.GetText(), number, unit)) return false;
    return IsNumberSyntax(number.ToBuffer(GEncoding::GetUTF8()));
}
