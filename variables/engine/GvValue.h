#pragma once

#include <cstdint>

#include "base/core/GName.h"
#include "base/core/GString.h"

template <class T>
class GArray;

// A value as the engine hands it out: empty, bool, int, 64-bit integer,
// double or text.
class GvVariant {
public:
    enum Kind : int32_t { kEmpty = 0, kBool, kInt, kInt64, kDouble, kText };
    // The type codes that operators and conversions test; 0, 1 and 4 are the
    // numeric ones.
    enum Type : int32_t {
        kTypeDouble = 0,
        kTypeInt = 1,
        kTypeText = 2,
        kTypeBool = 3,
        kTypeInt64 = 4,
        kTypeEmpty = 5
    };

    GvVariant() = default;

    void SetBool(bool value);
    void SetInt(int32_t value);
    void SetInt64(int64_t value);
    void SetDouble(double value);
    void SetString(const GString& value);
    void SetString(const char* ascii);
    // The narrowest exact form: an int or a 64-bit integer for an integral
    // value, a double otherwise (NaN included).
    void SetNumber(double value);
    void Clear();

    bool IsEmpty() const { return kind == kEmpty; }
    Kind GetKind() const { return kind; }
    Type GetType() const;
    bool IsNumeric() const { return kind == kInt || kind == kInt64 || kind == kDouble; }
    // The text payload; empty for other kinds.
    const GString& GetText() const { return text; }

    bool ToBool() const;
    int32_t ToInt(bool* ok = nullptr) const;
    int64_t ToInt64(bool* ok = nullptr) const;
    double ToNumber(bool* ok = nullptr) const;
    GString ToString() const;

    // Asked from this side: the other value is converted to this kind.
    bool Equals(const GvVariant& other) const;
    bool NotEquals(const GvVariant& other) const { return !Equals(other); }

private:
    Kind kind = kEmpty;
    union {
        bool b;
        int32_t i;
        int64_t l;
        double d;
    } number{};
    GString text;
};

// An operator's result: a variant with the power of length its number
// carries (0 plain, 1 a length in points, 2 an area).
class GvValue : public GvVariant {
public:
    GvValue() = default;
    GvValue(const GvVariant& variant, int32_t dimension = 0) : GvVariant(variant), dimension(dimension) {}

    int32_t GetDimension() const { return dimension; }
    void SetDimension(int32_t value) { dimension = value; }
    const GvVariant& GetVariant() const { return *this; }

    static GvValue Bool(bool value);
    static GvValue Text(const GString& value);
    static GvValue Double(double value, int32_t dimension = 0);

private:
    int32_t dimension = 0;
};

// One predefined choice of a constant: a value and its label.
class GvPredefinedValue {
public:
    GvPredefinedValue() = default;
    GvPredefinedValue(const GvVariant& value, const GString& label) : value(value), label(label) {}

    const GvVariant& GetValue() const { return value; }
    const GString& GetLabel() const { return label; }
    void SetLabel(const GString& text) { label = text; }
    bool Equals(const GvPredefinedValue& other) const;

private:
    GvVariant value;
    GString label;
};

// The result types of variables and the conversions into them.
class GvVariableTypes {
public:
    enum Result : int32_t { kNumber = 0, kLength = 1, kString = 2, kBoolean = 3, kVariant = 4 };

    // "Number", "Length", "String", "Boolean", "Variant"; empty for others.
    static GString ResultToString(int32_t result);
    // The type whose text form equals the bytes exactly, or -1.
    static int32_t ResultFromString(const GBuffer& text);
    // Number, Length, String, Boolean (not Variant); made once.
    static const GArray<Result>& GetResultTypes();

    static GvValue ConvertToNumber(const GvValue& value);
    // A length in points (dimension 1). Throws GvException 4380115 for an
    // unknown unit, 4380130 for a dimension other than 0 and 1.
    static GvValue ConvertToLength(const GvValue& value, const GString& defaultUnit);
    static GvValue ConvertToResult(const GvValue& value, int32_t result, const GString& defaultUnit);
    static GvValue ConvertToResult(const GvValue& value, int32_t result);
    // A text that reads as a number followed by a unit name.
    static bool HasNumberWithUnit(const GvVariant& value);
    // The message code of the display name of an external variable type
    // (4380010 to 4380012), 0 for other types.
    static int32_t GetDisplayNameID(const GName& type);
};
