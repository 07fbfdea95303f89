#include "core/runtime/jobfiles/JobNameTemplates.h"

const QString JobPrefixTemplate = QStringLiteral("_%1_");
const QString JobCodePatternTemplate = QStringLiteral("^[A-Z0-9]{%1}$");

const QRegularExpression& JobCodeExpression() {
    // "$" alone would also match before a final line feed.
    static const QRegularExpression expression(
        QRegularExpression::anchoredPattern(JobCodePatternTemplate.arg(kJobCodeLength)));
    return expression;
}
