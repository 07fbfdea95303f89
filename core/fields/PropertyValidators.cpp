#include "core/fields/PropertyValidators.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace MarloxSupportCommon {

namespace {

const QRegularExpression& EmailAddressExpression() {
    static const QRegularExpression expression(
        QStringLiteral(R"(^([a-zA-Z0-9_'+*$%\^&!\.\-])+\@(([a-zA-Z0-9\-])+\.)+([a-zA-Z0-9:]{2,4})+$)"));
    return expression;
}

const QRegularExpression& TimeExpression() {
    static const QRegularExpression expression(QStringLiteral(R"(^([01]\d|2[0-3]):[0-5]\d$)"));
    return expression;
}

}  // namespace

IPropertyValidator::~IPropertyValidator() = default;

IPropertyValidator::State URLValidator::Validate(const QString& value) const {
    if (value.isEmpty()) return Acceptable;
    return QUrl(value, QUrl::TolerantMode).isValid() ? Acceptable : Intermediate;
}

EmailsValidator::EmailsValidator(QString separator) : mSeparator(std::move(separator)) {}

IPropertyValidator::State EmailsValidator::Validate(const QString& value) const {
    const QStringList parts = mSeparator.isEmpty()
                                  ? QStringList{value}
                                  : value.split(mSeparator, Qt::SkipEmptyParts, Qt::CaseSensitive);
    for (const QString& part : parts)
        if (!EmailAddressExpression().match(part).hasMatch()) return Intermediate;
    return Acceptable;
}

IPropertyValidator::State TimeValidator::Validate(const QString& value) const {
    if (value.isEmpty()) return Acceptable;
    // "$" would also match before a final line feed; the match must be the
    // whole value.
    const QRegularExpressionMatch match = TimeExpression().match(value);
    return match.hasMatch() && match.capturedLength(0) == value.size() ? Acceptable : Intermediate;
}

IPropertyValidator::State FilePatternsValidator::Validate(const QString& value) const {
    static const QString forbidden = QStringLiteral("\\/:<>|\"");
    for (const QString& line : value.split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.contains(u'*') && !line.contains(u'?')) return Invalid;
        for (QChar c : forbidden)
            if (line.contains(c)) return Invalid;
    }
    return Acceptable;
}

}  // namespace MarloxSupportCommon
