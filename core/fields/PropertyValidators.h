#pragma once

#include <QString>

#include "base/core/VandrelExport.h"

namespace MarloxSupportCommon {

// Checks of property values against their kind. The states are numbered as
// Qt's validator states; a value is accepted only when Acceptable.
class VANDREL_EXPORT IPropertyValidator {
public:
    enum State { Invalid = 0, Intermediate = 1, Acceptable = 2 };

    virtual ~IPropertyValidator();
    virtual State Validate(const QString& value) const = 0;
};

// Empty, or a URL that Qt's tolerant parsing takes.
class VANDREL_EXPORT URLValidator : public IPropertyValidator {
public:
    State Validate(const QString& value) const override;
};

// A list of e-mail addresses split at the separator; an empty separator takes
// the whole value as one address. Parts are matched as they stand.
class VANDREL_EXPORT EmailsValidator : public IPropertyValidator {
public:
    explicit EmailsValidator(QString separator);
    State Validate(const QString& value) const override;

private:
    QString mSeparator;
};

// Hours and minutes, "00:00" to "23:59"; the empty value is acceptable too.
class VANDREL_EXPORT TimeValidator : public IPropertyValidator {
public:
    State Validate(const QString& value) const override;
};

// A decimal number in the C locale, read as Qt's double validator reads it in
// scientific notation: digits with an optional sign, one ".", "," between
// digits of the whole part, and an "e" or "E" exponent with its own sign.
// Any other character, a sign elsewhere, or more fraction digits than
// decimals is Invalid (so is a negative number when bottom is not, and a
// "+" when top is negative); an empty text, a text that does not read as a
// finite double (a bare sign or exponent, misplaced group separators) or a
// number outside [bottom, top] is Intermediate, since more typing could
// still make it acceptable.
class VANDREL_EXPORT DecimalValidator : public IPropertyValidator {
public:
    DecimalValidator(double bottom, double top, int decimals);
    State Validate(const QString& value) const override;

private:
    double mBottom;
    double mTop;
    int mDecimals;
};

// File-name patterns, one a line: each needs "*" or "?" and none of the
// characters a file name cannot hold.
class VANDREL_EXPORT FilePatternsValidator : public IPropertyValidator {
public:
    State Validate(const QString& value) const override;
};

}  // namespace MarloxSupportCommon
