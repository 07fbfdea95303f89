#include "core/fields/PropertyValidators.h"

#include <QLocale>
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

DecimalValidator::DecimalValidator(double bottom, double top, int decimals)
    : mBottom(bottom), mTop(top), mDecimals(decimals) {}

IPropertyValidator::State DecimalValidator::Validate(const QString& value) const {
    enum Part { Whole, Fraction, Exponent } part = Whole;
    int fractionDigits = 0;
    char16_t last = 0;  // the previous character, signs and exponent folded
    for (QChar c : value) {
        char16_t u = c.unicode();
        // The C locale reads the minus sign U+2212 as "-".
        if (u == u'\u2212') u = u'-';
        if (u == u'E') u = u'e';
        if (u >= u'0' && u <= u'9') {
            if (part == Fraction && ++fractionDigits > mDecimals) return Invalid;
        } else if (u == u'.') {
            if (part != Whole) return Invalid;
            part = Fraction;
        } else if (u == u'+' || u == u'-') {
            if (last != 0 && last != u'e') return Invalid;
            if (last == 0 && ((u == u'-' && mBottom >= 0) || (u == u'+' && mTop < 0))) return Invalid;
        } else if (u == u',') {
            if (part != Whole || last < u'0' || last > u'9') return Invalid;
        } else if (u == u'e') {
            if (part == Exponent) return Invalid;
            part = Exponent;
        } else {
            return Invalid;
        }
        last = u;
    }
    if (value.isEmpty()) return Intermediate;
    // Group sizes, overflow and underflow are the C locale's reading.
    bool read = false;
    const double number = QLocale::c().toDouble(value, &read);
    if (!read) return Intermediate;
    return number >= mBottom && number <= mTop ? Acceptable : Intermediate;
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
