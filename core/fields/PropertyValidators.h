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

// File-name patterns, one a line: each needs "*" or "?" and none of the
// characters a file name cannot hold.
class VANDREL_EXPORT FilePatternsValidator : public IPropertyValidator {
public:
    State Validate(const QString& value) const override;
};

}  // namespace MarloxSupportCommon
